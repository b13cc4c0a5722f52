/*
 * Opens an SDL2 window with an OpenGL context and turns SDL's event queue into the game's window
 * events. Open tries one kind of context after another and keeps the first that works. From then
 * on Poll drains the queue, converts positions to drawable pixels and hands presses to presses_
 * along with the caller's event list. Gamepads enter and leave through Poll as well, and the pads
 * it has open are the ones Play rumbles and the destructor closes.
 */
#include "drivers/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstring>

namespace rf {

namespace {
// The header keeps SDL's handles as void pointers; these two give them their types back.
SDL_Window* Win(void* p) {
    return static_cast<SDL_Window*>(p);
}
SDL_GameController* Controller(void* p) {
    return static_cast<SDL_GameController*>(p);
}
// The crash's rumble: both motors, the low (heavy) one at three quarters, for 0.4 s.
constexpr Uint16 kCrashLow = 0xC000, kCrashHigh = 0xFFFF;
constexpr Uint32 kCrashMs = 400;
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& o, std::string* why) {
    // Gives nullptr, so each failure is a single return; a caller that wants no reason may pass a
    // null why.
    auto fail = [&](std::string msg) {
        if (why) *why = std::move(msg);
        return nullptr;
    };
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Poll drops mouse events made from touches but takes all finger events, so a click that also
    // arrived as a finger would press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL holds the screensaver off unless told otherwise, and reads this hint as video starts, so
    // it has to be set before that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // No X display, no Wayland socket to find and no driver named: nothing to try (and the
    // libraries would only print their own complaints).
    auto unset = [](const char* name) {
        const char* v = SDL_getenv(name);
        return !v || !*v;
    };
    // XDG_RUNTIME_DIR counts because a Wayland client without WAYLAND_DISPLAY looks there for the
    // default socket. A variable that is set but empty counts as unset.
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY") &&
        unset("XDG_RUNTIME_DIR"))
        return fail("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display to open a window on (") + SDL_GetError() + ")");
    // Without a display SDL falls back to drawing off screen, where no one would see the game:
    // that driver only when it is asked for by name (tests and screenshots use it).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    }

    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // This kind of fullscreen takes the desktop's resolution instead of switching the display's
    // mode, so the width and height asked for do not apply to it.
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // OpenGL 3.3 core first; OpenGL ES 3.0 where the driver offers only that.
    struct Want {
        int profile, major, minor;
        bool es;
    } wants[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                 {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    // Holds the latest failure only: when both attempts fail, the message carries the reason of
    // the OpenGL ES one.
    std::string lastError;
    for (const Want& want : wants) {
        // Back to SDL's defaults, so that nothing set for a failed attempt carries over. The
        // attributes must be in place before the window is created, since they also choose its
        // pixel format; that is why each attempt makes a window of its own.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, want.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, want.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, want.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!win) {
            lastError = SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            lastError = SDL_GetError();
            SDL_DestroyWindow(win);
            continue;
        }
        w->window_ = win;
        w->context_ = ctx;
        w->es_ = want.es;
        break;
    }
    if (!w->window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("cannot open an OpenGL 3.3 or OpenGL ES 3.0 window (" + lastError + ")");
    }
    // The swap interval set further down applies to the current context.
    SDL_GL_MakeCurrent(Win(w->window_), w->context_);
    if (o.maxSide > 0) {
        // In window coordinates, which a high-DPI screen has fewer of than pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(Win(w->window_), &ww, &wh);
        int dw = w->drawableWidth();
        // With maxSide 2000 and a window 540 wide that draws 1080 pixels, the limit is 2000 * 540
        // / 1080 = 1000 window units. The product is taken in 64 bits so that a large maxSide
        // cannot overflow, and the width's ratio serves both sides. Where the two widths are
        // equal, or the window's is 0, maxSide is used as it is.
        int side = dw > ww && ww > 0 ? static_cast<int>(static_cast<int64_t>(o.maxSide) * ww / dw)
                                     : o.maxSide;
        SDL_SetWindowMaximumSize(Win(w->window_), side, side);
    }
    // Gamepads are a bonus: without SDL's game controllers the window works without them.
    // Those already plugged in arrive as added devices at the first Poll.
    w->padsOn_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Adaptive vsync where the driver has it, else plain vsync.
    w->vsync_ = o.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // The interval a new context starts with is up to the driver, so having no vsync must be asked
    // for too.
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

// Pads are closed before the subsystem they belong to, and the context goes before its window. The
// handles are still null when Open found no usable context, hence the checks.
SdlWindow::~SdlWindow() {
    for (Pad& p : pads_) SDL_GameControllerClose(Controller(p.device));
    if (padsOn_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Win(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Asked of SDL on each call, so a resize or a move to a screen of another density shows without
// any size being tracked here.
int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return h;
}

std::string SdlWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is running, and a std::string must not be built from
    // null.
    return d ? d : "";
}

// Looks up the display the window is on at the moment, so the answer can change as it is moved. A
// failed lookup gives 0, the value SDL itself uses for an unknown rate.
int SdlWindow::refreshRate() const {
    SDL_DisplayMode m;
    int i = SDL_GetWindowDisplayIndex(Win(window_));
    if (i < 0 || SDL_GetCurrentDisplayMode(i, &m) != 0) return 0;
    return m.refresh_rate;
}

std::string SdlWindow::Describe() const {
    return "window " + std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) +
           " on " + driver() + (vsync_ ? " with vsync" : " without vsync");
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(Win(window_));
}

void SdlWindow::Wait(int ms) {
    // With a null event SDL leaves what it finds in the queue, so the event that ends the wait is
    // still there for the next Poll.
    SDL_WaitEventTimeout(nullptr, ms);
}

// SDL stops the motors by itself after kCrashMs, so no call has to end the rumble. A pad that
// cannot rumble only returns an error, which is ignored.
void SdlWindow::Play(Haptics::Pulse pulse) {
    if (pulse != Haptics::Pulse::Crash) return;
    for (Pad& p : pads_)
        SDL_GameControllerRumble(Controller(p.device), kCrashLow, kCrashHigh, kCrashMs);
}

// A device index holds only until the set of devices changes, so the pad is kept under its
// instance id, which later button, trigger and removal events carry.
void SdlWindow::OpenPad(int deviceIndex) {
    // Joysticks that SDL has no gamepad mapping for are passed over.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (const Pad& p : pads_)
        if (p.id == id) {  // already open (SDL counts each open)
            SDL_GameControllerClose(c);
            return;
        }
    pads_.push_back({id, c});
}

// presses_ hears of the removal before the search, so even for a pad that is not in pads_. OpenPad
// keeps the ids unique, so the first match is the only one, and returning right after the erase
// means the shifted indices are not used.
void SdlWindow::ClosePad(int instanceId, std::vector<WindowEvent>& out) {
    presses_.PadGone(instanceId, out);
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].id == instanceId) {
            SDL_GameControllerClose(Controller(pads_[i].device));
            pads_.erase(pads_.begin() + static_cast<long>(i));
            return;
        }
}

// Adds to out without clearing it.
void SdlWindow::Poll(std::vector<WindowEvent>& out) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Win(window_), &ww, &wh);
    // Mouse positions come in window coordinates: with 1080 pixels drawn across a window 540 wide,
    // sx is 2 and a click at 100 lands on pixel 200. A window without a size gets a scale of 1
    // instead of a division by zero.
    float sx = ww > 0 ? static_cast<float>(drawableWidth()) / ww : 1;
    float sy = wh > 0 ? static_cast<float>(drawableHeight()) / wh : 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({WindowEvent::Quit});
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE)
                    out.push_back({WindowEvent::Quit});
                else if (e.key.keysym.sym == SDLK_SPACE)
                    presses_.SpaceDown(e.key.repeat != 0, out);
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_SPACE) presses_.SpaceUp(out);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL marks the mouse events it makes up from touches; the touch presses.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // SDL counts buttons from 1, so left, middle and right (1, 2, 3) become 0, 1 and
                // 2.
                int button =
                    e.button.button - SDL_BUTTON_LEFT;  // 0 the left, as PressTracker has it
                float x = static_cast<float>(e.button.x) * sx;
                float y = static_cast<float>(e.button.y) * sy;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    presses_.MouseDown(button, x, y, e.button.timestamp, out);
                else
                    presses_.MouseUp(button, x, y, out);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window, so they are multiplied by the
                // drawable's size directly, without sx: 0.25 of 1080 is pixel 270.
                float x = e.tfinger.x * static_cast<float>(drawableWidth());
                float y = e.tfinger.y * static_cast<float>(drawableHeight());
                if (e.type == SDL_FINGERDOWN)
                    presses_.FingerDown(e.tfinger.fingerId, x, y, e.tfinger.timestamp, out);
                else
                    presses_.FingerUp(e.tfinger.fingerId, x, y, e.tfinger.timestamp, out);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                OpenPad(e.cdevice.which);  // a device index
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which, out);  // an instance id
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
                    presses_.PadButton(e.cbutton.which, e.type == SDL_CONTROLLERBUTTONDOWN, out);
                break;
            // Each movement goes on as a fraction, 8192 becoming about 0.25; no threshold is
            // applied here.
            case SDL_CONTROLLERAXISMOTION:
                // A trigger runs from 0 (out) to 32767 (all the way in).
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    presses_.PadTrigger(e.caxis.which, static_cast<float>(e.caxis.value) / 32767,
                                        out);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Goes in ahead of the releases below, so whoever reads the list in order
                    // learns of the loss first.
                    out.push_back({WindowEvent::FocusLost});
                    // Whatever was held is let go: the release may never come to this window.
                    presses_.ReleaseAll(out);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.push_back({WindowEvent::FocusGained});
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace rf
