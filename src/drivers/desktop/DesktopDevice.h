// The device services of a desktop computer: web addresses open in the user's browser
// through an opener program (xdg-open), started directly with the address as its one
// argument, never through a shell; the model from the firmware's product name, the name
// from the host name.
#pragma once

#include <memory>
#include <string>

#include "platform/Device.h"

namespace rf {

// opener: the program that opens an address, looked up on PATH when it has no '/'.
std::unique_ptr<DeviceBackend> CreateDesktopDevice(const std::string& opener = "xdg-open");

}  // namespace rf
