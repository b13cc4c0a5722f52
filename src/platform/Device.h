// Device and application services: the screen size, the device's model and name, the
// rendering quality level (kept across launches by the platform itself), and opening a web
// address in the browser. A backend (headless/, desktop/) supplies what needs the system.
// The backend, the screen size and the quality file belong to the current services
// (Services.h).
#pragma once

#include <memory>
#include <string>

namespace rf {

// What a device backend provides.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual std::string model() const = 0;  // the hardware model, e.g. "ThinkPad X1"
    virtual std::string name() const = 0;   // the name its owner gave it, e.g. a host name
    // Opens url in the browser; url has passed CheckWebAddress. False when it could not start.
    virtual bool OpenUrl(const std::string& url) = 0;
};

namespace Device {

// Replaces the backend (nullptr: none; then addresses are refused and the names are
// "unknown").
void Install(std::unique_ptr<DeviceBackend> backend);

// The screen (or window) in pixels as it is held now; 1080 x 1920 until a backend or the
// runner sets it.
int screenWidth();
int screenHeight();
void SetScreenSize(int width, int height);

std::string model();
std::string name();

// Opens url when it passes CheckWebAddress (WebAddress.h); anything else is refused with a
// warning in the log. True when the backend started the browser.
bool OpenURL(const std::string& url);

// The rendering quality level, 0 (lowest) to qualityLevelCount() - 1. Setting it clamps it
// into that range, emits the trace event "quality" {level} when it changes and writes it to
// the quality file, if one is in use.
int qualityLevel();
int qualityLevelCount();
void SetQualityLevel(int level);
// Keeps the quality level in the file at path from now on (the platform's own graphics
// setting, not the game's): the level stored there, or the highest when there is no file
// yet. "" stops keeping it.
void UseQualityFile(const std::string& path);

}  // namespace Device

}  // namespace rf
