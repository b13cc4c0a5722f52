#include "drivers/web/WebDevice.h"

#include <emscripten.h>

#include <cstdlib>

namespace rf::web {

namespace {

// The browser's own short name for the platform ("Android", "iPhone", "Linux x86_64").
// clang-format off
EM_JS(char*, rf_device_platform, (), {
    var p = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || 'browser';
    var n = lengthBytesUTF8(p) + 1;
    var buf = _malloc(n);
    stringToUTF8(p, buf, n);
    return buf;
});
// clang-format on

// Opens url in a new tab, without giving it a handle on this page. True unless the browser
// threw (a popup blocker returns nothing, which cannot be told from noopener's null).
// clang-format off
EM_JS(int, rf_open_url, (const char* url), {
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

class WebDevice : public DeviceBackend {
public:
    std::string model() const override {
        char* p = rf_device_platform();
        std::string s = p;
        free(p);
        return s;
    }
    std::string name() const override { return "browser"; }
    bool OpenUrl(const std::string& url) override { return rf_open_url(url.c_str()) != 0; }
};

}  // namespace

std::unique_ptr<DeviceBackend> CreateWebDevice() {
    return std::make_unique<WebDevice>();
}

}  // namespace rf::web
