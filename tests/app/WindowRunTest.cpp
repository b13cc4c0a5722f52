// The run in a window that the desktop's loop and the browser's share, on a window whose
// events, size and pixel ratio the test sets (its GL context is an offscreen SDL window's):
// presses reach the game in the next frame's input phase, in the drawable's pixels; the close
// button ends the run; focus comes and goes; the drawing follows a resized or denser window.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/WindowRun.h"
#include "bot/Autoplay.h"
#include "drivers/gl/GlRenderer.h"
#include "fixtures/GlFixture.h"
#include "fixtures/TraceCapture.h"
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
        ASSERT_EQ(run_.Start(options_, {TestFonts(), nullptr, nullptr}), 0) << err_.str();
    }
    void TearDown() override {
        EXPECT_EQ(run_.Finish(), 0) << err_.str();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Polls and plays a frame, as both loops do.
    bool Step() {
        run_.Poll();
        bool more = run_.Frame(1.0f / 60, 1.0f / 60);
        run_.Show();
        return more;
    }

    static SdlWindow* gl_;
    fs::path dir_;
    app::Options options_;
    std::ostringstream err_;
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

}  // namespace
}  // namespace rf::test
