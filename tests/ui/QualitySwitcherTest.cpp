// The frame-rate test of the first launch, the quality drop it may make, and the score that
// every launch starts from.
#include <gtest/gtest.h>

#include "platform/Render.h"
#include "ui/QualitySwitcher.h"
#include "ui/UIController.h"
#include "ui/UIFixture.h"

using namespace rf;
using rf::test::TraceCapture;

namespace {

// Tests prepare the stored data first and then call Launch, which sets qs; until then it is null.
// The trace gives both the console lines and the quality events.
struct QualitySwitcherTest : test::UIFixture {
    UIController* ui = nullptr;
    QualitySwitcher* qs = nullptr;
    TraceCapture trace;

    // The base set-up comes first because the UI object is created in its scene. The switcher is
    // left out so that a test can still change what the launch will find.
    void SetUp() override {
        UIFixture::SetUp();
        ui = scene.CreateObject("UI")->Add<UIController>();
    }
    void Launch() { qs = scene.CreateObject("Quality")->Add<QualitySwitcher>(); }
    std::vector<std::string> Console() const { return trace.Strings("console", "line"); }
    // Counts whole lines that equal line, over everything captured since the trace was last
    // cleared.
    int Count(const std::string& line) const {
        auto c = Console();
        return static_cast<int>(std::count(c.begin(), c.end(), line));
    }
    // Runs seconds of game time at fps frames a second.
    void Run(float seconds, float fps) { Frames(static_cast<int>(seconds * fps + 0.5f), 1 / fps); }
};

}  // namespace

TEST_F(QualitySwitcherTest, TenSlowSamplesOnTheFirstLaunchLowerTheQualityOnce) {
    // A score other than zero, so that the reset at launch can be seen.
    data->scores(57);
    Launch();
    Run(4, 20);
    EXPECT_EQ(data->scores(), 0) << "the launch starts with no score";
    EXPECT_EQ(data->GetParamInt("quality_test", 0), 1) << "stored at once";
    EXPECT_EQ(Count("quality_test // START"), 1);
    // Samples start at 4 s and come 0.3 s apart, so the tenth is due near 4.0 + 9 * 0.3 = 6.7 s,
    // well inside these 14 s.
    Run(10, 20);
    EXPECT_EQ(Count("min FPS 20"), 10);
    EXPECT_EQ(Quality::level(run), 1);
    ASSERT_EQ(trace.Of("quality").size(), 1u);
    EXPECT_EQ(trace.Of("quality")[0].at("level"), 1);
    auto c = Console();
    // Stops the test before the index size() - 2 below could wrap round on a short list.
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[c.size() - 2], "change Quality LevelConfig");
    EXPECT_EQ(c.back(), "dev_model TestModel / dev_name test-device");
    Run(20, 20);
    EXPECT_EQ(Count("min FPS 20"), 10) << "the test has ended";
    EXPECT_EQ(Quality::level(run), 1);
}

// The limit is exclusive: 28 fps logs no low sample, 27 fps logs ten.
TEST_F(QualitySwitcherTest, SamplesBelowTwentyEightCountAndOnlyTenChangeAnything) {
    const struct {
        float fps;
        int lows;
    } cases[] = {{28, 0}, {27, 10}};
    for (const auto& c : cases) {
        // An empty store has no quality_test mark, so this launch counts as a first one again. The
        // level and the trace are reset too, or the last case's drop and lines would leak in.
        Prefs::Install(run, Prefs::CreateMemoryStore());
        Quality::SetLevel(run, 2);
        trace.events.clear();
        Launch();
        Run(20, c.fps);
        EXPECT_EQ(Count("min FPS " + std::to_string(static_cast<int>(c.fps))), c.lows)
            << c.fps << " fps";
        // Removes this case's switcher so that it does not run on during the next case's frames.
        scene.DestroyImmediate(qs->sceneObject());
    }

    // Nine slow samples, then a fast device: the window ends without a change.
    Prefs::Install(run, Prefs::CreateMemoryStore());
    Quality::SetLevel(run, 2);
    trace.events.clear();
    Launch();
    // 4.0 + 2.4 + 0.15 = 6.55 s, or 131 frames at 20 fps: past the ninth sample at 6.4 s and short
    // of the tenth at 6.7 s.
    Run(4.0f + 0.3f * 8 + 0.15f, 20);  // samples at 4.0, 4.3, ..., 6.4 s
    EXPECT_EQ(Count("min FPS 20"), 9);
    Run(20, 60);
    EXPECT_EQ(Count("min FPS 20"), 9);
    EXPECT_EQ(Quality::level(run), 2);
    EXPECT_TRUE(trace.Of("quality").empty());
}

TEST_F(QualitySwitcherTest, LaterLaunchesDoNotTestButStillStartFromNoScore) {
    // The stored mark is what makes this a later launch.
    data->SetParam("quality_test", 1);
    data->scores(57);
    Launch();
    // 10 fps is far below the limit, so a test that did run would leave min FPS lines.
    Run(20, 10);
    EXPECT_EQ(data->scores(), 0);
    EXPECT_EQ(Count("quality_test // START"), 0);
    for (const std::string& line : Console())
        EXPECT_EQ(line.find("min FPS"), std::string::npos) << line;
    EXPECT_EQ(data->GetParamInt("quality_test", 0), 1);
    EXPECT_EQ(Quality::level(run), 2);
}
