/*
 * Sorts the device's two screen sizes into a ratio that ignores orientation and, once on waking,
 * sets the field of view of the camera beside it from that ratio. The model checks compare the
 * same sorted sizes exactly and play no part in that choice.
 */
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

bool Is(const CameraController& c, int w, int h) {
    return c.ScreenWidth() == w && c.ScreenHeight() == h;
}
}  // namespace

int CameraController::ScreenWidth() const {
    return std::min(Device::screenWidth(services()), Device::screenHeight(services()));
}
int CameraController::ScreenHeight() const {
    return std::max(Device::screenWidth(services()), Device::screenHeight(services()));
}

float CameraController::ScreenRatio() const {
    int h = ScreenHeight();
    // A height of zero yields 1, which Awake treats as a wide screen.
    return h > 0 ? static_cast<float>(ScreenWidth()) / static_cast<float>(h) : 1.0f;
}

bool CameraController::isIPhoneX() const {
    return Is(*this, 1125, 2436);
}
bool CameraController::isIPhoneXR() const {
    return Is(*this, 828, 1792);
}
bool CameraController::isIPhoneXSMax() const {
    return Is(*this, 1242, 2688);
}
bool CameraController::isIPhoneXSeries() const {
    return isIPhoneX() || isIPhoneXR() || isIPhoneXSMax();
}

void CameraController::Awake() {
    // 1125 x 2436 gives about 0.46 and gets the wide view; 1080 x 1920 gives 0.5625 and doesn't.
    if (ScreenRatio() > kTallRatio) return;
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = kTallFieldOfView;
}

}  // namespace rf
