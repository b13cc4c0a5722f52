// Services: each run's preferences, folders, input handlers and assets are its own, and a
// scene's components reach those of the run the scene was made for.
#include <gtest/gtest.h>

#include "platform/Asset.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace rf;

namespace {
struct Note : Asset {};
struct Probe : ComponentOf<Probe> {};
}  // namespace

TEST(ServicesTest, EachRunsServicesAreItsOwn) {
    Services a, b;
    Resources::SetContentDir(a, "/a/content");
    Prefs::Get(a).SetInt("a", 1);
    // FindAny below asks for the asset by this name, so the name is set before the asset goes to
    // run a.
    auto note = std::make_shared<Note>();
    note->name = "note";
    Assets::Add(a, note);
    int touchesA = 0, touchesB = 0;
    Input::SetTouchHandler(a, [&](bool) { ++touchesA; });
    Input::SetTouchHandler(b, [&](bool) { ++touchesB; });

    EXPECT_EQ(Resources::ContentDir(a), "/a/content");
    EXPECT_EQ(Resources::ContentDir(b), Resources::DefaultContentDir()) << "fresh folders";
    EXPECT_EQ(Prefs::Get(a).GetInt("a", 0), 1);
    EXPECT_FALSE(Prefs::Get(b).HasKey("a")) << "a fresh store";
    EXPECT_NE(Assets::FindAny(a, "note"), nullptr);
    EXPECT_EQ(Assets::FindAny(b, "note"), nullptr);
    // The down and the up both go to run b and call its handler once apiece, which makes touchesB
    // 2. Run a has a handler of its own, so a counter that moved there would show input crossing
    // between runs.
    Input::Touch(b, true);
    Input::Touch(b, false);
    EXPECT_EQ(touchesA, 0);
    EXPECT_EQ(touchesB, 2);
    EXPECT_FALSE(Input::pressed(a));
}

TEST(ServicesTest, AScenesComponentsReachTheServicesItWasMadeFor) {
    // Declared before the scene, so it is destroyed after it and the scene's reference stays
    // valid.
    Services run;
    Scene scene(run);
    Probe* c = scene.CreateObject("o")->Add<Probe>();
    // Addresses are compared, so an equal copy of the services would not pass.
    EXPECT_EQ(&scene.services(), &run);
    EXPECT_EQ(&c->services(), &run);
    Scene own;
    EXPECT_NE(&own.services(), &run) << "a scene made without services has its own";
}
