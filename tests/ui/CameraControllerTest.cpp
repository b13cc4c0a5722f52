// The camera's view widens on tall, narrow screens, whichever way up they are held.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Render.h"
#include "ui/CameraController.h"
#include "ui/UIFixture.h"

using namespace rf;

namespace {
struct CameraControllerTest : test::UIFixture {};
}  // namespace

// The ratio is the shorter side over the longer one, and the limit itself counts as narrow: 1100 /
// 2000 = 0.55 widens 60 to 69, while 1080 / 1920 = 0.5625 leaves it at 60.
TEST_F(CameraControllerTest, WidensOnScreensNoWiderThanPointFiftyFiveOfTheirHeight) {
    const struct {
        int w, h;
        float fov;
        bool iPhoneX, xr, xsMax;
    } cases[] = {
        {1080, 1920, 60, false, false, false},  // 0.5625
        {1080, 2160, 69, false, false, false},  // 0.5
        {1100, 2000, 69, false, false, false},  // exactly 0.55
        {1125, 2436, 69, true, false, false},
        {2436, 1125, 69, true, false, false},  // landscape: the same sides
        {828, 1792, 69, false, true, false},
        {1242, 2688, 69, false, false, true},
        {1080, 1080, 60, false, false, false},  // square
        {1536, 2048, 60, false, false, false},  // a tablet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The size and the starting field of view are set before the controller is added, because
        // the results are read straight afterwards with no frame run in between.
        Device::SetScreenSize(scene.services(), c.w, c.h);
        SceneObject* cam = scene.CreateObject("Camera");
        Camera* camera = cam->Add<Camera>();
        camera->fieldOfView = 60;
        CameraController* cc = cam->Add<CameraController>();
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov);
        // The sides are sorted, not taken as width and height: 2436x1125 must report 1125 by 2436.
        EXPECT_EQ(cc->ScreenWidth(), std::min(c.w, c.h));
        EXPECT_EQ(cc->ScreenHeight(), std::max(c.w, c.h));
        EXPECT_LE(cc->ScreenRatio(), 1);
        EXPECT_EQ(cc->isIPhoneX(), c.iPhoneX);
        EXPECT_EQ(cc->isIPhoneXR(), c.xr);
        EXPECT_EQ(cc->isIPhoneXSMax(), c.xsMax);
        // The series flag covers all three models, so 828x1792 sets it although isIPhoneX is
        // false.
        EXPECT_EQ(cc->isIPhoneXSeries(), c.iPhoneX || c.xr || c.xsMax);
    }
}
