// The ghost in the real game, driven by the bot: a won level leaves its ghost in the ghosts'
// file, a later run of the level shows it, and the run is the same, trace for trace, with the
// ghost, without one and with the ghost switched off. The runs are headless, with the ghosts'
// file put in use by hand (the program keeps ghosts in a window's or a page's runs only); what
// the ghost looks like is in docs/screens/ghost.png (three palettes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"
#include "fixtures/Scratch.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Services.h"
#include "state/Ghosts.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

struct Played {
    std::string trace;
    long frames = 0;
    long ghostFrames = 0;  // frames the ghost was drawn in
};

// Level 1 played by player on data folder dir, with the ghosts of dir's ghosts file, for at
// most frames frames or until the player is done.
Played Play(const fs::path& dir, const std::string& player, long frames) {
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.player = player;
    o.levels = 1;
    o.startLevel = 1;
    o.seed = 3;
    o.frames = frames;
    o.dataDir = dir.string();
    o.traceFile = (dir / "trace.jsonl").string();
    rf::StringOut err;
    app::App app(err, &bot::StartAutoplay);
    Played p;
    EXPECT_EQ(app.Init(o), 0) << err.str();
    if (!app.scene()) return p;
    // Before the first frame, in which the level starts.
    Ghosts::Use(app.scene()->services(), (dir / Ghosts::kFileName).string());
    SceneObject* body = app.scene()->Find("Ghost/Body");
    EXPECT_NE(body, nullptr);
    float dt = 1.0f / 60;
    while (app.Tick(dt, dt))
        if (body && body->activeSelf()) ++p.ghostFrames;
    p.frames = app.scene()->frameCount();
    EXPECT_EQ(app.Shutdown(), 0) << err.str();
    std::ifstream in(o.traceFile, std::ios::binary);
    p.trace.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(o.traceFile);
    return p;
}

TEST(GhostTest, AWonLevelLeavesItsGhostAndALaterRunIsTheSameWithItAndWithout) {
    TempDir won, with, without, off;
    Played first = Play(won.path, "bot", 3000);
    ASSERT_LT(first.frames, 3000) << "the bot won level 1";
    EXPECT_EQ(first.ghostFrames, 0) << "no ghost before the first win";
    Services check;
    Ghosts::Use(check, (won.path / Ghosts::kFileName).string());
    const GhostRun* ghost = Ghosts::Best(check, 1);
    ASSERT_NE(ghost, nullptr);
    // From the first press to the finish, at Ghosts::kRate heights a second.
    EXPECT_NEAR(ghost->seconds(), static_cast<float>(first.frames) / 60, 1.0f);
    EXPECT_LT(ghost->heights.back(), ghost->heights.front() - 5) << "down the tower";

    fs::copy_file(won.path / Ghosts::kFileName, with.path / Ghosts::kFileName);
    Services switched;
    Ghosts::Use(switched, (off.path / Ghosts::kFileName).string());
    Ghosts::Offer(switched, *ghost);
    Ghosts::SetShown(switched, false);

    // Another player on the same level, so the ghost is somewhere else than the ball.
    Played shown = Play(with.path, "human", 400);
    Played none = Play(without.path, "human", 400);
    Played hidden = Play(off.path, "human", 400);
    EXPECT_GT(shown.ghostFrames, 300) << "shown from the first press on";
    EXPECT_EQ(none.ghostFrames, 0);
    EXPECT_EQ(hidden.ghostFrames, 0) << "switched off";
    ASSERT_FALSE(shown.trace.empty());
    EXPECT_EQ(shown.trace, none.trace);
    EXPECT_EQ(hidden.trace, none.trace);
}

}  // namespace
}  // namespace rf::test
