#include "drivers/headless/HeadlessDevice.h"

#include "core/Trace.h"

namespace rf {

namespace {

class HeadlessDevice : public DeviceBackend {
public:
    std::string model() const override { return "headless"; }
    std::string name() const override { return "ringfall-headless"; }
    bool OpenUrl(const std::string& url) override {
        Trace::Emit("open_url", {{"url", url}});
        return true;
    }
};

}  // namespace

std::unique_ptr<DeviceBackend> CreateHeadlessDevice() {
    return std::make_unique<HeadlessDevice>();
}

}  // namespace rf
