// The ringfall program's run as an object a loop drives: Init sets up the run's own services
// and the backends the options ask for and loads the scene, each Tick plays one frame,
// Shutdown tears everything down again. The headless loop (Run, in Runner.h), a window's loop
// and a browser's main-loop callback all drive the same Tick.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"
#include "platform/Input.h"

namespace rf {
class Scene;
}

namespace rf::app {

// Ends the run after the current frame with an exit status.
using StopRequest = std::function<void(int exitCode)>;
// Makes the autoplay player (--autoplay) for the loaded scene: an input source polled every
// frame, or nullptr (after logging why) when it cannot play. The program hands the bot's.
using BotFactory = std::unique_ptr<InputSource> (*)(Scene& scene, const bot::PlayerTask& task,
                                                    StopRequest stop);

class App {
public:
    // Messages for the user go to err, one line each. Without a bot, --autoplay is refused.
    explicit App(TextOut& err, BotFactory bot = nullptr);
    ~App();  // shuts down when Shutdown was not called
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Sets up and loads the scene. 0 when ready to tick; otherwise the exit status (2 for a
    // bad setup such as an unreadable file, 1 for a failure) after the message is written.
    int Init(const Options& options);
    // Plays one frame of dt seconds of game time and realDt of real time. False once the run
    // is over: the options' frame count is reached, the bot is done, a stop was asked for, or
    // a frame failed.
    bool Tick(float dt, float realDt);
    // Ends the run (the scene goes, the preferences are committed, the trace is finished) and
    // returns the exit status. Nothing of the run stays behind: its services go with it, the
    // game's singletons and data centre are reset, and the trace sink and the log listener it
    // added are removed. A failed Init leaves nothing either.
    int Shutdown();

    // Adds a source polled in the input phase of every frame, after those already added
    // (the remote settings' delivery, the script's, then the bot's, are added by Init).
    void AddInputSource(std::unique_ptr<InputSource> source);

    Scene* scene() const;
    // The options in force: those given to Init, a replay's own in place of what it fixes
    // (frame rate, frames, seed, screen, start level).
    const Options& options() const { return options_; }

    // Whether the run plays fixed frames of stepSeconds() whatever dt Tick is handed: a
    // recorded or replayed one, so that its replay plays the same frames.
    bool fixedSteps() const;
    float stepSeconds() const { return static_cast<float>(1.0 / options_.fps); }
    // A recorded run's replay (options.record): of the frames played so far while it runs,
    // of the whole run once it has ended; empty when the run is not recorded.
    std::string recordedReplay() const;

private:
    struct Run;
    bool KeepReplay();
    // Writes "ringfall: msg" as one short, printable line.
    void Say(const std::string& msg);
    // Says msg, drops what the run had set up and returns code (Init's exit status).
    int Fail(const std::string& msg, int code);

    TextOut& err_;
    BotFactory bot_;
    Options options_;
    std::unique_ptr<Run> run_;
    std::optional<int> exit_;
    std::string replay_;  // the replay of the run that ended
};

}  // namespace rf::app
