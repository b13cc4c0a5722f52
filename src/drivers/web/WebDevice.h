// The device services of a page: web addresses (already checked by Device::OpenURL) open in a
// new tab through window.open, without a handle back on the game's page; the model is the
// browser's platform name, the name "browser".
#pragma once

#include <memory>

#include "platform/Device.h"

namespace rf::web {

std::unique_ptr<DeviceBackend> CreateWebDevice();

}  // namespace rf::web
