// Device services without a device: fixed names, and web addresses taken (the platform traces
// them as the event "open_url" {url}) without opening a browser.
#pragma once

#include <memory>

#include "platform/Device.h"

namespace rf {

std::unique_ptr<DeviceBackend> CreateHeadlessDevice();

}  // namespace rf
