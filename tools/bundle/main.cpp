// ringfall-bundle pack SRC OUT [--form text|binary] [--key N]
// ringfall-bundle inspect FILE
// ringfall-bundle load PKG PATH...
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "core/Excerpt.h"
#include "drivers/zip/ZipPackage.h"
#include "platform/Package.h"

namespace {

// Status 2 stands for a wrong command line; commands that fail end with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: ringfall-bundle pack SRC OUT [--form text|binary] [--key N]\n"
                 "       ringfall-bundle inspect FILE\n"
                 "       ringfall-bundle load PKG PATH...\n");
    return 2;
}

// Digits only, so signs and spaces are refused, and at most three of them, so stoi cannot
// overflow. "007" gives 7; "256" is parsed and then refused, with key already changed, so callers
// use key only on true.
bool ParseKey(const std::string& s, int& key) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    key = std::stoi(s);
    return key <= 255;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    // Registered before a command runs, so that packages opened by it can be zip files.
    rf::Package::AddOpener(&rf::ZipPackage::OpenIfZip);
    try {
        const std::string& cmd = args[0];
        if (cmd == "pack") {
            std::vector<std::string> pos;
            bool binary = false;
            std::optional<int> key;
            for (size_t i = 1; i < args.size(); ++i) {
                // An option in last place has no value, fails this test and ends up below as an
                // unknown option. When an option is repeated, the last one counts.
                if (args[i] == "--form" && i + 1 < args.size()) {
                    const std::string& f = args[++i];
                    if (f != "text" && f != "binary") {
                        std::fprintf(stderr,
                                     "ringfall-bundle: --form must be text or binary, not %s\n",
                                     rf::Excerpt(f).c_str());
                        return 2;
                    }
                    binary = f == "binary";
                } else if (args[i] == "--key" && i + 1 < args.size()) {
                    int k = 0;
                    if (!ParseKey(args[++i], k)) {
                        std::fprintf(
                            stderr,
                            "ringfall-bundle: --key must be a whole number 0..255, not %s\n",
                            rf::Excerpt(args[i]).c_str());
                        return 2;
                    }
                    // Left unset without --key, which tells Pack to look the key up in the content
                    // folder.
                    key = k;
                } else if (args[i].rfind("--", 0) == 0) {
                    std::fprintf(stderr, "ringfall-bundle: unknown option %s\n",
                                 rf::Excerpt(args[i]).c_str());
                    return 2;
                } else {
                    // Whatever does not start with "--" is positional, so options may stand
                    // before, between or after SRC and OUT.
                    pos.push_back(args[i]);
                }
            }
            if (pos.size() != 2) return Usage();
            return rf::tool::Pack(pos[0], pos[1], binary, key);
        }
        if (cmd == "inspect") {
            if (args.size() != 2) return Usage();
            return rf::tool::Inspect(args[1]);
        }
        if (cmd == "load") {
            // Needs the command, the package and at least one path.
            if (args.size() < 3) return Usage();
            return rf::tool::Load(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        }
        return Usage();
    } catch (const rf::tool::Failure& e) {
        // Failure messages are complete as they are; other exceptions get the program's name in
        // front.
        std::fprintf(stderr, "%s\n", rf::PrintableLine(e.what()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ringfall-bundle: %s\n", rf::PrintableLine(e.what()).c_str());
        return 1;
    }
}
