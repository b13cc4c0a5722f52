// Services: each running game's preferences, folders, input handlers and assets are its own,
// and the ones current before come back when it ends.
#include <gtest/gtest.h>

#include "platform/Asset.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Services.h"

using namespace rf;

namespace {
struct Note : Asset {};
}  // namespace

TEST(ServicesTest, ARunsServicesAreItsOwnAndTheOuterOnesComeBack) {
    Resources::SetContentDir("/outer/content");
    Prefs::Get().SetInt("outer", 1);
    int outerTouches = 0;
    // Captures a local by reference, so the handler must be cleared before the test returns.
    Input::SetTouchHandler([&](bool) { ++outerTouches; });
    {
        Services run;
        // From here the static calls below reach this object's stores, until it is destroyed at
        // the closing brace and the earlier ones return.
        run.MakeCurrent();
        EXPECT_NE(Resources::ContentDir(), "/outer/content") << "fresh folders";
        EXPECT_FALSE(Prefs::Get().HasKey("outer")) << "a fresh store";
        Resources::SetContentDir("/run/content");
        Prefs::Get().SetInt("inner", 2);
        auto note = std::make_shared<Note>();
        note->name = "note";
        Assets::Add(note);
        int innerTouches = 0;
        Input::SetTouchHandler([&](bool) { ++innerTouches; });
        // Press and release both call the handler, hence a count of 2. The outer count stays at 0,
        // since the inner handler replaces the outer one rather than joining it.
        Input::Touch(true);
        Input::Touch(false);
        EXPECT_EQ(innerTouches, 2);
        EXPECT_EQ(outerTouches, 0);
        EXPECT_NE(Assets::FindAny("note"), nullptr);
    }
    EXPECT_EQ(Resources::ContentDir(), "/outer/content");
    EXPECT_EQ(Prefs::Get().GetInt("outer", 0), 1);
    EXPECT_FALSE(Prefs::Get().HasKey("inner"));
    // The asset was registered with the inner services and leaves with them.
    EXPECT_EQ(Assets::FindAny("note"), nullptr);
    Input::Touch(true);
    Input::Touch(false);
    EXPECT_EQ(outerTouches, 2) << "the outer handler is back";
    // Leaves no handler, store or folder of this test behind for others in the same process.
    Input::SetTouchHandler(nullptr);
    Prefs::Install(nullptr);
    Resources::SetContentDir("");
}
