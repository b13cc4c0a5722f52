/*
 * Checks the two background colours that BGColorController writes to its renderer's material.
 * Colours are set at once or blended over time as the scene runs frames, and the tests read them
 * back from the material. The controller remembers the pair the last ChangeColor reached and
 * starts the next blend from there. The last test covers the parsing of colour strings.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Render.h"
#include "presentation/BGColorController.h"

using namespace rf;

namespace {

struct Background : ::testing::Test {
    Scene scene;
    SceneObject* obj = nullptr;
    MeshRenderer* renderer = nullptr;
    BGColorController* bg = nullptr;
    void SetUp() override {
        obj = scene.CreateObject("Background");
        renderer = obj->Add<MeshRenderer>();
        bg = obj->Add<BGColorController>();
    }
    ColorRGBA C0() { return renderer->material()->GetColor("_Color0"); }
    ColorRGBA C1() { return renderer->material()->GetColor("_Color1"); }
    // Ten frames at the default step make one second of blending.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) scene.Frame(dt, dt);
    }
};

// Each channel differs between the two colours, red being 0.2 and 0.8, so a blend stuck at its
// start or its end is seen.
const ColorRGBA kA{0.2f, 0.4f, 0.6f, 1}, kB{0.8f, 0.6f, 0.4f, 1};

}  // namespace

// No frame is run: the starting colours are there as soon as the component is added.
TEST_F(Background, ShowsRedAndBlackUntilTheFirstColours) {
    EXPECT_EQ(BGColorController::Instance(), bg);
    EXPECT_EQ(C0(), ColorRGBA::red());
    EXPECT_EQ(C1(), ColorRGBA::black());
    bg->SetColor(kA, kB);
    EXPECT_EQ(C0(), kA);
    EXPECT_EQ(C1(), kB);
}

TEST_F(Background, ChangeColorAppliesAtOnceOrBlends) {
    bg->ChangeColor(kA, kB, 0);
    EXPECT_EQ(C0(), kA);
    EXPECT_EQ(C1(), kB);

    bg->ChangeColor(kB, kA, 1);
    Frames(1);  // the first frame shows the start pair
    EXPECT_EQ(C0(), kA);
    // The first frame only showed the start, so these five make 0.5 s of the 1 s blend, and red is
    // (0.2 + 0.8) / 2 = 0.5.
    Frames(5);  // half-way
    EXPECT_NEAR(C0().r, (kA.r + kB.r) / 2, 1e-3f);
    Frames(5);
    EXPECT_NEAR(C0().r, kB.r, 1e-4f);
    EXPECT_NEAR(C1().r, kA.r, 1e-4f);
    Frames(3);  // idle: nothing changes
    EXPECT_NEAR(C0().r, kB.r, 1e-4f);
}

TEST_F(Background, SetColorDoesNotMoveTheBlendStart) {
    bg->ChangeColor(kA, kB, 0);
    bg->SetColor(ColorRGBA::white(), ColorRGBA::white());
    bg->ChangeColor(kB, kA, 1);
    Frames(1);
    EXPECT_EQ(C0(), kA) << "the blend starts from the last pair it reached, not the set colours";
}

// One frame shows the start pair and twenty more of 0.1 s make up the two seconds, hence 21.
TEST_F(Background, RandColorBlendsToRedAndBlackInTwoSeconds) {
    bg->ChangeColor(kA, kB, 0);
    bg->RandColor();
    Frames(21);
    EXPECT_NEAR(C0().r, 1, 1e-4f);
    EXPECT_NEAR(C0().g, 0, 1e-4f);
    EXPECT_NEAR(C1().r, 0, 1e-4f);
}

TEST(BGColorController, WithoutARendererItStaysInert) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Bare");
    auto* bg = o->Add<BGColorController>();
    bg->SetColor(kA, kB);  // ignored, no failure
    EXPECT_EQ(bg->material(), nullptr);
    // The missing renderer causes no failure when colours are set, so Validate is where it is
    // reported, by name.
    EXPECT_NE(bg->Validate().find("MeshRenderer"), std::string::npos);
}

TEST(BGColorController, HexToColor) {
    struct Case {
        const char* hex;
        ColorRGBA want;
    };
    // Two hex digits make a channel, divided by 255: 80 is 128 / 255. A fourth pair is the alpha;
    // without a full pair it is 1.
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"0xFF8000", {1, 128 / 255.0f, 0, 1}},
        {"#000000", {0, 0, 0, 1}},
        {"#00FF0080", {0, 1, 0, 128 / 255.0f}},
        {"#1020304", {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}},  // 7 digits: alpha stays 1
        {"ff00ff", {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        ColorRGBA got = BGColorController::HexToColor(c.hex);
        EXPECT_NEAR(got.r, c.want.r, 1e-6f) << c.hex;
        EXPECT_NEAR(got.g, c.want.g, 1e-6f) << c.hex;
        EXPECT_NEAR(got.b, c.want.b, 1e-6f) << c.hex;
        EXPECT_NEAR(got.a, c.want.a, 1e-6f) << c.hex;
    }
    // Too few digits, or a character that is no hex digit, must throw. The last entry has its bad
    // digits in the alpha pair, which has to be checked as well.
    for (const char* bad : {"#FFF", "", "#GG0000", "#12 456", "#FF00FFZZ"})
        EXPECT_THROW(BGColorController::HexToColor(bad), std::invalid_argument) << bad;
}
