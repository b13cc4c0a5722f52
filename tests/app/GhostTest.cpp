// The ghost in a window run (its GL context an offscreen SDL window's): a won level leaves its
// ghost in the data folder, a later run of the level shows it, and the run is the same, trace
// for trace, with the ghost, without one and with the ghost switched off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/WindowRun.h"
#include "bot/Autoplay.h"
#include "fixtures/GlFixture.h"
#include "fixtures/Scratch.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Services.h"
#include "state/Ghosts.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

class OffscreenWindow : public Window {
public:
    explicit OffscreenWindow(SdlWindow& gl) : gl_(gl) {}
    int drawableWidth() const override { return 240; }
    int drawableHeight() const override { return 320; }
    float pixelRatio() const override { return 1; }
    bool es() const override { return gl_.es(); }
    bool hasDepth() const override { return true; }
    void Poll(std::vector<WindowEvent>&) override {}
    void Swap() override { gl_.Swap(); }
    std::string Describe() const override { return "offscreen window"; }

private:
    SdlWindow& gl_;
};

struct Played {
    std::string trace;
    long frames = 0;
    long ghostFrames = 0;  // frames the ghost was drawn in
};

class GhostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl_ = OpenOffscreenWindow(240, 320).release();
        ASSERT_NE(gl_, nullptr);
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }

    // Level 1 played by the bot (as player) in a window on data folder dir, for at most
    // frames frames or until the bot is done.
    static Played Play(const fs::path& dir, const std::string& player, long frames) {
        app::Options o;
        o.autoplay = true;
        o.player = player;
        o.levels = 1;
        o.startLevel = 1;
        o.seed = 3;
        o.dataDir = dir.string();
        o.traceFile = (dir / "trace.jsonl").string();
        OffscreenWindow window(*gl_);
        std::ostringstream err;
        app::WindowRun run(window, err, &bot::StartAutoplay);
        Played p;
        EXPECT_EQ(run.Start(o, {TestFonts(), nullptr, nullptr}), 0) << err.str();
        SceneObject* body = run.scene().Find("Ghost/Body");
        EXPECT_NE(body, nullptr);
        for (; p.frames < frames; ++p.frames) {
            run.Poll();
            if (!run.Frame(1.0f / 60, 1.0f / 60)) break;
            if (body && body->activeSelf()) ++p.ghostFrames;
            run.Show();
        }
        EXPECT_EQ(run.Finish(), 0) << err.str();
        std::ifstream in(o.traceFile, std::ios::binary);
        p.trace.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(o.traceFile);
        return p;
    }

    static SdlWindow* gl_;
};

SdlWindow* GhostTest::gl_ = nullptr;

TEST_F(GhostTest, AWonLevelLeavesItsGhostAndALaterRunIsTheSameWithItAndWithout) {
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
    EXPECT_GT(shown.ghostFrames, 300) << "drawn from the first press on";
    EXPECT_EQ(none.ghostFrames, 0);
    EXPECT_EQ(hidden.ghostFrames, 0) << "switched off";
    ASSERT_FALSE(shown.trace.empty());
    EXPECT_EQ(shown.trace, none.trace);
    EXPECT_EQ(hidden.trace, none.trace);
}

}  // namespace
}  // namespace rf::test
