#include "app/App.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/AudioSetup.h"
#include "app/Backends.h"
#include "app/Script.h"
#include "app/TraceWriter.h"
#include "core/Excerpt.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessDevice.h"
#include "platform/Asset.h"
#include "platform/Config.h"
#include "platform/Content.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/GlobalDataCenter.h"

namespace fs = std::filesystem;

namespace rf::app {

namespace {

// Hands script events to the game when the frame's game time reaches them.
class ScriptPlayer : public InputSource {
public:
    ScriptPlayer(std::vector<ScriptEvent> events, double frameSeconds)
        : events_(std::move(events)), frameSeconds_(frameSeconds) {}

    // The frame's game time is counted in double from the frame number, so long runs do not
    // drift.
    void Poll(Scene& scene) override {
        double now = static_cast<double>(scene.frameCount()) * frameSeconds_;
        while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
            const ScriptEvent& e = events_[next_++];
            switch (e.kind) {
                case ScriptEvent::Press:
                    Input::Touch(true);
                    break;
                case ScriptEvent::Release:
                    Input::Touch(false);
                    break;
                case ScriptEvent::Click:
                    // Not shown, or it does not take presses now.
                    if (!Input::Click(e.control))
                        Trace::Emit("click_ignored", {{"name", e.control}});
                    break;
            }
        }
    }

    void WarnUndelivered() const {
        if (next_ >= events_.size()) return;
        Log::Notice("script: " + std::to_string(events_.size() - next_) + " event(s) from line " +
                    std::to_string(events_[next_].line) +
                    " on come after the end of the run and were not delivered");
    }

private:
    std::vector<ScriptEvent> events_;
    double frameSeconds_;
    size_t next_ = 0;
};

// Delivers a finished fetch of the remote settings, first in the input phase.
class RemoteSettingsPoll : public InputSource {
public:
    void Poll(Scene&) override { RemoteSettings::Poll(); }
};

// The files of the data folder besides the store's: the quality level the platform keeps and
// the last answer of the settings server.
constexpr const char* kQualityFile = "quality.txt";
constexpr const char* kRemoteCacheFile = "remote_settings.json";

std::string DataFile(const char* name) {
    return (fs::path(Resources::DataDir()) / name).string();
}

// Why the run's outputs cannot be written where the options say, or "": a screenshot or a
// mix goes only to a regular file or a new one (a pipe would hang the run, a device take
// nothing), and no output may replace the saved progress, another file the game keeps, or
// the input script.
std::string CheckOutputs(const Options& o) {
    std::vector<std::pair<std::string, std::string>> kept;  // path, what it is
    for (const std::string& f : PrefStoreFiles()) kept.emplace_back(f, "the saved progress");
    kept.emplace_back(DataFile(kQualityFile), "the quality level the game keeps");
    kept.emplace_back(DataFile(kRemoteCacheFile), "the remote settings the game keeps");
    if (!o.scriptFile.empty()) kept.emplace_back(o.scriptFile, "the input script");
    std::vector<std::pair<std::string, std::string>> outputs;  // flag, path
    if (!o.traceFile.empty()) outputs.emplace_back("--trace", o.traceFile);
    if (!o.audioOut.empty()) outputs.emplace_back("--audio-out", o.audioOut);
    for (const Screenshot& s : o.screenshots) outputs.emplace_back("--screenshot", s.file);
    for (const auto& [flag, path] : outputs) {
        for (const auto& [file, what] : kept)
            if (SameFile(path, file))
                return flag + ": " + path + " is " + what + " (" + file + "); name another file";
        if (flag == "--trace") continue;  // a trace may go to a pipe or a terminal
        if (std::string bad = CheckRegularOrAbsent(path); !bad.empty())
            return flag + ": " + path + ": " + bad;
    }
    return {};
}

}  // namespace

// What a run holds between Init and Shutdown, in the order it is set up; torn down in reverse.
struct App::Run {
    // The data folder is this copy's until the run is over (made first, dropped last).
    std::unique_ptr<FolderLock> folder;
    // The run's own services (preferences, folders, input handlers, assets); the ones current
    // before come back when the run ends.
    Services services;
    int logSub = 0;

    std::ofstream traceFile;
    std::optional<TraceWriter> trace;
    AudioSetup audio;  // before the scene, whose audio server may write into its file
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<InputSource>> inputs;
    ScriptPlayer* script = nullptr;
    bool failed = false;
    std::optional<int> stopCode;  // asked for by the bot: the run ends after the frame

    ~Run() {
        CloseScene();
        Prefs::Install(nullptr);  // commits while the log still listens
        if (trace) trace->Uninstall();
        if (logSub) Log::Unsubscribe(logSub);
    }

    // Tears the scene down before the services go; what its objects trace on the way out
    // carries the last frame's stamp.
    void CloseScene() {
        if (!scene) return;
        if (trace) trace->SetScene(nullptr);
        for (auto& s : inputs) scene->RemoveInputSource(s.get());
        scene.reset();
    }
};

App::App(std::ostream& err, BotFactory bot) : err_(err), bot_(bot) {}

void App::Say(const std::string& msg) {
    err_ << "ringfall: " << PrintableLine(msg) << "\n";
}

App::~App() {
    if (run_) Shutdown();
}

Scene* App::scene() const {
    return run_ ? run_->scene.get() : nullptr;
}

void App::AddInputSource(std::unique_ptr<InputSource> source) {
    if (!run_ || !source) return;
    run_->scene->AddInputSource(source.get());
    run_->inputs.push_back(std::move(source));
}

int App::Init(const Options& o) {
    options_ = o;
    // One line each, whatever the message quotes from files or flags.
    auto fail = [&](const std::string& msg, int code) {
        Say(msg);
        run_.reset();
        return code;
    };
    if (o.autoplay && !bot_) return fail("--autoplay: autoplay not available in this build", 2);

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

    // The folders in force go on in the run's services unless the options name others.
    std::string builtIn = BuiltInContentDir();
    std::string contentDir = !o.contentDir.empty() ? o.contentDir
                             : !builtIn.empty()    ? builtIn
                                                   : Resources::ContentDir();
    std::string dataDir = o.dataDir.empty() ? Resources::DataDir() : o.dataDir;
    run_ = std::make_unique<Run>();
    Run& r = *run_;
    r.services.MakeCurrent();
    AddPackageOpeners();
    Resources::SetContentDir(contentDir);
    Resources::SetDataDir(dataDir);
    if (std::string bad = CheckOutputs(o); !bad.empty()) return fail(bad, 2);
    // Before anything in the data folder is read: a second copy would read values the first
    // is about to change, and write over them.
    if (std::string why; !OwnDataFolder(r.folder, &why)) return fail(why, 2);
    // A headless run that writes no sound has servers that never read the content's generated
    // samples and pixels (they keep the clock and hash the draw list): those are made only if
    // something asks for them. A window run makes them all at load, not at their first use.
    Assets::SetOnDemand(o.headless && o.audioOut.empty());

    if (!o.traceFile.empty()) {
        r.traceFile.open(o.traceFile, std::ios::binary | std::ios::trunc);
        if (!r.traceFile)
            return fail("--trace: cannot write " + o.traceFile + " (" + std::strerror(errno) + ")",
                        2);
        r.trace.emplace(r.traceFile);
        r.trace->Install();
    }
    // The developer warnings ("SN= ", "ADD RAND") come many times a second: the terminal
    // shows errors and notices, and the rest only when asked; the trace has every line.
    r.logSub =
        Log::Subscribe([this, verbose = o.verbose](Log::Level level, const std::string& msg) {
            if (!verbose && level != Log::Level::Error && level != Log::Level::Notice) return;
            err_ << "[" << Log::LevelName(level) << "] " << PrintableLine(msg) << "\n";
        });
    if (std::string why; !r.audio.Open(o, !o.headless, &why)) return fail(why, 2);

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
    Trace::Emit("run",
                {{"seed", seed}, {"fps", o.fps}, {"frames", o.frames ? Json(*o.frames) : Json()}});

    Prefs::Install(OpenPrefStore());
    if (o.startLevel) GlobalDataCenter::Instance()->level(*o.startLevel);

    // Device services: the headless screen, the quality level the platform keeps, no browser.
    Device::Install(CreateHeadlessDevice());
    Device::SetScreenSize(o.screenWidth, o.screenHeight);
    Device::UseQualityFile(DataFile(kQualityFile));
    try {
        Config::Load((fs::path(Resources::ContentDir()) / "config.json").string());
    } catch (const std::exception& e) {
        return fail(e.what(), 2);
    }
    if (!o.remoteSettingsUrl.empty()) Config::Set(Config::kRemoteSettingsUrl, o.remoteSettingsUrl);

    r.scene = std::make_unique<Scene>();
    r.scene->SetPhysics(CreateBulletPhysics());
    r.scene->SetAudio(r.audio.TakeServer());
    if (r.trace) r.trace->SetScene(r.scene.get());

    // The remote settings: fetched in the background; a headless run waits for the answer
    // here, so its completion comes in the first frame whatever the network's speed.
    RemoteSettings::Start(CreateHttpClient(), {Config::Get(Config::kRemoteSettingsUrl),
                                               DataFile(kRemoteCacheFile), o.remoteLimits});
    if (o.headless) RemoteSettings::WaitForFetch();
    AddInputSource(std::make_unique<RemoteSettingsPoll>());

    auto player = std::make_unique<ScriptPlayer>(std::move(script), 1.0 / o.fps);
    r.script = player.get();
    AddInputSource(std::move(player));

    // A content folder without its scene is a mistake, not an empty game.
    std::string scenePath = (fs::path(Resources::ContentDir()) / "scene.json").string();
    try {
        Content::LoadScene(*r.scene, scenePath);
    } catch (const std::exception& e) {
        r.CloseScene();
        return fail(e.what(), 2);
    }
    if (o.autoplay) {
        auto stop = [&r](int code) {
            if (!r.stopCode) r.stopCode = code;
        };
        std::unique_ptr<InputSource> bot =
            bot_(*r.scene, bot::PlayerTask{o.levels, o.player, o.attempts}, stop);
        if (!bot) {
            r.CloseScene();
            return fail("autoplay could not start (see the log above)", 1);
        }
        AddInputSource(std::move(bot));
    }
    return 0;
}

bool App::Tick(float dt, float realDt) {
    if (!run_ || run_->failed || run_->stopCode) return false;
    Scene& scene = *run_->scene;
    if (options_.frames && scene.frameCount() >= *options_.frames) return false;
    try {
        scene.Frame(dt, realDt);
    } catch (const std::exception& e) {
        std::string msg = "frame " + std::to_string(scene.frameCount()) + ": " + e.what();
        Log::Error(msg);
        Say(msg);
        run_->failed = true;
        return false;
    }
    return !run_->stopCode && !(options_.frames && scene.frameCount() >= *options_.frames);
}

int App::Shutdown() {
    if (!run_) return exit_.value_or(0);
    Run& r = *run_;
    if (r.failed) {  // the frame's error is the run's last word
        run_.reset();
        exit_ = 1;
        return 1;
    }
    if (r.script) r.script->WarnUndelivered();
    int code = r.stopCode.value_or(0);
    long frames = r.scene->frameCount();
    r.CloseScene();
    Prefs::Install(nullptr);  // commits the last writes while the trace and log still listen
    Trace::Emit("end", {{"frames", frames}, {"exit", code}});
    if (r.trace) {
        r.trace->Uninstall();
        r.traceFile.close();
        if (!r.traceFile) {
            Say("--trace: writing " + options_.traceFile + " failed");
            code = 1;
        }
    }
    if (std::string why; !r.audio.Finish(&why)) {
        Say(why);
        code = 1;
    }
    run_.reset();
    exit_ = code;
    return code;
}

}  // namespace rf::app
