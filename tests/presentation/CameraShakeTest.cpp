// The crash's shake: it moves the drawn view only, dies away in its time, and a weaker kick
// does not cut a stronger one short.
#include <gtest/gtest.h>

#include <cmath>

#include "drivers/headless/HeadlessRender.h"
#include "platform/DrawList.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "presentation/CameraShake.h"

using namespace rf;

namespace {

struct CameraShakeTest : ::testing::Test {
    Scene scene;
    SceneObject* cam = nullptr;
    CameraShake* shake = nullptr;
    void SetUp() override {
        scene.SetRender(std::make_unique<HeadlessRender>());
        cam = scene.CreateObject("Camera");
        cam->SetPosition({0, 3, -7});
        cam->Add<Camera>();
        shake = cam->Add<CameraShake>();
        Frame();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(1.0f / 60, 1.0f / 60);
    }
    // The length of the offset, so the checks don't depend on the direction of the shake.
    float Moved() const {
        Vec3 o = shake->offset();
        return std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    }
};

}  // namespace

TEST_F(CameraShakeTest, AKickMovesTheDrawnViewOnlyAndDiesAwayInItsTime) {
    EXPECT_EQ(Moved(), 0);
    shake->Kick();
    float biggest = 0, late = 0;
    // 20 frames are a third of a second. Peaks are compared, as the offset of a single frame may
    // happen to be small; late takes the last six frames, from i = 14 on.
    for (int i = 0; i < 20; ++i) {
        Frame();
        float m = Moved();
        biggest = std::max(biggest, m);
        if (i >= 14) late = std::max(late, m);
        EXPECT_EQ(cam->position(), (Vec3{0, 3, -7})) << "the camera's object stays put";
        EXPECT_EQ(cam->Get<Camera>()->drawOffset, shake->offset());
    }
    EXPECT_GT(biggest, 0.3f * shake->m_amplitude);
    EXPECT_LE(biggest, shake->m_amplitude);
    EXPECT_LT(late, biggest * 0.3f) << "it decays";
    Vec3 drawn = scene.drawList().camera.position;
    // The camera rests at x = 0, so the drawn x is the offset alone.
    EXPECT_NEAR(drawn.x, shake->offset().x, 1e-4f) << "the drawn camera carries the offset";
    // The shake's whole length again, on top of the 20 frames already run, so its end has surely
    // passed.
    Frame(static_cast<int>(shake->m_time * 60));
    EXPECT_EQ(Moved(), 0);
    EXPECT_EQ(scene.drawList().camera.position, (Vec3{0, 3, -7}));
}

TEST_F(CameraShakeTest, AWeakKickDoesNotCutAStrongOneShort) {
    shake->Kick(2);
    Frame(2);
    shake->Kick(0.5f);
    Frame(3);
    float strong = 0;
    for (int i = 0; i < 4; ++i) {
        Frame();
        strong = std::max(strong, Moved());
    }
    // A plain kick stays within m_amplitude, as the test above checks, so a larger offset after
    // the kick of 0.5 can only come from the kick of 2.
    EXPECT_GT(strong, shake->m_amplitude) << "still the strong shake";
}
