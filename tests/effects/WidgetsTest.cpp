/*
 * Drives the UI widgets directly, with no pointer or screen: handlers are bound as lambdas and
 * their effects counted or recorded, the image's fill is judged by its own validation, and the
 * type names are tried against the registry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

using namespace rf;

TEST(Widgets, ButtonRunsItsHandlerOnlyWhenInteractable) {
    Scene scene;
    auto* button = scene.CreateObject("b")->Add<UIButton>();
    button->Click();  // no handler bound: nothing to run
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    button->Click();
    button->interactable = false;
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(Widgets, ToggleReportsOnlyRealChanges) {
    Scene scene;
    auto* toggle = scene.CreateObject("t")->Add<UIToggle>();
    std::vector<bool> seen;
    toggle->onValueChanged = [&](bool on) { seen.push_back(on); };
    // A new toggle is already on, so this call changes nothing and goes unreported; of the four
    // calls only the second and the fourth reach the handler.
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(toggle->isOn);
}

TEST(Widgets, ImageFillOutsideItsRangeIsReported) {
    struct Case {
        float fill;
        bool ok;
    };
    UIImage image;
    for (Case c :
         {Case{0, true}, Case{1, true}, Case{0.5f, true}, Case{-0.1f, false}, Case{1.5f, false}}) {
        image.fillAmount = c.fill;
        EXPECT_EQ(image.Validate().empty(), c.ok) << c.fill;
    }
}

TEST(Widgets, TypesAreKnownByName) {
    for (const char* name : {"UIImage", "UIText", "UIButton", "UIToggle"}) {
        auto c = Registry::Create(name);
        EXPECT_NE(c, nullptr) << name;
    }
}
