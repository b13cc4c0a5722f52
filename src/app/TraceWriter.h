// Writes trace events as JSON Lines: one object per line with "frame", "t" (game clock,
// seconds) and "ev", then the event's fields. Numbers that are not whole are written with
// six decimals, so the same run gives the same bytes.
#pragma once

#include <string>

#include "core/Json.h"
#include "core/TextOut.h"

namespace rf {
class Scene;
}

namespace rf::app {

class TraceHash;

class TraceWriter {
public:
    // Writes the lines to out, and hands them to hash (TraceHash.h); either may be null.
    TraceWriter(TextOut* out, TraceHash* hash) : out_(out), hash_(hash) {}
    explicit TraceWriter(TextOut& out) : out_(&out) {}
    ~TraceWriter();  // uninstalls itself

    // Becomes the rf::Trace sink and, when it writes a file, turns log lines into "log"
    // {level, msg} events.
    void Install();
    void Uninstall();
    // The scene whose frame and clock stamp the events. Detach (nullptr) while the old scene
    // is still alive: later events keep its last frame and time.
    void SetScene(const Scene* scene);

    void Write(const char* ev, const Json& fields);

private:
    void UpdateClock();

    TextOut* out_;
    TraceHash* hash_ = nullptr;
    const Scene* scene_ = nullptr;
    long frame_ = 0;
    float time_ = 0;
    int logSub_ = 0;
    bool installed_ = false;
};

// Appends v as JSON text in the trace's fixed number format.
void WriteJson(std::string& out, const Json& v);

}  // namespace rf::app
