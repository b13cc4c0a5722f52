// Pointer presses: a press on a control is that control's, its release goes nowhere; any
// other press and its release are the game's touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Services.h"

using namespace rf;

namespace {

struct PointerRoute : ::testing::Test {
    Services run;
    std::vector<std::string> seen;
    void SetUp() override {
        Input::SetTouchHandler(run,
                               [this](bool p) { seen.push_back(p ? "touch down" : "touch up"); });
        // A control fills the top half of a 100 x 100 screen.
        Input::SetPressHandler(run, [this](float, float y) {
            // The return value decides the route. A press at y = 10 returns true and logs only
            // "control"; one at y = 80 returns false and falls through to the touch handler.
            if (y >= 50) return false;
            seen.push_back("control");
            return true;
        });
    }
};

TEST_F(PointerRoute, EachPressGoesToTheControlUnderItOrToTheGame) {
    struct Step {
        bool pressed;
        float y;
    };
    // The route is fixed at the press, so a release follows its press and not its own position. In
    // the second finger case the press at y = 10 lies over the control, yet it logs nothing
    // because the first touch is still held.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"press on the game", {{true, 80}, {false, 80}}, {"touch down", "touch up"}},
        {"press on a control", {{true, 10}, {false, 10}}, {"control"}},
        {"a control's press released over the game", {{true, 10}, {false, 80}}, {"control"}},
        {"a game press released over a control",
         {{true, 80}, {false, 10}},
         {"touch down", "touch up"}},
        {"a second finger while one is down",
         {{true, 80}, {true, 10}, {false, 80}},
         {"touch down", "touch up"}},
        {"a release without a press", {{false, 80}}, {}},
        {"control, then game",
         {{true, 10}, {false, 10}, {true, 80}, {false, 80}},
         {"control", "touch down", "touch up"}},
    };
    for (const auto& c : cases) {
        seen.clear();
        for (const Step& s : c.steps) Input::Pointer(run, s.pressed, 50, s.y);
        EXPECT_EQ(seen, c.expected) << c.name;
        // The cases share run, so a press left held here would change how the next case's first
        // press is routed.
        EXPECT_FALSE(Input::pressed(run)) << c.name;
    }
}

TEST_F(PointerRoute, WithoutAPressHandlerEveryPressIsATouch) {
    // y = 10 would hit the control installed by SetUp, so a touch here shows that the null handler
    // replaced it.
    Input::SetPressHandler(run, nullptr);
    Input::Pointer(run, true, 50, 10);
    EXPECT_TRUE(Input::pressed(run));
    Input::Pointer(run, false, 50, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"touch down", "touch up"}));
}

}  // namespace
