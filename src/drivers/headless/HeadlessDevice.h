// Device services without a device: fixed names, and web addresses written to the trace as
// the event "open_url" {url} instead of opening a browser.
#pragma once

#include <memory>

#include "platform/Device.h"

namespace rf {

std::unique_ptr<DeviceBackend> CreateHeadlessDevice();

}  // namespace rf
