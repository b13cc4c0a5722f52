#include "app/App.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/AudioSetup.h"
#include "app/Backends.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/Script.h"
#include "app/TraceHash.h"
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
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "state/Ghosts.h"
#include "state/GlobalDataCenter.h"

namespace fs = std::filesystem;

namespace rf::app {

namespace {

// Hands script events to the game when the frame's game time reaches them.
class ScriptPlayer : public InputSource {
public:
    // recorder, when the run is recorded, hears of the script's clicks.
    ScriptPlayer(std::vector<ScriptEvent> events, double frameSeconds, Recorder* recorder)
        : events_(std::move(events)), frameSeconds_(frameSeconds), recorder_(recorder) {}

    // The frame's game time is counted in double from the frame number, so long runs do not
    // drift.
    void Poll(Scene& scene) override {
        Services& run = scene.services();
        double now = static_cast<double>(scene.frameCount()) * frameSeconds_;
        while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
            const ScriptEvent& e = events_[next_++];
            switch (e.kind) {
                case ScriptEvent::Press:
                    Input::Touch(run, true);
                    break;
                case ScriptEvent::Release:
                    Input::Touch(run, false);
                    break;
                case ScriptEvent::Click:
                    if (recorder_) recorder_->NextClickFromScript();
                    // Not shown, or it does not take presses now.
                    if (!Input::Click(run, e.control))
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
    Recorder* recorder_;
    size_t next_ = 0;
};

// Delivers a finished fetch of the remote settings, first in the input phase.
class RemoteSettingsPoll : public InputSource {
public:
    void Poll(Scene& scene) override { RemoteSettings::Poll(scene.services(), scene.frameCount()); }
};

// What is wrong with the options before anything is set up ("" when nothing is): an autoplay
// without a bot, a script or a replay that cannot be read (else its events go to script, the
// replay to replay), a content folder that is not there.
std::string CheckOptions(const Options& o, bool haveBot, std::vector<ScriptEvent>& script,
                         std::optional<Replay>& replay) {
    if (o.autoplay && !haveBot) return "--autoplay: autoplay not available in this build";
    if (!o.replayFile.empty()) {
        std::string bytes, why;
        try {
            bytes = Resources::ReadFile(o.replayFile, kMaxReplayBytes);
        } catch (const Resources::FileError& e) {
            return std::string("--replay: ") + e.what();
        }
        replay.emplace();
        if (!DecodeReplay(bytes, *replay, &why)) return "--replay: " + o.replayFile + ": " + why;
    }
    if (!o.scriptFile.empty()) {
        try {
            script = LoadScript(o.scriptFile);
        } catch (const ScriptError& e) {
            return e.what();
        }
    }
    std::error_code ec;
    if (!o.contentDir.empty() && !fs::is_directory(o.contentDir, ec))
        return "--content: no folder " + o.contentDir;
    return "";
}

// The files of the data folder besides the store's: the quality level the platform keeps and
// the last answer of the settings server.
constexpr const char* kQualityFile = "quality.txt";
constexpr const char* kRemoteCacheFile = "remote_settings.json";

std::string DataFile(const std::string& dataDir, const char* name) {
    return (fs::path(dataDir) / name).string();
}

// Why the run's outputs cannot be written where the options say, or "": a screenshot or a
// mix goes only to a regular file or a new one (a pipe would hang the run, a device take
// nothing), and no output may replace the saved progress, another file the game keeps, or
// the input script.
std::string CheckOutputs(const Options& o, const std::string& dataDir) {
    std::vector<std::pair<std::string, std::string>> kept;  // path, what it is
    for (const std::string& f : PrefStoreFiles(dataDir)) kept.emplace_back(f, "the saved progress");
    kept.emplace_back(DataFile(dataDir, kQualityFile), "the quality level the game keeps");
    kept.emplace_back(DataFile(dataDir, kRemoteCacheFile), "the remote settings the game keeps");
    kept.emplace_back(DataFile(dataDir, Ghosts::kFileName), "the ghosts the game keeps");
    if (!o.scriptFile.empty()) kept.emplace_back(o.scriptFile, "the input script");
    if (!o.replayFile.empty()) kept.emplace_back(o.replayFile, "the replay played");
    std::vector<std::pair<std::string, std::string>> outputs;  // flag, path
    if (!o.traceFile.empty()) outputs.emplace_back("--trace", o.traceFile);
    if (!o.recordFile.empty()) outputs.emplace_back("--record", o.recordFile);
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

// The run's seed: --seed, else one read from a clock-seeded source and told to the user, so
// that the run can be repeated with --seed.
int ChooseSeed(const Options& o) {
    if (o.seed) return *o.seed;
    RandomSource clock;
    clock.SeedFromClock();
    int seed = clock.seed();
    Log::Notice("random seed " + std::to_string(seed));
    return seed;
}

// A replayed run plays the replay's frames at its frame rate, from its seed, screen and level.
Options ReplayedOptions(Options o, const Replay& r) {
    o.fps = r.fps;
    o.frames = r.frames;
    o.seed = static_cast<int>(r.seed);
    o.screenWidth = r.screenWidth;
    o.screenHeight = r.screenHeight;
    o.startLevel = r.startLevel ? std::optional<int>(r.startLevel) : std::nullopt;
    o.remoteSettingsUrl.clear();
    return o;
}

}  // namespace

// What a run holds between Init and Shutdown, in the order it is set up; torn down in reverse.
// Init sets it up in the steps below, in their order; a step that fails says what is wrong.
struct App::Run {
    // The data folder is this copy's until the run is over (made first, dropped last).
    std::unique_ptr<FolderLock> folder;
    // The run's own services (preferences, folders, input handlers, assets, ...), handed to
    // its scene and to the game's data centre.
    Services services;
    std::string contentDir, dataDir;
    int logSub = 0;

    FileOut traceFile;
    std::optional<TraceWriter> trace;
    // A recorded run's recorder; a replayed run's replay, its player (one of inputs) and the
    // hash of its trace, also as it was at the end of the last frame.
    std::unique_ptr<Recorder> recorder;
    std::optional<Replay> replay;
    ReplayPlayer* player = nullptr;
    TraceHash replayHash, replayHashAtFrameEnd;
    std::string diverged;  // where the replayed run left the recording
    AudioSetup audio;      // before the scene, whose audio server may write into its file
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<InputSource>> inputs;
    ScriptPlayer* script = nullptr;
    bool failed = false;
    std::optional<int> stopCode;  // asked for by the bot: the run ends after the frame

    ~Run() {
        CloseGame();
        if (trace) trace->Uninstall();
        if (logSub) Log::Unsubscribe(logSub);
    }

    // The folders the options name, else the build's content and the per-user data folder.
    void ChooseFolders(const Options& o) {
        std::string builtIn = BuiltInContentDir();
        contentDir = !o.contentDir.empty() ? o.contentDir
                     : !builtIn.empty()    ? builtIn
                                           : Resources::DefaultContentDir();
        dataDir = o.dataDir.empty() ? Resources::DefaultDataDir() : o.dataDir;
        AddPackageOpeners();
        Resources::SetContentDir(services, contentDir);
        Resources::SetDataDir(services, dataDir);
        // A headless run that writes no sound has servers that never read the content's
        // generated samples and pixels (they keep the clock and hash the draw list): those are
        // made only if something asks for them. A window run makes them all at load, not at
        // their first use.
        Assets::SetOnDemand(services, o.headless && o.audioOut.empty());
    }

    // Before anything in the data folder is read, the folder becomes this copy's: a second copy
    // would read values the first is about to change, and write over them. The outputs may
    // not be files the game keeps. A replayed run and one with --no-save keep their store in
    // memory and read nothing of the folder: they leave the folder alone.
    std::string ClaimDataFolder(const Options& o) {
        if (std::string bad = CheckOutputs(o, dataDir); !bad.empty()) return bad;
        if (replay || o.noSave) return "";
        std::string why;
        return OwnDataFolder(dataDir, folder, &why) ? "" : why;
    }

    // A recorded or replayed run names its content by hash; a replay of other content is
    // refused.
    std::string CheckContent(const Options& o, uint64_t& content) {
        if (!o.record && !replay) return "";
        std::string why;
        content = ContentHash(contentDir, &why);
        if (!why.empty()) return (replay ? "--replay: " : "--record: ") + why;
        if (replay && replay->content != content)
            return "--replay: " + o.replayFile + ": recorded with other content (content " +
                   ContentHashText(replay->content) + "; " + contentDir + " is " +
                   ContentHashText(content) + ")";
        return "";
    }

    // The trace file, the log lines for the terminal (err) and the sound output. A recorded or
    // replayed run's trace is hashed whether or not it is written.
    std::string OpenOutputs(const Options& o, TextOut& err) {
        if (o.record) recorder = std::make_unique<Recorder>(services, o.fps);
        TraceHash* hash = recorder ? &recorder->hash() : replay ? &replayHash : nullptr;
        if (!o.traceFile.empty()) {
            if (!traceFile.Open(o.traceFile))
                return "--trace: cannot write " + o.traceFile + " (" + std::strerror(errno) + ")";
        }
        if (!o.traceFile.empty() || hash) {
            trace.emplace(o.traceFile.empty() ? nullptr : &traceFile, hash);
            trace->Install();
        }
        // The developer warnings ("SN= ", "ADD RAND") come many times a second: the terminal
        // shows errors and notices, and the rest only when asked; the trace has every line.
        logSub =
            Log::Subscribe([&err, verbose = o.verbose](Log::Level level, const std::string& msg) {
                if (!verbose && level != Log::Level::Error && level != Log::Level::Notice) return;
                err << "[" << Log::LevelName(level) << "] " << PrintableLine(msg) << "\n";
            });
        std::string why;
        return audio.Open(o, !o.headless, &why) ? "" : why;
    }

    // The preference store in the data folder, the device (the headless screen, the quality
    // level the platform keeps, no browser) and the settings file; the game's data centre is
    // bound to the run. A replayed run has the replay's store, screen, quality level and date
    // instead; a run with --no-save an empty store in memory and the highest quality level.
    std::string SetUpServices(const Options& o) {
        if (replay) {
            Prefs::Install(services, ReplayPlayer::MakeStore(*replay));
        } else if (o.noSave) {
            Prefs::Install(services, recorder ? recorder->WrapStore(Prefs::CreateMemoryStore())
                                              : Prefs::CreateMemoryStore());
        } else {
            std::unique_ptr<PrefStore> store = OpenPrefStore(dataDir);
            Prefs::Install(services,
                           recorder ? recorder->WrapStore(std::move(store)) : std::move(store));
        }
        Device::Install(services, CreateHeadlessDevice());
        Device::SetScreenSize(services, o.screenWidth, o.screenHeight);
        if (replay)
            Quality::SetLevel(services, replay->quality);
        else if (!o.noSave)
            Device::UseQualityFile(services, DataFile(dataDir, kQualityFile));
        try {
            Config::Load(services, (fs::path(contentDir) / "config.json").string());
        } catch (const std::exception& e) {
            return e.what();
        }
        if (!o.remoteSettingsUrl.empty())
            Config::Set(services, Config::kRemoteSettingsUrl, o.remoteSettingsUrl);
        // The best runs' ghosts are for someone watching: a window's or a page's run keeps
        // them; a replay (which leaves the folder alone) and a headless run keep none.
        Ghosts::Use(services,
                    replay || o.headless || o.noSave ? "" : DataFile(dataDir, Ghosts::kFileName));
        GlobalDataCenter::Open(services);
        if (replay)
            GlobalDataCenter::FixRunClock(services, GlobalDataCenter::Clock::from_time_t(
                                                        UnixSecondsOfLocalWall(replay->launch)));
        if (o.startLevel) GlobalDataCenter::Instance()->level(*o.startLevel);
        return "";
    }

    // The scene over the run's services, with its physics and sound, drawing from seed.
    void MakeScene(int seed) {
        scene = std::make_unique<Scene>(services);
        scene->random().SetSeed(seed);
        scene->SetPhysics(CreateBulletPhysics());
        scene->SetAudio(audio.TakeServer());
        if (trace) trace->SetScene(scene.get());
    }

    // The first input sources: the remote settings' delivery, then the script's events. A
    // replayed run has the replay's remote settings and its player, which delivers both.
    void StartInputs(const Options& o, std::vector<ScriptEvent> events) {
        if (replay) {
            RemoteSettings::SetValues(services, replay->remote);
            auto p = std::make_unique<ReplayPlayer>(*replay);
            player = p.get();
            AddInput(std::move(p));
            return;
        }
        // Fetched in the background; a headless run waits for the answer here, so its
        // completion comes in the first frame whatever the network's speed.
        RemoteSettings::Start(services, CreateHttpClient(),
                              {Config::Get(services, Config::kRemoteSettingsUrl),
                               o.noSave ? "" : DataFile(dataDir, kRemoteCacheFile), o.remoteLimits},
                              scene->frameCount());
        if (o.headless) RemoteSettings::WaitForFetch(services);
        if (recorder) recorder->RemoteStarted();
        AddInput(std::make_unique<RemoteSettingsPoll>());
        auto s = std::make_unique<ScriptPlayer>(std::move(events), 1.0 / o.fps, recorder.get());
        script = s.get();
        AddInput(std::move(s));
    }

    // The content's scene; a content folder without one is a mistake, not an empty game.
    std::string LoadContent() {
        try {
            Content::LoadScene(*scene, (fs::path(contentDir) / "scene.json").string());
        } catch (const std::exception& e) {
            CloseScene();
            return e.what();
        }
        return "";
    }

    // The autoplay player for its task; false (the scene closed) when it cannot play.
    bool StartBot(BotFactory bot, const bot::PlayerTask& task) {
        auto stop = [this](int code) {
            if (!stopCode) stopCode = code;
        };
        std::unique_ptr<InputSource> player = bot(*scene, task, stop);
        if (!player) {
            CloseScene();
            return false;
        }
        AddInput(std::move(player));
        return true;
    }

    void AddInput(std::unique_ptr<InputSource> source) {
        scene->AddInputSource(source.get());
        inputs.push_back(std::move(source));
    }

    // Tears the scene down before the services go; what its objects trace on the way out
    // carries the last frame's stamp.
    void CloseScene() {
        if (!scene) return;
        if (trace) trace->SetScene(nullptr);
        for (auto& s : inputs) scene->RemoveInputSource(s.get());
        scene.reset();
    }

    // Plays one frame, the recorder and the replay's player around it. False when the
    // replayed run has left the recording.
    bool PlayFrame(float dt, float realDt) {
        long next = scene->frameCount() + 1;
        if (recorder) recorder->BeforeFrame(next);
        if (player) player->BeforeFrame(*scene, next);
        scene->Frame(dt, realDt);
        if (recorder) recorder->AfterFrame(next);
        if (player) {
            replayHashAtFrameEnd = replayHash;
            diverged = player->AfterFrame(next, replayHash);
            return diverged.empty();
        }
        return true;
    }

    // The replay's last word, once the run's frames are played: "" when it played as it was
    // recorded.
    std::string CheckReplay() {
        if (!player) return "";
        return !diverged.empty() ? diverged : player->Finish(replayHashAtFrameEnd);
    }

    // The scene, then the game's data centre, then the preference store, which commits its
    // last writes while the trace and the log still listen.
    void CloseGame() {
        CloseScene();
        GlobalDataCenter::Close(services);
        Prefs::Install(services, nullptr);
    }
};

App::App(TextOut& err, BotFactory bot) : err_(err), bot_(bot) {}

void App::Say(const std::string& msg) {
    err_ << "ringfall: " << PrintableLine(msg) << "\n";
}

int App::Fail(const std::string& msg, int code) {
    Say(msg);
    run_.reset();
    return code;
}

App::~App() {
    if (run_) Shutdown();
}

Scene* App::scene() const {
    return run_ ? run_->scene.get() : nullptr;
}

std::string App::recordedReplay() const {
    if (run_ && run_->recorder) return run_->recorder->Encode();
    return replay_;
}

void App::AddInputSource(std::unique_ptr<InputSource> source) {
    if (run_ && source) run_->AddInput(std::move(source));
}

int App::Init(const Options& given) {
    replay_.clear();
    std::vector<ScriptEvent> script;
    std::optional<Replay> replay;
    if (std::string why = CheckOptions(given, bot_ != nullptr, script, replay); !why.empty())
        return Fail(why, 2);
    options_ = replay ? ReplayedOptions(given, *replay) : given;
    if (!options_.recordFile.empty()) options_.record = true;
    const Options& o = options_;
    run_ = std::make_unique<Run>();
    Run& r = *run_;
    r.replay = std::move(replay);
    r.ChooseFolders(o);
    uint64_t content = 0;
    if (std::string why = r.CheckContent(o, content); !why.empty()) return Fail(why, 2);
    if (std::string why = r.ClaimDataFolder(o); !why.empty()) return Fail(why, 2);
    if (std::string why = r.OpenOutputs(o, err_); !why.empty()) return Fail(why, 2);
    int seed = ChooseSeed(o);
    Trace::Emit("run",
                {{"seed", seed}, {"fps", o.fps}, {"frames", o.frames ? Json(*o.frames) : Json()}});
    if (std::string why = r.SetUpServices(o); !why.empty()) return Fail(why, 2);
    if (r.recorder)
        r.recorder->Started(content, static_cast<uint32_t>(seed), o.startLevel.value_or(0));
    r.MakeScene(seed);
    r.StartInputs(o, std::move(script));
    if (std::string why = r.LoadContent(); !why.empty()) return Fail(why, 2);
    if (o.autoplay && !r.StartBot(bot_, bot::PlayerTask{o.levels, o.player, o.attempts}))
        return Fail("autoplay could not start (see the log above)", 1);
    return 0;
}

bool App::fixedSteps() const {
    return options_.record || !options_.replayFile.empty();
}

bool App::Tick(float dt, float realDt) {
    if (!run_ || run_->failed || run_->stopCode || !run_->diverged.empty()) return false;
    Scene& scene = *run_->scene;
    if (options_.frames && scene.frameCount() >= *options_.frames) return false;
    if (fixedSteps()) dt = realDt = stepSeconds();
    try {
        if (!run_->PlayFrame(dt, realDt)) return false;
    } catch (const std::exception& e) {
        std::string msg = "frame " + std::to_string(scene.frameCount()) + ": " + e.what();
        Log::Error(msg);
        Say(msg);
        run_->failed = true;
        return false;
    }
    return !run_->stopCode && !(options_.frames && scene.frameCount() >= *options_.frames);
}

// The replay of a recorded run, written to its file when it has one; false after saying why.
bool App::KeepReplay() {
    Run& r = *run_;
    if (!r.recorder) return true;
    replay_ = r.recorder->Encode();
    if (options_.recordFile.empty()) return true;
    std::string why;
    if (!WriteWholeFile(options_.recordFile, replay_, &why)) {
        Say("--record: " + why);
        return false;
    }
    Log::Notice("replay " + options_.recordFile + ": " + std::to_string(r.recorder->frames()) +
                " frames, " + std::to_string(replay_.size()) + " bytes");
    return true;
}

int App::Shutdown() {
    if (!run_) return exit_.value_or(0);
    Run& r = *run_;
    if (r.failed) {  // the frame's error is the run's last word
        KeepReplay();
        run_.reset();
        exit_ = 1;
        return 1;
    }
    if (r.script) r.script->WarnUndelivered();
    int code = r.stopCode.value_or(0);
    long frames = r.scene->frameCount();
    // Said once the trace is closed: a recorded run's trace is the trace of the same run
    // unrecorded.
    std::string diverged = r.CheckReplay();
    if (!diverged.empty()) code = 1;
    r.CloseGame();
    Trace::Emit("end", {{"frames", frames}, {"exit", code}});
    if (r.trace) r.trace->Uninstall();
    if (!options_.traceFile.empty()) {
        if (!r.traceFile.Close()) {
            Say("--trace: writing " + options_.traceFile + " failed");
            code = 1;
        }
    }
    if (!diverged.empty())
        Say("--replay: " + options_.replayFile + ": " + diverged);
    else if (r.player)
        Log::Notice("replay " + options_.replayFile + ": " + std::to_string(frames) +
                    " frames played as recorded");
    if (!KeepReplay()) code = 1;
    if (std::string why; !r.audio.Finish(&why)) {
        Say(why);
        code = 1;
    }
    run_.reset();
    exit_ = code;
    return code;
}

}  // namespace rf::app
