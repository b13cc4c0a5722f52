// The run in a window that the desktop's loop and the browser's share, on a window whose
// events, size and pixel ratio the test sets (its GL context is an offscreen SDL window's):
// presses reach the game in the next frame's input phase, in the drawable's pixels; the close
// button ends the run; focus comes and goes; the drawing follows a resized or denser window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Replay.h"
#include "app/Runner.h"
#include "app/WindowRun.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"
#include "drivers/gl/GlRenderer.h"
#include "fixtures/GlFixture.h"
#include "fixtures/TraceCapture.h"
#include "fixtures/TraceFile.h"
#include "platform/Device.h"
#include "platform/Scene.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

class ScriptedWindow : public Window {
public:
    explicit ScriptedWindow(SdlWindow& gl) : gl_(gl) {}
    int drawableWidth() const override { return width; }
    int drawableHeight() const override { return height; }
    float pixelRatio() const override { return ratio; }
    bool es() const override { return gl_.es(); }
    bool hasDepth() const override { return true; }
    void Poll(std::vector<WindowEvent>& out) override {
        out.insert(out.end(), events.begin(), events.end());
        events.clear();
    }
    void Swap() override {
        ++swaps;
        gl_.Swap();
    }
    std::string Describe() const override { return "scripted window"; }

    int width = 240, height = 320;
    float ratio = 1;
    std::vector<WindowEvent> events;
    int swaps = 0;

private:
    SdlWindow& gl_;
};

class WindowRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl_ = OpenOffscreenWindow(240, 320).release();
        ASSERT_NE(gl_, nullptr);
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ringfall-windowrun-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        options_.seed = 1;
        options_.dataDir = dir_.string();
        Configure(options_);
        ASSERT_EQ(run_.Start(options_, {TestFonts(), nullptr, nullptr}), 0) << err_.str();
    }
    void TearDown() override {
        if (!finished_) {
            EXPECT_EQ(run_.Finish(), 0) << err_.str();
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    virtual void Configure(app::Options&) {}
    // Polls and plays a frame of dt, as both loops do.
    bool Step(float dt = 1.0f / 60) {
        run_.Poll();
        bool more = run_.Frame(dt, dt);
        run_.Show();
        return more;
    }

    static SdlWindow* gl_;
    fs::path dir_;
    bool finished_ = false;  // the test ended the run itself
    app::Options options_;
    rf::StringOut err_;
    ScriptedWindow window_{*gl_};
    app::WindowRun run_{window_, err_, &bot::StartAutoplay};
};

SdlWindow* WindowRunTest::gl_ = nullptr;

TEST_F(WindowRunTest, PressesReachTheGameInTheNextFrameAndTheCloseButtonEndsTheRun) {
    TraceCapture trace;
    ASSERT_TRUE(Step());
    window_.events = {{WindowEvent::Press, 12, 300}, {WindowEvent::Release, 13, 301}};
    run_.Poll();
    EXPECT_TRUE(trace.Of("pointer").empty()) << "not before the frame's input phase";
    ASSERT_TRUE(run_.Frame(1.0f / 60, 1.0f / 60));
    std::vector<Json> pointer = trace.Of("pointer");
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[0], (Json{{"pressed", true}, {"x", 12}, {"y", 300}}));
    EXPECT_EQ(pointer[1], (Json{{"pressed", false}, {"x", 13}, {"y", 301}}));
    run_.Show();
    EXPECT_EQ(window_.swaps, 2);

    window_.events = {{WindowEvent::Quit}};
    long frames = run_.scene().frameCount();
    EXPECT_FALSE(Step());
    EXPECT_TRUE(run_.closed());
    EXPECT_EQ(run_.scene().frameCount(), frames) << "no frame after the close button";
}

TEST_F(WindowRunTest, WithoutFocusPressesAreDeliveredOutsideAFrame) {
    TraceCapture trace;
    window_.events = {{WindowEvent::Press, 5, 5}};
    ASSERT_TRUE(Step());
    window_.events = {{WindowEvent::FocusLost}, {WindowEvent::Release, 5, 5}};
    run_.Poll();
    EXPECT_FALSE(run_.focused());
    long frames = run_.scene().frameCount();
    run_.DeliverPresses();
    EXPECT_EQ(trace.Of("pointer").size(), 2u) << "the release, at once";
    EXPECT_EQ(run_.scene().frameCount(), frames);
    window_.events = {{WindowEvent::FocusGained}};
    run_.Poll();
    EXPECT_TRUE(run_.focused());
}

TEST_F(WindowRunTest, TheLayoutThePressesAndTheRendererFollowTheWindow) {
    ASSERT_TRUE(Step());
    EXPECT_EQ(run_.scene().viewportWidth(), 240);
    EXPECT_EQ(Device::screenHeight(run_.scene().services()), 320);
    window_.width = 200;
    window_.height = 300;
    window_.ratio = 3;
    ASSERT_TRUE(Step());
    EXPECT_EQ(run_.scene().viewportWidth(), 200);
    EXPECT_EQ(run_.scene().viewportHeight(), 300);
    EXPECT_EQ(Device::screenWidth(run_.scene().services()), 200);
    EXPECT_EQ(Device::screenHeight(run_.scene().services()), 300);
    EXPECT_EQ(run_.renderer().pixelRatio(), 3);
}

// A recorded window run: fixed steps at the pace of the time handed over, and a replay of it,
// played headless, that gives its trace again with the presses, the resize and the release
// delivered outside a frame where they came.
class WindowRecordTest : public WindowRunTest {
protected:
    void Configure(app::Options& o) override {
        o.recordFile = (dir_ / "window.rfr").string();
        o.traceFile = (dir_ / "window.jsonl").string();
    }
};

TEST_F(WindowRecordTest, PlaysFixedStepsAtAnyPaceAndReplaysHeadlessToItsTrace) {
    Scene& scene = run_.scene();
    ASSERT_TRUE(Step());
    EXPECT_EQ(scene.frameCount(), 1);
    ASSERT_TRUE(Step(1.0f / 120));
    EXPECT_EQ(scene.frameCount(), 1) << "half a step is owed";
    ASSERT_TRUE(Step(1.0f / 120));
    EXPECT_EQ(scene.frameCount(), 2);
    ASSERT_TRUE(Step(1.0f / 30));
    EXPECT_EQ(scene.frameCount(), 4);
    ASSERT_TRUE(Step(5));
    EXPECT_EQ(scene.frameCount(), 4 + app::WindowRun::kMaxSteps) << "a stall plays a tenth";
    EXPECT_FLOAT_EQ(scene.time(), static_cast<float>(scene.frameCount()) / 60);

    // A press where no control is starts the level; let go, held again, let go outside a
    // frame; the window grows between the two.
    window_.events = {{WindowEvent::Press, 120, 200}};
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Step());
    window_.events = {{WindowEvent::Release, 121, 201}};
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Step());
    window_.width = 300;
    window_.height = 400;
    window_.events = {{WindowEvent::Press, 150, 250}};
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Step());
    window_.events = {{WindowEvent::FocusLost}, {WindowEvent::Release, 150, 250}};
    run_.Poll();
    run_.DeliverPresses();
    window_.events = {{WindowEvent::FocusGained}};
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Step());
    long frames = scene.frameCount();
    ASSERT_EQ(run_.Finish(), 0) << err_.str();

    std::string trace;
    {
        std::ifstream in(dir_ / "window.jsonl", std::ios::binary);
        trace.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(EventsNamed(ParseTrace(trace), "pointer").size(), 4u);
    {
        std::ifstream in(dir_ / "window.rfr", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        app::Replay r;
        std::string why;
        ASSERT_TRUE(app::DecodeReplay(bytes, r, &why)) << why;
        EXPECT_EQ(r.frames, frames);
        EXPECT_EQ(r.screenWidth, 240);
        app::ReplayEventReader reader(r.events, r.frames);
        std::string seen;
        for (app::ReplayEvent e; reader.Next(e, &why);)
            seen += std::string(e.beforeFrame ? "before " : "") + "TPCSWR"[e.kind] + " ";
        EXPECT_EQ(seen, "P P before W P before P ")
            << "pointers, the resize, the release between frames";
    }
    app::Options o;
    o.headless = true;
    o.replayFile = (dir_ / "window.rfr").string();
    o.traceFile = (dir_ / "replayed.jsonl").string();
    rf::StringOut err;
    EXPECT_EQ(app::Run(o, err, &bot::StartAutoplay), 0) << err.str();
    EXPECT_NE(err.str().find(std::to_string(frames) + " frames played as recorded"),
              std::string::npos)
        << err.str();
    std::vector<Json> replayed = ReadTrace(o.traceFile);
    EXPECT_EQ(EventsNamed(replayed, "pointer"), EventsNamed(ParseTrace(trace), "pointer"));
    finished_ = true;
}

}  // namespace
}  // namespace rf::test
