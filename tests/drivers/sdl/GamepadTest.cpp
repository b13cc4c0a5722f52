// Gamepads as SDL delivers them, from a virtual game controller (SDL_JoystickAttachVirtualEx)
// plugged in beside an offscreen window: its A button and its right trigger make the one press
// (PressTracker, whose own test has the rules), unplugging it lets go, and the crash pulse
// rumbles it. The game played in a window rumbles the pad when the ball crashes, unless the
// vibration switch is off.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/WindowLoop.h"
#include "core/TextOut.h"
#include "drivers/sdl/SdlWindow.h"
#include "fixtures/GlFixture.h"
#include "fixtures/TraceFile.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

// A game controller of SDL's own making: SDL maps its buttons and axes in the controllers'
// order (a:b0 ... righttrigger:a5) and hands its rumbles to the callback.
class VirtualPad {
public:
    struct Rumble {
        Uint16 low, high;
    };
    std::vector<Rumble> rumbles;  // SDL stops a rumble whose time is up with one of 0, 0
    size_t Rumbled() const {
        size_t n = 0;
        for (const Rumble& r : rumbles) n += r.low || r.high;
        return n;
    }

    VirtualPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "ringfall test pad";
        d.userdata = this;
        d.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        id_ = SDL_JoystickInstanceID(joystick_);
        // The trigger at rest (the virtual axis runs from -32768, out, to 32767, all the way in).
        Trigger(0);
    }
    ~VirtualPad() { Unplug(); }

    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // The right trigger (or another axis) pulled from 0, out, to 1, all the way in.
    void Trigger(float pull, SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(-32768 + pull * 65535));
    }
    void Unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

// Joystick events reach SDL's queue only while the application has the focus, unless told
// otherwise; an offscreen window never gets it.
void AllowBackgroundPadEvents() {
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowBackgroundPadEvents();
        window_ = OpenOffscreenWindow(200, 400);
        ASSERT_NE(window_, nullptr);
        pad_ = std::make_unique<VirtualPad>();
        ASSERT_EQ(Kinds(), "") << "plugging in presses nothing";
        ASSERT_EQ(window_->padCount(), 1);
    }
    void TearDown() override {
        pad_.reset();
        window_.reset();
    }
    // The events polled as letters, P press and R release, each press at no screen position.
    std::string Kinds() {
        std::vector<WindowEvent> ev;
        window_->Poll(ev);
        std::string s;
        for (const WindowEvent& e : ev) {
            s += "PRQLG"[e.kind];
            if (e.kind == WindowEvent::Press) {
                EXPECT_EQ(e.x, PressTracker::kNoPosition) << "a pad presses no control";
            }
        }
        return s;
    }

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<VirtualPad> pad_;
};

TEST_F(GamepadTest, TheAButtonOrTheRightTriggerPressesOnceAndUnpluggingLetsGo) {
    const struct {
        const char* what;
        std::function<void(VirtualPad&)> act;
        std::string kinds;
    } steps[] = {
        {"A down", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_A, true); }, "P"},
        {"A up", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_A, false); }, "R"},
        {"B, X, Y and the left trigger press nothing",
         [](VirtualPad& p) {
             p.Button(SDL_CONTROLLER_BUTTON_B, true);
             p.Button(SDL_CONTROLLER_BUTTON_X, true);
             p.Button(SDL_CONTROLLER_BUTTON_Y, true);
             p.Trigger(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
         },
         ""},
        {"the trigger a little in", [](VirtualPad& p) { p.Trigger(0.3f); }, ""},
        {"the trigger well in", [](VirtualPad& p) { p.Trigger(0.9f); }, "P"},
        {"A down while the trigger holds",
         [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_A, true); }, ""},
        {"the trigger out while A holds", [](VirtualPad& p) { p.Trigger(0); }, ""},
        {"A up: nothing holds", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_A, false); },
         "R"},
        {"the trigger all the way in", [](VirtualPad& p) { p.Trigger(1); }, "P"},
        {"half way out: still held", [](VirtualPad& p) { p.Trigger(0.4f); }, ""},
        {"unplugged while held", [](VirtualPad& p) { p.Unplug(); }, "R"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*pad_);
        EXPECT_EQ(Kinds(), s.kinds);
    }
    EXPECT_EQ(window_->padCount(), 0);
}

TEST_F(GamepadTest, TheCrashPulseRumblesThePadAndTheLighterPulsesDoNot) {
    window_->Play(Haptics::Pulse::Smash);
    window_->Play(Haptics::Pulse::Fire);
    EXPECT_TRUE(pad_->rumbles.empty());
    window_->Play(Haptics::Pulse::Crash);
    ASSERT_EQ(pad_->rumbles.size(), 1u);
    EXPECT_GT(pad_->rumbles[0].low, 0x8000) << "both motors, hard";
    EXPECT_GT(pad_->rumbles[0].high, 0x8000);
}

// The game in an offscreen window with a pad plugged in before it starts: held from 0.3 s the
// ball drives into a dark segment within a second and crashes. A run that takes a screenshot
// plays fixed frames of 1/60 s as fast as it can, the same moments on any machine.
TEST(GamepadGameTest, ACrashRumblesThePadWhileTheVibrationSwitchIsOn) {
    AllowBackgroundPadEvents();
    UseOffscreenVideo();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const struct {
        const char* what;
        const char* script;
        size_t rumbles;
    } cases[] = {
        {"vibration on", "0.3 press\n", 1},
        {"vibration switched off in the settings",
         "0.2 click Settings\n0.25 click MuteVibration\n0.3 click Settings\n0.35 press\n", 0},
    };
    fs::path dir = fs::temp_directory_path() / ("ringfall-pad-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "input.script") << c.script;
        VirtualPad pad;
        app::Options o;
        o.seed = 3;
        o.frames = 90;
        o.screenshots = {{1.4, (dir / "after.png").string()}};
        o.dataDir = (dir / "data").string();
        o.scriptFile = (dir / "input.script").string();
        o.traceFile = (dir / "trace.jsonl").string();
        o.screenWidth = 270;
        o.screenHeight = 480;
        o.screenGiven = true;
        rf::StringOut err;
        ASSERT_EQ(app::RunWindow(o, err), 0) << err.str();
        std::vector<Json> trace = ReadTrace(o.traceFile);
        ASSERT_EQ(EventsNamed(trace, "crash").size(), 1u) << "the ball crashed";
        EXPECT_EQ(pad.Rumbled(), c.rumbles);
    }
    fs::remove_all(dir);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace rf::test
