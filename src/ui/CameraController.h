// Widens the game camera's view on tall, narrow screens so that the tower fits: on a screen
// whose short side is at most 0.55 of its long side the vertical field of view becomes 69
// degrees; otherwise it stays as the scene set it.
#pragma once

#include "platform/Scene.h"

namespace rf {

class CameraController : public ComponentOf<CameraController> {
public:
    // The run's screen in pixels, whatever way up it is held.
    int ScreenWidth() const;     // the shorter side
    int ScreenHeight() const;    // the longer side
    float ScreenRatio() const;   // ScreenWidth / ScreenHeight, at most 1
    bool isIPhoneX() const;      // 1125 x 2436
    bool isIPhoneXR() const;     // 828 x 1792
    bool isIPhoneXSMax() const;  // 1242 x 2688
    bool isIPhoneXSeries() const;

    // Sets the field of view of the camera on this object (when the screen is tall enough).
    void Awake() override;
};

}  // namespace rf
