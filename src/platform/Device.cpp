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

State& S() {
    return Services::Current().Get<State>();
}

}  // namespace

void Install(std::unique_ptr<DeviceBackend> backend) {
    S().backend = std::move(backend);
}

int screenWidth() {
    return S().width;
}
int screenHeight() {
    return S().height;
}

void SetScreenSize(int width, int height) {
    S().width = width;
    S().height = height;
}

std::string model() {
    return S().backend ? S().backend->model() : "unknown";
}
std::string name() {
    return S().backend ? S().backend->name() : "unknown";
}

bool OpenURL(const std::string& url) {
    if (std::string why = CheckWebAddress(url); !why.empty()) {
        Log::Warning("not opening " + QuoteForLog(url) + ": " + why);
        return false;
    }
    if (!S().backend) {
        Log::Warning("not opening " + QuoteForLog(url) + ": no browser on this platform");
        return false;
    }
    return S().backend->OpenUrl(url);
}

int qualityLevel() {
    return Quality::level();
}
int qualityLevelCount() {
    return Quality::levelCount();
}

void SetQualityLevel(int level) {
    int before = Quality::level();
    Quality::SetLevel(level);
    int now = Quality::level();
    if (now == before) return;
    if (Trace::On()) Trace::Emit("quality", {{"level", now}});
    std::string why;
    if (!S().qualityFile.empty() &&
        !Resources::WriteTextFile(S().qualityFile, std::to_string(now) + "\n", &why))
        Log::Notice("quality level: cannot keep it in " + why);
}

void UseQualityFile(const std::string& path) {
    S().qualityFile = path;
    if (path.empty()) return;
    std::string unreadable;
    std::optional<std::string> text = Resources::ReadTextFile(path, &unreadable);
    if (!text) {  // never lowered on this install: the best level
        Quality::SetLevel(Quality::levelCount() - 1);
        if (!unreadable.empty())
            Log::Notice("quality level: ignoring " + unreadable + "; using the highest level");
        return;
    }
    std::string_view t = *text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.remove_suffix(1);
    int level = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), level);
    if (ec != std::errc() || end != t.data() + t.size() || level < 0 ||
        level >= Quality::levelCount()) {
        Log::Warning("quality level: " + path + " holds " + QuoteForLog(t) +
                     ", not a level from 0 to " + std::to_string(Quality::levelCount() - 1) +
                     "; keeping level " + std::to_string(Quality::level()));
        return;
    }
    Quality::SetLevel(level);
}

}  // namespace rf::Device
