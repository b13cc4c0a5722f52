#include "ui/CameraController.h"

#include <algorithm>

#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace rf {

RF_COMPONENT(CameraController);

namespace {
constexpr float kTallRatio = 0.55f;     // screens this narrow or narrower get the wide view
constexpr float kTallFieldOfView = 69;  // vertical, degrees

bool Is(int w, int h) {
    return CameraController::ScreenWidth() == w && CameraController::ScreenHeight() == h;
}
}  // namespace

int CameraController::ScreenWidth() {
    return std::min(Device::screenWidth(), Device::screenHeight());
}
int CameraController::ScreenHeight() {
    return std::max(Device::screenWidth(), Device::screenHeight());
}

float CameraController::ScreenRatio() {
    int h = ScreenHeight();
    return h > 0 ? static_cast<float>(ScreenWidth()) / static_cast<float>(h) : 1.0f;
}

bool CameraController::isIPhoneX() {
    return Is(1125, 2436);
}
bool CameraController::isIPhoneXR() {
    return Is(828, 1792);
}
bool CameraController::isIPhoneXSMax() {
    return Is(1242, 2688);
}
bool CameraController::isIPhoneXSeries() {
    return isIPhoneX() || isIPhoneXR() || isIPhoneXSMax();
}

void CameraController::Awake() {
    if (ScreenRatio() > kTallRatio) return;
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = kTallFieldOfView;
}

}  // namespace rf
