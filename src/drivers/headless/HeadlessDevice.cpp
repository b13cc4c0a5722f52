/*
 * Answers device queries with fixed strings, and reports success for any address given to OpenUrl
 * without looking at it.
 */
#include "drivers/headless/HeadlessDevice.h"

namespace rf {

namespace {

class HeadlessDevice : public DeviceBackend {
public:
    std::string model() const override { return "headless"; }
    std::string name() const override { return "ringfall-headless"; }
    bool OpenUrl(const std::string&) override { return true; }
};

}  // namespace

std::unique_ptr<DeviceBackend> CreateHeadlessDevice() {
    return std::make_unique<HeadlessDevice>();
}

}  // namespace rf
