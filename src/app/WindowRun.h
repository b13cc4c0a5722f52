// The game in a window, whichever window it is (the desktop's SDL window, the page's canvas):
// the set-up the desktop's loop and the browser's share, and the frame they both play. A loop
// opens its window and Starts the run on it; then, at its own pace (the desktop blocks on the
// display, the browser is called back on animation frames), it Polls, plays a Frame and Shows
// it, until Frame returns false; then it Finishes the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Flags.h"
#include "core/TextOut.h"
#include "drivers/gl/DynamicResolution.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/Window.h"

namespace rf {
class Scene;
namespace gl {
class GlRenderer;
}
}  // namespace rf

namespace rf::app {

// What differs between the platforms besides the window.
struct WindowServices {
    std::vector<std::string> fontFiles;     // TrueType files: bold, then regular
    std::unique_ptr<DeviceBackend> device;  // its names, and opening web addresses
    Haptics::Backend haptics;               // the device's vibrator; nullptr: none
};

class WindowRun {
public:
    // The window outlives the run; messages for the user go to err.
    WindowRun(Window& window, TextOut& err, BotFactory bot);
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Opens the GL renderer on the window's context, starts the application with the screen
    // sized to the window's drawing (so the camera and the screens fit it from the first
    // frame), installs the device's services and the quality level the options ask for, and
    // feeds the window's presses into the game. 0 when ready; otherwise the exit status
    // after the message is written.
    int Start(const Options& options, WindowServices services);

    // Takes the window's events: the presses go to the game in the next frame's input phase
    // (after the script and the bot); the close button and the focus set closed and focused.
    void Poll();
    // Hands the presses polled to the game now, outside a frame (while the desktop's window
    // has no focus and its clock stands still).
    void DeliverPresses();
    bool closed() const { return closed_; }
    bool focused() const { return focused_; }

    // Plays one frame of dt seconds of game time and realDt of real time, the drawing, the
    // layout and the presses fitted to the window's drawing first; realDt (the interval since
    // the last frame) also sets the 3D part's resolution (DynamicResolution), except in runs
    // that take screenshots, which show each quality level's own drawing. A recorded or
    // replayed run (App::fixedSteps) plays instead the fixed steps that dt makes due, as many
    // as fit in the time it has been handed so far (none, one or a few, at most kMaxSteps),
    // and draws the last frame again when none is due: its game goes at the clock's pace
    // whatever the display's rate, in the steps its replay holds. False once the run is over
    // or the window was closed.
    bool Frame(float dt, float realDt);
    // Most fixed steps one frame plays: a tenth of a second at 60 steps a second. Time beyond
    // is dropped (a stall slows the game rather than jumping it ahead).
    static constexpr int kMaxSteps = 6;
    // Writes the screenshots due by the game time and shows the frame.
    void Show();

    // Ends the run and returns the exit status (1 when a screenshot could not be written).
    int Finish();

    // The replay of the frames played so far (App::recordedReplay); empty when not recorded.
    std::string recordedReplay() const { return app_.recordedReplay(); }
    bool replaying() const { return replaying_; }

    // The run's scene and the renderer drawing it, once Start succeeded.
    Scene& scene() const;
    gl::GlRenderer& renderer() const { return *renderer_; }

private:
    class Presses;
    // The game's drawing for the window: its drawable size, or less beyond the renderer's
    // limit (the renderer then scales the picture over the window). Said once a run.
    struct Drawing {
        int width = 0, height = 0;
        float scale = 1;  // game pixels per window pixel
        bool said = false;
        void Fit(const Window& window, int maxSide, bool say);
    };
    void Fit();
    void TakeScreenshots();

    Window& window_;
    TextOut& err_;
    App app_;
    Options options_;
    gl::GlRenderer* renderer_ = nullptr;  // the scene's
    Presses* presses_ = nullptr;          // the application's input source; none in a replay
    std::vector<WindowEvent> events_;
    Drawing drawing_;
    gl::DynamicResolution resolution_;
    float lowestScale_ = 1;
    bool closed_ = false, focused_ = true;
    bool replaying_ = false;  // the replay sets the screen size
    double owed_ = 0;         // time handed over and not yet played in fixed steps, seconds
    size_t nextShot_ = 0;
    bool shotFailed_ = false;
};

}  // namespace rf::app
