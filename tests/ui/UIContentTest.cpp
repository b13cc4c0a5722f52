// The game's screens as the content lays them out: every control the game and its scripts
// press is there, and on phones from 720 to 1440 pixels wide and 9:16 to 9:21 everything lies
// on the screen, controls are big enough for a thumb and do not overlap, and text is readable.
#include <gtest/gtest.h>

#include <functional>

#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/Layout.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "ui/UIController.h"
#include "ui/UIFixture.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UILicencesView.h"
#include "ui/UIMaskView.h"
#include "ui/UISettingView.h"
#include "ui/UISprites.h"
#include "ui/UIStartMenuView.h"

using namespace rf;

namespace {

// A phone's CSS pixel: screens are about 360 of them wide.
float CssPixel(int width) {
    // Gives device pixels per CSS pixel, so a limit in CSS pixels can be compared with laid-out
    // rectangles: a 720-wide screen gives 2 and a 1440-wide one gives 4, which turns 44 CSS pixels
    // into 88 and 176.
    return static_cast<float>(width) / 360;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: spans 0 to
// 100 and 100 to 200 fail the test because 100 < 100 is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Runs the tests on the real scene file instead of a hand-built tree, so a renamed object or a
// lost link in the content fails here.
struct UIContentTest : test::UIFixture {
    UIController* ui = nullptr;
    // The order matters: the base sets up the device and the addresses, loading the scene creates
    // the controller, and only then can Instance() return it. The single frame lets the scene
    // start before a test looks at it.
    void SetUp() override {
        UIFixture::SetUp();
        Content::LoadScene(scene, RINGFALL_CONTENT_DIR "/scene.json");
        ui = UIController::Instance();
        Frames(1, 0.02f);
    }
    // Takes a slash-separated path from the top of the scene, such as UI/Win/Panel/Next; callers
    // must check for null, which is what a path without an object gives.
    SceneObject* Find(const std::string& path) const { return scene.Find(path); }
};

}  // namespace

TEST_F(UIContentTest, StartsOnTheMenuWithEveryOtherWindowClosed) {
    EXPECT_TRUE(ui->MMainMenuView->IsVisible());
    EXPECT_FALSE(ui->MUiGameFailView->IsVisible());
    EXPECT_FALSE(ui->MUiGameWinView->IsVisible());
    EXPECT_FALSE(ui->MUiMaskView->IsVisible());
    // The settings view is checked through its object and not through IsVisible: unlike the
    // windows above, its object is expected to be active from the start.
    EXPECT_TRUE(ui->MUiSettingView->sceneObject()->activeInHierarchy());
    EXPECT_NE(ui->MGameController.get(), nullptr) << "wired by scene.json";
    // These are full paths, so moving a control to another parent in scene.json fails the test
    // just as removing it does.
    for (const char* path :
         {"UI/Menu/Settings", "UI/Menu/RateUs", "UI/Menu/SettingsPanel/MuteSound",
          "UI/Menu/SettingsPanel/MuteVibration", "UI/Menu/SettingsPanel/Licences",
          "UI/Menu/Licences/Card/Previous", "UI/Menu/Licences/Card/Next", "UI/Menu/Licences/Close",
          "UI/Fail/Panel/Continue", "UI/Fail/Panel/Restart", "UI/Fail/Panel/NoThanks",
          "UI/Win/Panel/Next", "UI/Win/Panel/Instagram", "UI/Rate/Core/Stars/Star1",
          "UI/Rate/Core/Stars/Star5", "UI/Rate/Core/RateNow", "UI/Rate/Core/NotNow"}) {
        SceneObject* o = Find(path);
        // An ASSERT rather than an EXPECT, because the next check dereferences the object; the
        // first path not found therefore ends the test.
        ASSERT_NE(o, nullptr) << path;
        EXPECT_TRUE(o->Get<UIButton>() || o->Get<UIToggle>()) << path << " is a control";
    }
}

TEST_F(UIContentTest, EveryScreenFitsPhonesWithThumbSizedControlsAndReadableText) {
    // The steps form one walk through the game: each starts from the screen the one before it left
    // open. The licences can be closed only because the previous step opened them, so reordering
    // or removing a step changes what the later ones measure.
    const struct {
        const char* what;
        std::function<void()> open;
    } states[] = {
        {"start menu, settings open", [&] { ui->MMainMenuView->onClickSettings(); }},
        {"licences, a middle page with both page buttons",
         [&] {
             ui->MMainMenuView->onClickLicences();
             ui->MMainMenuView->m_licences->onClickNext();
         }},
        {"licences closed", [&] { ui->MMainMenuView->m_licences->onClickClose(); }},
        {"fail screen with the offer",
         [&] {
             ui->ShowMainMenu(false);
             // The offer is made here so that the next step has something to withdraw with
             // CancelContinueInt.
             ui->ShowGameOver(true, 12);
             Frames(80, 0.02f);  // the decline control is out
         }},
        {"fail screen, offer withdrawn", [&] { ui->MUiGameFailView->CancelContinueInt(); }},
        {"win screen with the social button",
         [&] {
             // The fail window is closed first, otherwise its controls would be laid out together
             // with those of the win screen.
             ui->MUiGameFailView->Hide();
             // Level 5 is the first at which the win screen shows its social button, so a lower
             // level would leave that button unmeasured.
             data->level(5);
             ui->ShowWin(5);
         }},
        {"rate prompt", [&] { ui->ShowRateUS(true); }},
    };
    // The ratios run from 9:16 (720x1280) through 9:20 (1080x2400) to 9:21 (1440x3360), and each
    // width comes in a short and a tall form.
    const struct {
        int w, h;
    } screens[] = {{720, 1280},  {720, 1600},  {1080, 1920},
                   {1080, 2400}, {1440, 2560}, {1440, 3360}};
    // Refilled by LayOutWidgets for each screen. The controls list below holds pointers into it,
    // so that list is built anew inside the loop and must not be kept past the next layout.
    std::vector<LaidOutWidget> laid;
    for (const auto& s : states) {
        s.open();
        // Sixty frames of 0.02 s give 1.2 s of game time. The fail screen has already had 80
        // frames of its own, so it is measured after 2.8 s.
        Frames(60, 0.02f);  // the windows have eased in
        for (const auto& scr : screens) {
            SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(scr.w) + "x" +
                         std::to_string(scr.h));
            LayOutWidgets(scene, scr.w, scr.h, laid);
            const float css = CssPixel(scr.w);
            std::vector<const LaidOutWidget*> controls;
            for (const LaidOutWidget& w : laid) {
                if (w.alpha <= 0) continue;  // faded out: not drawn
                const std::string path = w.object->Path();
                // Half a pixel of slack on each side keeps rounding in the layout from failing a
                // widget that sits exactly on the screen's edge.
                EXPECT_GE(w.rect.xMin(), -0.5f) << path;
                EXPECT_GE(w.rect.yMin(), -0.5f) << path;
                EXPECT_LE(w.rect.xMax(), scr.w + 0.5f) << path;
                EXPECT_LE(w.rect.yMax(), scr.h + 0.5f) << path;
                if (w.button || w.toggle) {
                    // On a 1080-wide screen a CSS pixel is 3 device pixels, so a control must be
                    // at least 131.5 high and wide after the half-pixel slack.
                    EXPECT_GE(w.rect.height, 44 * css - 0.5f)
                        << path << ": at least 44 CSS pixels tall";
                    EXPECT_GE(w.rect.width, 44 * css - 0.5f) << path;
                    controls.push_back(&w);
                }
                // The debug console is exempt from the size rule; it still has to lie on the
                // screen like the rest.
                if (w.text && w.object->name != "Console") {
                    // The font size is in the content's own units, so it is multiplied by the
                    // widget's scale before the comparison; at 720 wide the result must reach 24.
                    EXPECT_GE(w.text->fontSize * w.scale, 12 * css)
                        << path << ": text of at least 12 CSS pixels";
                }
            }
            // Controls on the front window do not overlap (those under a backdrop take no presses).
            const LaidOutWidget* front = nullptr;
            // A backdrop is an image that takes presses and spans the screen's width, give or take
            // a pixel. The loop does not stop at the first match, so the last one in the list
            // wins, which relies on widgets being listed from back to front.
            for (const LaidOutWidget& w : laid)
                if (w.image && w.image->raycastTarget && w.rect.width >= scr.w - 1) front = &w;
            // Starting j after i compares each pair once and never a control with itself.
            for (size_t i = 0; i < controls.size(); ++i)
                for (size_t j = i + 1; j < controls.size(); ++j) {
                    // Both pointers lead into the same vector, so comparing them compares places
                    // in the drawing order. Without a backdrop every pair counts; with one, only
                    // pairs in which both controls come after it.
                    bool shown = !front || (controls[i] > front && controls[j] > front);
                    if (shown) {
                        EXPECT_FALSE(Overlap(controls[i]->rect, controls[j]->rect))
                            << controls[i]->object->Path() << " and "
                            << controls[j]->object->Path();
                    }
                }
        }
    }
}

// Each faulty component is put on an object called Bar inside a minimal scene, and the load must
// throw a Content::Error that mentions both Bar and the broken rule. The texts are searched for as
// substrings, so a case may give just the start of a message, as the verticalAlignment one does.
TEST(UIContentErrors, BadWidgetValuesNameTheObjectAndTheRule) {
    const struct {
        const char* component;
        const char* error;
    } cases[] = {
        {R"({"type": "UIImage", "fillMethod": "diagonal"})",
         R"(fillMethod: expected one of "none", "horizontal", "radial"; got "diagonal")"},
        {R"({"type": "UIImage", "cornerRadius": -2})", "cornerRadius must be 0 or more"},
        {R"({"type": "UIText", "alignment": "justified"})",
         R"(alignment: expected one of "left", "center", "right"; got "justified")"},
        {R"({"type": "UIText", "verticalAlignment": "centre"})",
         R"(verticalAlignment: expected one of "top")"},
        {R"({"type": "UIText", "fontSize": 0})", "fontSize must be above 0"},
        {R"({"type": "Canvas", "referenceWidth": 0})",
         "referenceWidth and referenceHeight must be at least 1"},
        {R"({"type": "RectTransform", "anchorMin": [0]})", "anchorMin: expected [x, y]"},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so nothing left by a failed load can affect the next.
        Scene scene;
        std::string text =
            std::string(
                R"({"objects": [{"name": "UI", "children": [{"name": "Bar", "components": [)") +
            c.component + "]}]}]}";
        try {
            Content::LoadSceneText(scene, text, "ui.json");
            // Without this line a loader that accepted the bad value would pass unnoticed, since
            // the checks sit in the catch block.
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const Content::Error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("Bar"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.error), std::string::npos) << msg;
        }
    }
}

TEST(UIContentTextures, OnDemandTheirSizeIsKnownAndTheirPixelsComeAsPaintedWhenAsked) {
    Scene scene;
    // Has to come before the load, because the mode decides whether loading a texture also paints
    // it.
    Assets::SetOnDemand(scene.services(), true);
    Content::LoadSceneText(scene, R"({"assets": [
        {"type": "Texture", "name": "Ring", "generator": "uiRing", "params": {"size": 32, "thickness": 0.4}},
        {"type": "Texture", "name": "Star", "generator": "uiStar", "params": {"size": 24, "r": 1, "g": 0.5, "b": 0}},
        {"type": "Texture", "name": "Glow", "generator": "uiEdgeGlow", "params": {"size": 16}}]})",
                           "textures.json");
    // The expected textures are painted directly with the same parameters as in the JSON. The
    // star's JSON gives no alpha, so the 1 in the expected colour also checks that it defaults to
    // opaque.
    const std::pair<const char*, std::shared_ptr<Texture>> cases[] = {
        {"Ring", MakeRingTexture(32, 0.4f)},
        {"Star", MakeStarTexture(24, {1, 0.5f, 0, 1})},
        {"Glow", MakeEdgeGlowTexture(16)},
    };
    for (const auto& [name, painted] : cases) {
        auto t = Assets::Find<Texture>(scene.services(), name);
        ASSERT_NE(t, nullptr) << name;
        // Checked before Pixels() is called: the field must still be empty then, while width and
        // height are already known.
        EXPECT_TRUE(t->pixels.empty()) << name;
        EXPECT_EQ(t->width, painted->width) << name;
        EXPECT_EQ(t->height, painted->height) << name;
        EXPECT_EQ(t->Pixels(), painted->pixels) << name;
    }
}

// The texture holds four cells side by side, each 18 wide: a 16-pixel glow with one column of
// padding on either side. That makes it 72 wide and 16 high.
TEST(UIContentTextures, EdgeGlowsAreBrightAtTheirOwnEdgeAndPaddedFromTheNext) {
    auto t = MakeEdgeGlowTexture(16);
    ASSERT_EQ(t->width, 4 * 18);
    ASSERT_EQ(t->height, 16);
    // Pixels are four bytes each with alpha last, stored row by row. For x 1 in row 8 the index is
    // (8 * 72 + 1) * 4 + 3 = 2311.
    auto alpha = [&](int x, int row) {
        return t->pixels[(static_cast<size_t>(row) * t->width + x) * 4 + 3];
    };
    // Each glow's sprite starts one texel into its cell: left, right, top, bottom (rows run
    // bottom up, so the top edge is the last row).
    const struct {
        // The cells start at 0, 18, 36 and 54. The right glow therefore covers columns 19 to 34,
        // so it is bright at 18 + 16 and dark at 18 + 1, both read at half height.
        const char* side;
        int brightX, brightRow, darkX, darkRow;
    } cases[] = {{"left", 1, 8, 16, 8},
                 {"right", 18 + 16, 8, 18 + 1, 8},
                 {"top", 36 + 8, 15, 36 + 8, 0},
                 {"bottom", 54 + 8, 0, 54 + 8, 15}};
    for (const auto& c : cases) {
        EXPECT_GT(alpha(c.brightX, c.brightRow), 200) << c.side;
        EXPECT_LT(alpha(c.darkX, c.darkRow), 10) << c.side;
    }
    // Columns 0 and 17 are the left cell's padding and must equal columns 1 and 16, so that
    // smoothing at a sprite's border does not pull in the neighbouring glow.
    EXPECT_EQ(alpha(0, 8), alpha(1, 8)) << "padding repeats the edge";
    EXPECT_EQ(alpha(17, 8), alpha(16, 8));
}
