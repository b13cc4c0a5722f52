// ringfall_soak: plays many levels with the autoplay player, headless, and reports whether the
// rules of play held over the whole run and what the scene and the process held at the start,
// at the end and at most.
//
//   ringfall_soak --levels N [--seed S] [--report FILE] [--log FILE] [--data-dir DIR]
//                 [--content DIR] [--replay FILE]
//
// The content is the program's own (content/ beside it) unless --content names another. The
// run is recorded; when it fails, its replay goes to --replay FILE (by default beside the
// report, FILE.rfr for FILE.txt, else soak-LEVELS-SEED.rfr), for ringfall --replay.
//
// Exit status: 0 when every level was won with no fault and every figure stayed bounded, 1
// when not, 2 for bad arguments.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/App.h"
#include "app/Flags.h"
#include "bot/Autoplay.h"
#include "core/OutputFile.h"
#include "core/TextOut.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "soak/SoakMonitor.h"

namespace fs = std::filesystem;
using namespace rf;

namespace {

// Polled after the player, so each frame's look follows the frame's decision.
class Watch : public InputSource {
public:
    explicit Watch(soak::SoakMonitor& m) : monitor_(m) {}
    void Poll(Scene&) override { monitor_.Frame(); }

private:
    soak::SoakMonitor& monitor_;
};

int Usage(const std::string& why) {
    std::cerr << "ringfall_soak: " << why << "\n"
              << "usage: ringfall_soak --levels N [--seed S] [--report FILE] [--log FILE] "
                 "[--data-dir DIR]"
                 " [--content DIR] [--replay FILE]\n";
    return 2;
}

bool Whole(const std::string& s, long min, long& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < min) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long levels = 0, seed = 1;
    std::string report, logFile, dataDir, contentDir, replayFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage(a + ": expected a value");
        std::string v = argv[++i];
        if (a == "--levels") {
            if (!Whole(v, 1, levels)) return Usage("--levels: expected a whole number from 1");
        } else if (a == "--seed") {
            if (!Whole(v, 0, seed) || seed > 0x7fffffff)
                return Usage("--seed: expected a whole number from 0");
        } else if (a == "--report") {
            report = v;
        } else if (a == "--log") {
            logFile = v;
        } else if (a == "--data-dir") {
            dataDir = v;
        } else if (a == "--content") {
            contentDir = v;
        } else if (a == "--replay") {
            replayFile = v;
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (levels < 1) return Usage("--levels is required");
    // A fresh preference store, so the run starts at level 1 with sound on.
    fs::path data = dataDir.empty() ? fs::temp_directory_path() /
                                          ("ringfall_soak_" + std::to_string(::getpid()))
                                    : fs::path(dataDir);
    fs::remove_all(data);
    fs::create_directories(data);

    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.levels = static_cast<int>(levels);
    o.seed = static_cast<int>(seed);
    o.dataDir = data.string();
    o.contentDir = contentDir;
    o.record = true;

    soak::SoakMonitor monitor(o.levels, &std::cerr, levels >= 1000 ? 100 : 10);
    FileOut log;  // unopened: takes the log lines and writes nothing
    if (!logFile.empty()) log.Open(logFile);
    auto began = std::chrono::steady_clock::now();
    int code = 0;
    std::string replay;
    {
        app::App game(log, &bot::StartAutoplay);
        code = game.Init(o);
        if (code == 0) {
            monitor.Attach(*game.scene());
            game.AddInputSource(std::make_unique<Watch>(monitor));
            const float dt = static_cast<float>(1.0 / o.fps);
            while (game.Tick(dt, dt)) {
            }
            monitor.Detach();
            code = game.Shutdown();
            replay = game.recordedReplay();
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (dataDir.empty()) fs::remove_all(data);

    std::cout << "soak: " << levels << " level(s), seed " << seed << "\n";
    bool pass = monitor.Report(std::cout, code, seconds);
    if (!report.empty()) {
        std::ofstream out(report, std::ios::trunc);
        out << "soak: " << levels << " level(s), seed " << seed << "\n";
        monitor.Report(out, code, seconds);
        if (!out) {
            std::cerr << "ringfall_soak: cannot write " << report << "\n";
            return 1;
        }
    }
    if (!pass && !replay.empty()) {
        if (replayFile.empty()) {
            fs::path r = report.empty() ? fs::path("soak-" + std::to_string(levels) + "-" +
                                                   std::to_string(seed) + ".txt")
                                        : fs::path(report);
            replayFile = r.replace_extension(".rfr").string();
        }
        std::string why;
        if (WriteWholeFile(replayFile, replay, &why))
            std::cout << "soak: the failing run's replay: " << replayFile << " (" << replay.size()
                      << " bytes; ringfall --replay " << replayFile << " plays it)\n";
        else
            std::cerr << "ringfall_soak: --replay: " << why << "\n";
    }
    return pass ? 0 : 1;
}
