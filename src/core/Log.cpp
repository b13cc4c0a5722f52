#include "core/Log.h"

#include <algorithm>
#include <vector>

namespace rf::Log {
namespace {
struct Sub {
    int id;
    Listener fn;
};
std::vector<Sub>& Subs() {
    static std::vector<Sub> subs;
    return subs;
}
int g_nextId = 1;
}  // namespace

const char* LevelName(Level l) {
    switch (l) {
        case Level::Info:
            return "info";
        case Level::Notice:
            return "notice";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "info";
}

int Subscribe(Listener l) {
    Subs().push_back({g_nextId, std::move(l)});
    return g_nextId++;
}

void Unsubscribe(int id) {
    std::erase_if(Subs(), [&](const Sub& s) { return s.id == id; });
}

void Write(Level l, const std::string& msg) {
    // A listener may subscribe or unsubscribe others while we call it: those added now wait
    // for the next line, those removed are not called again (their owner may be gone).
    std::vector<int> ids;
    for (auto& s : Subs()) ids.push_back(s.id);
    for (int id : ids) {
        auto& subs = Subs();
        auto it = std::find_if(subs.begin(), subs.end(), [&](const Sub& s) { return s.id == id; });
        if (it == subs.end()) continue;
        Listener fn = it->fn;  // the vector may change during the call
        fn(l, msg);
    }
}

}  // namespace rf::Log
