// The window's input as SDL delivers it: fingers (by their id), the left mouse button and the
// space bar reach the one press (PressTracker, whose own test has the rules); SDL's mouse
// events made up from touches press nothing; focus loss lets go; Escape and the close button
// ask to quit. Events are pushed into SDL's queue of an offscreen window.
#include <SDL.h>
#include <gtest/gtest.h>

#include "drivers/sdl/SdlWindow.h"
#include "fixtures/GlFixture.h"

namespace rf::test {
namespace {

// One window serves the whole suite, so whatever a test leaves held or queued could reach the next
// one. The tests therefore release what they press, and SetUp empties the queue.
class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The window leaves its smart pointer here, so TearDownTestSuite has to delete it.
        window_ = OpenOffscreenWindow(200, 400).release();
        ASSERT_NE(window_, nullptr);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        // Opening a window can itself queue events, focus changes among them; polled away here,
        // they cannot turn up in a test's first string.
        std::vector<WindowEvent> drain;
        window_->Poll(drain);
    }

    // The position is a fraction of the window from 0 to 1, as SDL gives touches, and the id tells
    // fingers apart.
    static void Finger(bool down, float x, float y, SDL_FingerID id = 1) {
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // The position is in window coordinates. A which of SDL_TOUCH_MOUSEID marks the event as one
    // SDL made from a touch.
    static void Mouse(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(bool down, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    static void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // The kinds of the events polled, as letters: P press, R release, Q quit, L lost, G gained.
    static std::string Kinds(std::vector<WindowEvent>* out = nullptr) {
        std::vector<WindowEvent> ev;
        window_->Poll(ev);
        std::string s;
        // The kind is the index into the letters, so the enumerators must keep this order: a kind
        // of 2 gives Q.
        for (const WindowEvent& e : ev) s += "PRQLG"[e.kind];
        if (out) *out = ev;
        return s;
    }

    static SdlWindow* window_;
};

SdlWindow* SdlWindowTest::window_ = nullptr;

TEST_F(SdlWindowTest, ATouchPressesOnceThoughSdlAlsoMakesAMouseEventOfIt) {
    Finger(true, 0.5f, 0.25f);
    // In a window of 200 by 400 the finger's 0.5 and 0.25 are both 100, so this made-up event lies
    // on the same spot. It is the single P that shows it was ignored.
    Mouse(true, 100, 100, SDL_TOUCH_MOUSEID);
    std::vector<WindowEvent> ev;
    EXPECT_EQ(Kinds(&ev), "P");
    EXPECT_FLOAT_EQ(ev[0].x, 0.5f * window_->drawableWidth());
    EXPECT_FLOAT_EQ(ev[0].y, 0.25f * window_->drawableHeight());
    Mouse(false, 100, 100, SDL_TOUCH_MOUSEID);
    Finger(false, 0.5f, 0.25f);
    EXPECT_EQ(Kinds(), "R");
}

TEST_F(SdlWindowTest, EachSourceReachesTheOnePressAndEscapeOrCloseQuits) {
    // The cases share the window and its press, so a case that pressed without letting go would
    // swallow the P of the next.
    struct Case {
        const char* what;
        std::function<void()> events;
        std::string kinds;
    } cases[] = {
        {"mouse",
         [] {
             Mouse(true, 10, 20);
             Mouse(false, 10, 20);
         },
         "PR"},
        {"space, with key repeats",
         [] {
             Key(true, SDLK_SPACE);
             Key(true, SDLK_SPACE, true);
             Key(false, SDLK_SPACE);
         },
         "PR"},
        {"two fingers",
         [] {
             // The second finger lands before the first lifts, so the touches overlap and must
             // give one press and one release between them.
             Finger(true, 0.1f, 0.1f, 1);
             Finger(true, 0.9f, 0.9f, 2);
             Finger(false, 0.1f, 0.1f, 1);
             Finger(false, 0.9f, 0.9f, 2);
         },
         "PR"},
        {"right button and other keys",
         [] {
             // Built by hand because Mouse sends the left button only.
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_RIGHT;
             SDL_PushEvent(&e);
             Key(true, SDLK_a);
         },
         ""},
        {"escape", [] { Key(true, SDLK_ESCAPE); }, "Q"},
        {"close",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         },
         "Q"},
        {"focus lost while held lets go",
         [] {
             // Two sources hold the press, yet losing focus gives one R, after the L. The late
             // button and key releases add nothing, since nothing is held by then.
             Mouse(true, 5, 5);
             Key(true, SDLK_SPACE);
             Window(SDL_WINDOWEVENT_FOCUS_LOST);
             Window(SDL_WINDOWEVENT_FOCUS_GAINED);
             Mouse(false, 5, 5);
             Key(false, SDLK_SPACE);
         },
         "PLRG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.events();
        EXPECT_EQ(Kinds(), c.kinds);
    }
}

TEST_F(SdlWindowTest, MousePositionsAreInDrawablePixels) {
    // On a drawable of 400 by 800 pixels, twice the window's size, this point would have to arrive
    // as 100, 600.
    Mouse(true, 50, 300);
    std::vector<WindowEvent> ev;
    ASSERT_EQ(Kinds(&ev), "P");
    EXPECT_FLOAT_EQ(ev[0].x, 50.0f * window_->drawableWidth() / 200);
    EXPECT_FLOAT_EQ(ev[0].y, 300.0f * window_->drawableHeight() / 400);
    Mouse(false, 50, 300);
    EXPECT_EQ(Kinds(), "R");
}

}  // namespace
}  // namespace rf::test
