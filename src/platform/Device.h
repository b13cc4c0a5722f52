// Device and application services: the screen size, the device's model and name, the
// rendering quality level (kept across launches by the platform itself), and opening a web
// address in the browser. A backend (headless/, desktop/) supplies what needs the system.
// The backend, the screen size and the quality level and its file belong to the run's
// services.
#pragma once

#include <memory>
#include <string>

namespace rf {

class Services;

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
void Install(Services& run, std::unique_ptr<DeviceBackend> backend);

// The screen (or window) in pixels as it is held now; 1080 x 1920 until a backend or the
// runner sets it.
int screenWidth(Services& run);
int screenHeight(Services& run);
void SetScreenSize(Services& run, int width, int height);

std::string model(Services& run);
std::string name(Services& run);

// Opens url when it passes CheckWebAddress (WebAddress.h); anything else is refused with a
// warning in the log; an address that passes is traced as "open_url" {url} before the backend
// opens it. True when the backend started the browser.
bool OpenURL(Services& run, const std::string& url);

// The rendering quality level (Quality in Render.h), 0 (lowest) to qualityLevelCount() - 1.
// Setting it clamps it into that range, emits the trace event "quality" {level} when it
// changes and writes it to the quality file, if one is in use.
int qualityLevel(Services& run);
int qualityLevelCount();
void SetQualityLevel(Services& run, int level);
// Keeps the quality level in the file at path from now on (the platform's own graphics
// setting, not the game's): the level stored there, or the highest when there is no file
// yet. "" stops keeping it.
void UseQualityFile(Services& run, const std::string& path);

}  // namespace Device

}  // namespace rf
