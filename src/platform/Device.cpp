/*
 * Answers questions about the device and keeps its settings in one State per run, fetched from the
 * run's services. Model, name and browser requests go to the installed backend and have a fallback
 * when there is none. The quality level itself lives in Quality; this code adds the trace event
 * and the file that carries the level from one launch to the next. UseQualityFile names that file
 * and reads it, and later changes through SetQualityLevel write to it.
 */
#include "platform/Device.h"

#include <charconv>

#include "core/Log.h"
#include "core/Trace.h"
#include "core/WebAddress.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf::Device {

namespace {

struct State {
    std::unique_ptr<DeviceBackend> backend;
    int width = 1080, height = 1920;
    std::string qualityFile;
};

}  // namespace

void Install(Services& run, std::unique_ptr<DeviceBackend> backend) {
    run.Get<State>().backend = std::move(backend);
}

int screenWidth(Services& run) {
    return run.Get<State>().width;
}
int screenHeight(Services& run) {
    return run.Get<State>().height;
}

void SetScreenSize(Services& run, int width, int height) {
    State& s = run.Get<State>();
    s.width = width;
    s.height = height;
}

std::string model(Services& run) {
    const State& s = run.Get<State>();
    return s.backend ? s.backend->model() : "unknown";
}
std::string name(Services& run) {
    const State& s = run.Get<State>();
    return s.backend ? s.backend->name() : "unknown";
}

bool OpenURL(Services& run, const std::string& url) {
    // The address is checked before the backend is looked at, so a bad one is refused with its own
    // reason even where no browser exists.
    if (std::string why = CheckWebAddress(url); !why.empty()) {
        Log::Warning("not opening " + QuoteForLog(url) + ": " + why);
        return false;
    }
    State& s = run.Get<State>();
    if (!s.backend) {
        Log::Warning("not opening " + QuoteForLog(url) + ": no browser on this platform");
        return false;
    }
    // Traced here, whichever backend opens it, so a window's trace and a headless one agree.
    if (Trace::On()) Trace::Emit("open_url", {{"url", url}});
    return s.backend->OpenUrl(url);
}

int qualityLevel(Services& run) {
    return Quality::level(run);
}
int qualityLevelCount() {
    return Quality::levelCount();
}

void SetQualityLevel(Services& run, int level) {
    int before = Quality::level(run);
    Quality::SetLevel(run, level);
    // Read back because the level may have been clamped. With three levels and level 2 set, asking
    // for 9 gives 2 again, so nothing is traced or written.
    int now = Quality::level(run);
    if (now == before) return;
    if (Trace::On()) Trace::Emit("quality", {{"level", now}});
    std::string why;
    const std::string& file = run.Get<State>().qualityFile;
    // A failed write is only logged; the new level stays in force for this run.
    if (!file.empty() && !Resources::WriteTextFile(file, std::to_string(now) + "\n", &why))
        Log::Notice("quality level: cannot keep it in " + why);
}

void UseQualityFile(Services& run, const std::string& path) {
    // Stored before reading, so later changes are written even if the file is absent or its
    // content is rejected. The levels set below go directly to Quality, so loading neither traces
    // nor rewrites the file.
    run.Get<State>().qualityFile = path;
    if (path.empty()) return;
    std::string unreadable;
    std::optional<std::string> text = Resources::ReadTextFile(path, &unreadable);
    if (!text) {  // never lowered on this install: the best level
        Quality::SetLevel(run, Quality::levelCount() - 1);
        if (!unreadable.empty())
            Log::Notice("quality level: ignoring " + unreadable + "; using the highest level");
        return;
    }
    std::string_view t = *text;
    // SetQualityLevel ends the file with a newline. Only trailing characters are trimmed: "1\r\n"
    // is read as 1, while " 1" is rejected, since from_chars does not skip leading blanks.
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.remove_suffix(1);
    int level = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), level);
    // The end test rejects text with a tail such as "1x"; empty text and numbers too large for int
    // are caught through ec.
    if (ec != std::errc() || end != t.data() + t.size() || level < 0 ||
        level >= Quality::levelCount()) {
        Log::Warning("quality level: " + path + " holds " + QuoteForLog(t) +
                     ", not a level from 0 to " + std::to_string(Quality::levelCount() - 1) +
                     "; keeping level " + std::to_string(Quality::level(run)));
        return;
    }
    Quality::SetLevel(run, level);
}

}  // namespace rf::Device
