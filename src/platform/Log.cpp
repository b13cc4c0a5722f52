/*
 * Passes each message to the listeners in the order they subscribed; with none, it goes nowhere.
 */
#include "platform/Log.h"

#include <vector>

namespace rf::Log {
namespace {
struct Sub {
    int id;
    Listener fn;
};
// Built on first use, so static initialisers elsewhere can subscribe already.
std::vector<Sub>& Subs() {
    static std::vector<Sub> subs;
    return subs;
}
int g_nextId = 1;
}  // namespace

const char* LevelName(Level l) {
    switch (l) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "info";
}

int Subscribe(Listener l) {
    Subs().push_back({g_nextId, std::move(l)});
    return g_nextId++;
}

void Unsubscribe(int id) { std::erase_if(Subs(), [&](const Sub& s) { return s.id == id; }); }

void Write(Level l, const std::string& msg) {
    // A listener removed during this call still gets the message, and one added waits for the
    // next.
    auto subs = Subs();  // a listener may subscribe or unsubscribe while we call it
    for (auto& s : subs) s.fn(l, msg);
}

}  // namespace rf::Log
