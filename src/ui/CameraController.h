// Widens the game camera's view on tall, narrow screens so that the tower fits: on a screen
// whose short side is at most 0.55 of its long side the vertical field of view becomes 69
// degrees; otherwise it stays as the scene set it.
#pragma once

#include "platform/Scene.h"

namespace rf {

class CameraController : public ComponentOf<CameraController> {
public:
    // The screen in pixels, whatever way up it is held.
    static int ScreenWidth();     // the shorter side
    static int ScreenHeight();    // the longer side
    static float ScreenRatio();   // ScreenWidth / ScreenHeight, at most 1
    static bool isIPhoneX();      // 1125 x 2436
    static bool isIPhoneXR();     // 828 x 1792
    static bool isIPhoneXSMax();  // 1242 x 2688
    static bool isIPhoneXSeries();

    // Sets the field of view of the camera on this object (when the screen is tall enough).
    void Awake() override;
};

}  // namespace rf
