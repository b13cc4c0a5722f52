#include "app/Runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/Autoplay.h"
#include "app/Script.h"
#include "app/TraceWriter.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Excerpt.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;

namespace rf::app {

namespace {
std::optional<int> g_stopCode;
}  // namespace

AutoplayStart& AutoplayHook() {
    static AutoplayStart hook = nullptr;
    return hook;
}

void StopRun(int exitCode) {
    if (!g_stopCode) g_stopCode = exitCode;
}

namespace {

// Puts the process-wide services back as they were when the run began.
struct ServicesGuard {
    std::string contentDir = Resources::ContentDir();
    std::string dataDir = Resources::DataDir();
    int logSub = 0;
    ~ServicesGuard() {
        Input::SetTouchHandler(nullptr);
        Input::SetClickHandler(nullptr);
        Prefs::Install(nullptr);
        if (logSub) Log::Unsubscribe(logSub);
        Resources::SetContentDir(contentDir);
        Resources::SetDataDir(dataDir);
        g_stopCode.reset();
    }
};

// Hands script events to the game when the frame's game time reaches them.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

    // now: the frame's game time in seconds, counted in double so long runs do not drift.
    void Deliver(double now) {
        while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
            const ScriptEvent& e = events_[next_++];
            switch (e.kind) {
                case ScriptEvent::Press: Input::Touch(true); break;
                case ScriptEvent::Release: Input::Touch(false); break;
                case ScriptEvent::Click:
                    if (!Input::Click(e.control))
                        Log::Notice("script line " + std::to_string(e.line) + ": no control " + Excerpt(e.control) +
                                    " took the click");
                    break;
            }
        }
    }

    void WarnUndelivered() const {
        if (next_ >= events_.size()) return;
        Log::Notice("script: " + std::to_string(events_.size() - next_) +
                     " event(s) from line " + std::to_string(events_[next_].line) +
                     " on come after the end of the run and were not delivered");
    }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace

int Run(const Options& o, std::ostream& err) {
    // One line each, whatever the message quotes from files or flags.
    auto fail = [&](const std::string& msg, int code) {
        err << "ringfall: " << PrintableLine(msg) << "\n";
        return code;
    };
    if (!o.headless) return fail("this build has no window; run with --headless (see --help)", 2);
    AutoplayStart autoplay = nullptr;
    if (o.autoplay && !(autoplay = AutoplayHook()))
        return fail("--autoplay: autoplay not available in this build", 2);

    std::vector<ScriptEvent> script;
    if (!o.scriptFile.empty()) {
        try {
            script = LoadScript(o.scriptFile);
        } catch (const ScriptError& e) {
            return fail(e.what(), 2);
        }
    }
    std::error_code ec;
    if (!o.contentDir.empty() && !fs::is_directory(o.contentDir, ec))
        return fail("--content: no folder " + o.contentDir, 2);

    ServicesGuard guard;
    g_stopCode.reset();
    if (!o.contentDir.empty()) Resources::SetContentDir(o.contentDir);
    if (!o.dataDir.empty()) Resources::SetDataDir(o.dataDir);

    std::ofstream traceFile;
    std::optional<TraceWriter> trace;
    if (!o.traceFile.empty()) {
        traceFile.open(o.traceFile, std::ios::binary | std::ios::trunc);
        if (!traceFile) return fail("--trace: cannot write " + o.traceFile + " (" + std::strerror(errno) + ")", 2);
        trace.emplace(traceFile);
        trace->Install();
    }
    // The developer warnings ("SN= ", "ADD RAND") come many times a second: the terminal
    // shows errors and notices, and the rest only when asked; the trace has every line.
    guard.logSub = Log::Subscribe([&err, verbose = o.verbose](Log::Level level, const std::string& msg) {
        if (!verbose && level != Log::Level::Error && level != Log::Level::Notice) return;
        err << "[" << Log::LevelName(level) << "] " << PrintableLine(msg) << "\n";
    });

    int seed = 0;
    if (o.seed) {
        seed = *o.seed;
    } else {
        // Re-seed with a value read from the clock-seeded state, so the run can be repeated
        // with --seed.
        Random::SeedFromClock();
        seed = Random::seed();
        Log::Notice("random seed " + std::to_string(seed));
    }
    Random::SetSeed(seed);
    Trace::Emit("run", {{"seed", seed}, {"fps", o.fps}, {"frames", o.frames ? Json(*o.frames) : Json()}});

    Prefs::Install(Prefs::CreateSqliteStore((fs::path(Resources::DataDir()) / "prefs.db").string()));

    auto scene = std::make_unique<Scene>();
    scene->SetPhysics(CreateBulletPhysics());
    scene->SetAudio(CreateHeadlessAudio());
    if (trace) trace->SetScene(scene.get());
    // Tears the scene down before the services go; what its objects trace on the way out
    // carries the last frame's stamp.
    auto closeScene = [&] {
        if (trace) trace->SetScene(nullptr);
        scene.reset();
    };

    ScriptPlayer player(std::move(script));
    const double frameSeconds = 1.0 / o.fps;
    scene->inputHook = [&] { player.Deliver(static_cast<double>(scene->frameCount()) * frameSeconds); };

    // A content folder without its scene is a mistake, not an empty game.
    std::string scenePath = (fs::path(Resources::ContentDir()) / "scene.json").string();
    try {
        Content::LoadScene(*scene, scenePath);
    } catch (const std::exception& e) {
        closeScene();
        return fail(e.what(), 2);
    }
    if (autoplay && !autoplay(*scene, o.levels)) {
        closeScene();
        return fail("autoplay could not start (see the log above)", 1);
    }

    const float dt = static_cast<float>(frameSeconds);
    try {
        while (!g_stopCode && (!o.frames || scene->frameCount() < *o.frames)) scene->Frame(dt, dt);
    } catch (const std::exception& e) {
        std::string msg = "frame " + std::to_string(scene->frameCount()) + ": " + e.what();
        Log::Error(msg);
        closeScene();
        return fail(msg, 1);
    }
    player.WarnUndelivered();
    int code = g_stopCode.value_or(0);
    long frames = scene->frameCount();
    closeScene();
    Prefs::Install(nullptr);  // commits the last writes while the trace and log still listen
    Trace::Emit("end", {{"frames", frames}, {"exit", code}});

    if (trace) {
        trace->Uninstall();
        traceFile.close();
        if (!traceFile) return fail("--trace: writing " + o.traceFile + " failed", 1);
    }
    return code;
}

}  // namespace rf::app
