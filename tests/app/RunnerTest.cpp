/*
 * Checks the program's command line from the outside in: flags and input scripts turned into
 * values or one-line errors, the trace's text format, whole runs inside the test process, and
 * finally the built binary as a child process. In-process runs start from the options that the
 * fixture's Probe() fills in, load a scene folder that brings in the components defined here, and
 * are judged afterwards by the trace file and the text collected in a StringOut. The components
 * therefore speak through trace events, log lines and preferences instead of being called by the
 * tests. Runs in one process share the trace hook, the global data centre and the environment, so
 * several tests check or restore these after a run.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "app/Flags.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/TraceWriter.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/TextOut.h"
#include "core/Trace.h"
#include "drivers/sqlite/SqlitePrefStore.h"
#include "fixtures/Shell.h"
#include "fixtures/TraceFile.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"

using namespace rf;
using namespace rf::app;
namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(RINGFALL_TEST_DIR) + "/app/data";

// The scene of the runs below: ticks on a timer, draws from the shared random source,
// writes a preference, spawns short-lived copies of a template and reacts to input.
struct RunnerProbe : ComponentOf<RunnerProbe> {
    // One component plays two parts: "game" is the single driver with timer and input, and any
    // other value makes it a short-lived spark.
    std::string role = "game";
    // Template copied by Tick(); only the "game" role uses it.
    Ref<SceneObject> spawn;
    // Seconds, used both as the delay before the first tick and as the gap between ticks.
    float period = 0.25f;
    // Left out of Fields() because it is state of the run: it starts at 0 and counts the calls of
    // Tick().
    int ticks = 0;

    void Fields(FieldVisitor& v) override {
        Field(v, "role", role);
        Field(v, "spawn", spawn);
        Field(v, "period", period);
    }
    // Only the "game" role installs handlers. Without the early return each spawned spark would
    // install its own as well.
    void Awake() override {
        if (role != "game") return;
        // The handler keeps a bare this, so the probe has to live as long as input can be
        // delivered.
        Input::SetTouchHandler(services(), [this](bool pressed) {
            // The tick count in the event ties input to the timer: if a touch moved to the other
            // side of a tick, the trace would change.
            Trace::Emit("probe_touch", {{"pressed", pressed}, {"ticks", ticks}});
            if (pressed) Prefs::Get(services()).SetFloat("pressed_at", scene()->time());
        });
        // The return value says whether the control was known. The script test relies on it:
        // "restart" gives just a click event, while "nothing_here" is followed by click_ignored.
        Input::SetClickHandler(services(),
                               [](const std::string& control) { return control == "restart"; });
    }
    void Start() override {
        // This local hides the inherited scene() for the rest of the method.
        Scene* scene = sceneObject()->scene();
        if (role != "game") {
            // Reads child(0) without a check, so the spawned template needs at least one child.
            Trace::Emit("spark", {{"x", sceneObject()->position().x},
                                  {"tail_y", sceneObject()->child(0)->position().y}});
            // With the default period of 0.25 s a spark living 0.4 s overlaps the next one but not
            // the one after that, so spawning and delayed destruction interleave in the trace.
            scene->Destroy(sceneObject(), 0.4f);
            return;
        }
        scene->InvokeRepeating(
            this, [this] { Tick(); }, period, period);
    }
    // Makes both random draws on each tick, before deciding whether to spawn. The random stream
    // thus advances equally on every tick, and the order of the two draws is part of what the
    // pinned trace hash covers.
    void Tick() {
        int roll = scene()->random().Range(0, 100);
        float f = scene()->random().Range(-1.0f, 1.0f);
        // Counts before storing, so the saved value equals the number of tick events emitted so
        // far. The preferences test compares exactly these two numbers.
        Prefs::Get(services()).SetInt("ticks", ++ticks);
        Prefs::Get(services()).Flush();
        Trace::Emit("tick", {{"roll", roll}, {"f", f}});
        // A roll of 42 spawns a spark, a roll of 43 does not; roughly one tick in three adds an
        // object.
        if (roll % 3 == 0) {
            SceneObject* s = sceneObject()->scene()->Instantiate(spawn.get(), sceneObject());
            // Reuses the f that was just traced, so a spark's offset can be checked against its
            // tick line.
            s->SetLocalPosition({f, 0, 0});
        }
    }
    // Closes the story of a spark in the trace, pairing with the "spark" event from Start(). The
    // "game" object goes silently.
    void OnDestroy() override {
        if (role != "game") Trace::Emit("spark_gone");
    }
};
// No test constructs the probe. It enters a run through the scene folder set in Probe(), which is
// why the type has to be registered.
RF_COMPONENT(RunnerProbe);

// Writes one line of each kind to the log every frame, as the game's developer warnings do.
struct RunnerChatter : ComponentOf<RunnerChatter> {
    void Update() override {
        // The terminal test groups log lines by level and their first four characters, so the
        // openings "SN= ", "ADD " and "chat" must stay as they are. The frame count makes this
        // line differ from frame to frame.
        Log::Warning("SN= " + std::to_string(sceneObject()->scene()->frameCount()));
        Log::Warning("ADD RAND");
        Log::Info("chatter: an info line");
        Log::Error("chatter: an error line");
    }
};
RF_COMPONENT(RunnerChatter);

// Boils a trace down to one number that can be pinned in the source. Both constants are part of
// that pin: changing either one changes the hash of an unchanged trace. The multiplication wraps
// modulo 2^64, which is well defined for unsigned types.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned matters above 127: a signed char of 0xff would be sign-extended
    // and flip the upper bits of h as well.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps the bytes exactly as written, which a byte-for-byte comparison needs. A
    // file that cannot be opened yields an empty string, not an error.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own temporary folder and an err that collects what runs print. err is not
// cleared between runs of one test, so a test that must tell two runs apart uses a second
// StringOut.
struct RunnerTest : ::testing::Test {
    fs::path dir;
    rf::StringOut err;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in six of
        // them; hence a std::string and data() rather than a literal.
        std::string tmpl = (fs::temp_directory_path() / "ringfall-runner-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Options for a headless run of the probe scene with its own data folder.
    Options Probe(const std::string& name, long frames = 120, int seed = 7) {
        Options o;
        o.headless = true;
        // At the default 60 frames a second, 120 frames are 2 seconds of game time.
        o.frames = frames;
        o.seed = seed;
        o.contentDir = kData + "/scene";
        // Data folder and trace file both carry the name, so runs with different names share
        // nothing on disk. Running the same Options twice uses the same two paths again.
        o.dataDir = (dir / (name + "-data")).string();
        o.traceFile = (dir / (name + ".jsonl")).string();
        return o;
    }
    std::string TraceOf(const Options& o) { return ReadAll(o.traceFile); }
};

}  // namespace

// ---- flags

TEST(FlagsTest, GoodCommandLines) {
    // A case holds the arguments and the checks on the result. --seconds becomes a frame count at
    // the chosen rate, rounded to the nearest: 2 s at 30 fps is 60 frames, 1.01 s at 60 fps is
    // 60.6 and gives 61, and 0.009 s is 0.54 and gives 1.
    struct Case {
        std::vector<std::string> args;
        std::function<void(const Options&)> check;
    } cases[] = {
        {{},
         [](const Options& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_EQ(o.fps, 60);
             // Tests that no value is present, which is different from a count of zero.
             EXPECT_FALSE(o.frames);
             // A seed may be written as a signed or an unsigned 32-bit number. 4294967295 has all
             // 32 bits set and reads as -1, while 4294967296 is refused in the table of bad
             // command lines.
             EXPECT_FALSE(o.seed);
         }},
        {{"--headless", "--frames", "10"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 10);
         }},
        {{"--headless", "--seconds", "2", "--fps", "30"},
         [](const Options& o) { EXPECT_EQ(o.frames, 60); }},
        {{"--headless", "--seconds=1.01"}, [](const Options& o) { EXPECT_EQ(o.frames, 61); }},
        {{"--headless", "--seconds", "0.009"}, [](const Options& o) { EXPECT_EQ(o.frames, 1); }},
        {{"--seed", "-5"}, [](const Options& o) { EXPECT_EQ(o.seed, -5); }},
        {{"--seed=4294967295"}, [](const Options& o) { EXPECT_EQ(o.seed, -1); }},
        {{"--headless", "--autoplay", "--levels", "3"},
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.levels, 3);
             // With --autoplay a headless run needs no length, since the player can end it.
             // Without it, --headless alone is an error.
             EXPECT_FALSE(o.frames);
             EXPECT_EQ(o.player, "bot");
             // 0 stands for "not given": the parser refuses an explicit --attempts 0, so the two
             // cannot be confused.
             EXPECT_EQ(o.attempts, 0);
             EXPECT_FALSE(o.startLevel);
         }},
        {{"--autoplay", "--player", "human", "--attempts=4", "--start-level", "99"},
         [](const Options& o) {
             EXPECT_EQ(o.player, "human");
             EXPECT_EQ(o.attempts, 4);
             EXPECT_EQ(o.startLevel, 99);
         }},
        {{"--autoplay", "--player=hold"}, [](const Options& o) { EXPECT_EQ(o.player, "hold"); }},
        {{"--start-level", "1000000"}, [](const Options& o) { EXPECT_EQ(o.startLevel, 1000000); }},
        {{"--data-dir", "d", "--content=c", "--trace", "t.jsonl", "--script", "s.txt",
          "--audio-out", "a.wav"},
         [](const Options& o) {
             EXPECT_EQ(o.dataDir, "d");
             EXPECT_EQ(o.contentDir, "c");
             EXPECT_EQ(o.traceFile, "t.jsonl");
             EXPECT_EQ(o.scriptFile, "s.txt");
             EXPECT_EQ(o.audioOut, "a.wav");
         }},
        {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{},
         [](const Options& o) {
             EXPECT_EQ(o.screenWidth, 1080);
             EXPECT_EQ(o.screenHeight, 1920);
             EXPECT_EQ(o.remoteSettingsUrl, "");
         }},
        {{"--screen", "720x1600", "--remote-settings=http://127.0.0.1:8080/s.json"},
         [](const Options& o) {
             EXPECT_EQ(o.screenWidth, 720);
             EXPECT_EQ(o.screenHeight, 1600);
             EXPECT_EQ(o.remoteSettingsUrl, "http://127.0.0.1:8080/s.json");
         }},
        {{},
         [](const Options& o) {
             EXPECT_FALSE(o.screenGiven);
             EXPECT_FALSE(o.fullscreen);
             EXPECT_FALSE(o.quality);
             EXPECT_TRUE(o.screenshots.empty());
         }},
        {{"--screen", "1080x1920", "--fullscreen", "--quality", "0"},
         [](const Options& o) {
             // The size here equals the default, so only this flag tells a requested 1080x1920
             // from no request at all.
             EXPECT_TRUE(o.screenGiven);
             EXPECT_TRUE(o.fullscreen);
             // Quality 0 is a real choice and must not be taken for the unset state checked in the
             // case before.
             EXPECT_EQ(o.quality, 0);
         }},
        {{"--screenshot", "2.5:b.png", "--screenshot=0:a.png", "--screenshot", "2.5:c:d.png"},
         [](const Options& o) {
             // An ASSERT, because the lines below index up to element 2.
             ASSERT_EQ(o.screenshots.size(), 3u);
             EXPECT_EQ(o.screenshots[0].file, "a.png") << "in time order";
             // Two pictures share the time 2.5. b.png was named first and is expected first, so
             // equal times keep the order of the command line.
             EXPECT_EQ(o.screenshots[1].time, 2.5);
             EXPECT_EQ(o.screenshots[1].file, "b.png");
             EXPECT_EQ(o.screenshots[2].file, "c:d.png") << "the file after the first colon";
         }},
        {{"--verbose"}, [](const Options& o) { EXPECT_TRUE(o.verbose); }},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Names the failing case in the output by its command line.
        for (auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        ParseResult r = ParseFlags(c.args);
        // Stops here on a parse error, since the checks would otherwise run on options that mean
        // nothing.
        ASSERT_EQ(r.error, "");
        c.check(r.options);
    }
}

TEST(FlagsTest, BadCommandLinesNameTheFlagInOneLine) {
    struct Case {
        std::vector<std::string> args;
        // The start of the expected message, as far as the case cares. Some cases have limits
        // worth knowing: 0.008 s at 60 fps is 0.48 frames, which rounds to none and is refused;
        // 1e400 does not fit a double; "-1" after --frames is taken as its value, not as another
        // flag; and an unknown flag given twice is reported as unknown, not as repeated.
        std::string error;
    } cases[] = {
        {{"--fps"}, "--fps: needs a value"},
        {{"--fps", "0"}, "--fps: expected a whole number from 1 to 1000, got '0'"},
        {{"--fps", "60x"}, "--fps: expected a whole number"},
        {{"--fps", " 60"}, "--fps: expected a whole number"},
        {{"--frames", "-1"}, "--frames: expected a whole number from 1"},
        {{"--frames", "1.5"}, "--frames: expected a whole number"},
        {{"--seconds", "0"}, "--seconds: expected a number of seconds above 0, got '0'"},
        {{"--seconds", "nan"}, "--seconds: expected a number"},
        {{"--seconds", "1e400"}, "--seconds: expected a number"},
        {{"--headless", "--seconds", "0.008"},
         "--seconds: 0.008000 s is shorter than one frame at 60 fps"},
        {{"--seed", "4294967296"}, "--seed: expected a whole number"},
        {{"--levels", "0", "--autoplay"}, "--levels: expected a whole number from 1"},
        {{"--headless=yes"}, "--headless: takes no value"},
        {{"--data-dir="}, "--data-dir: needs a folder"},
        {{"--audio-out"}, "--audio-out: needs a value"},
        {{"--audio-out="}, "--audio-out: needs a file name"},
        {{"--bogus"}, "unknown flag '--bogus'"},
        {{"frames"}, "unexpected argument 'frames'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"--fps", "30", "--fps=60"}, "--fps: given more than once"},
        {{"--frames", "5", "--seconds", "1"}, "--frames and --seconds: give one of them, not both"},
        {{"--levels", "2"}, "--levels: only used with --autoplay"},
        {{"--player", "human"}, "--player: only used with --autoplay"},
        {{"--attempts", "3"}, "--attempts: only used with --autoplay"},
        {{"--autoplay", "--player", "robot"}, "--player: expected bot, human or hold, got 'robot'"},
        {{"--autoplay", "--player="}, "--player: expected bot, human or hold, got ''"},
        {{"--autoplay", "--attempts", "0"}, "--attempts: expected a whole number from 1"},
        {{"--start-level", "0"}, "--start-level: expected a whole number from 1 to 1000000"},
        {{"--start-level", "1000001"}, "--start-level: expected a whole number from 1"},
        {{"--headless"}, "--headless: needs --frames, --seconds, --autoplay or --replay"},
        {{"--screen", "720"},
         "--screen: expected WIDTHxHEIGHT in pixels, each from 16 to 16384, got '720'"},
        {{"--screen", "720x"}, "--screen: expected WIDTHxHEIGHT"},
        {{"--screen", "0x1600"}, "--screen: expected WIDTHxHEIGHT"},
        {{"--screen", "720x99999"}, "--screen: expected WIDTHxHEIGHT"},
        {{"--screen", "720 x 1600"}, "--screen: expected WIDTHxHEIGHT"},
        {{"--remote-settings", "ftp://a.io/s.json"},
         "--remote-settings: expected an http:// or https:// address, got 'ftp://a.io/s.json' (not "
         "an http"},
        {{"--remote-settings", "https://"},
         "--remote-settings: expected an http:// or https:// address"},
        {{"--screenshot", "a.png"}, "--screenshot: expected TIME:FILE"},
        {{"--screenshot", "-1:a.png"}, "--screenshot: expected TIME:FILE"},
        {{"--screenshot", "2:"}, "--screenshot: expected TIME:FILE"},
        {{"--quality", "3"}, "--quality: expected a whole number from 0 to 2, got '3'"},
        {{"--fullscreen=1"}, "--fullscreen: takes no value"},
        {{"--headless", "--frames", "9", "--screenshot", "1:a.png"},
         "--headless: screenshots and the window's flags need the window"},
        {{"--fps", "\x1b[2J"}, "--fps: expected a whole number from 1 to 1000, got '\\x1b[2J'"},
        {{"--\x1b]0;x\x07"}, "unknown flag '--\\x1b]0;x\\x07' (see --help)"},
        {{"--frames", std::string(1 << 20, '7')},
         "--frames: expected a whole number from 1 to 1000000000, got '7777"},
        {{"--\x1b[2J", "--\x1b[2J"}, "unknown flag '--\\x1b[2J'"},
        {{"--record="}, "--record: needs a file name"},
        {{"--replay"}, "--replay: needs a value"},
        {{"--replay", "r.rfr", "--autoplay"},
         "--replay: plays the recorded run as it was; leave out --autoplay"},
        {{"--replay", "r.rfr", "--seed", "3"},
         "--replay: plays the recorded run as it was; leave out --seed"},
        {{"--replay", "r.rfr", "--script", "s"},
         "--replay: plays the recorded run as it was; leave out --script"},
        {{"--replay", "r.rfr", "--start-level", "3"},
         "--replay: plays the recorded run as it was; leave out --start-level"},
        {{"--replay", "r.rfr", "--headless", "--seconds", "3"},
         "--replay: plays the recorded run as it was; leave out --seconds"},
        {{"--replay", "r.rfr", "--frames", "3"},
         "--replay: plays the recorded run as it was; leave out --frames"},
        {{"--replay", "r.rfr", "--quality", "1"},
         "--replay: plays the recorded run as it was; leave out --quality"},
        {{"--replay", "r.rfr", "--record", "s.rfr"},
         "--replay: plays the recorded run as it was; leave out --record"},
        {{"--replay", "r.rfr", "--remote-settings", "http://a.io/s"},
         "--replay: plays the recorded run as it was; leave out --remote-settings"},
        {{"--replay", "r.rfr", "--no-save"},
         "--replay: plays the recorded run as it was; leave out --no-save"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error = ParseFlags(c.args).error;
        // rfind with position 0 can match only at the very start, so this is a prefix test. A
        // match elsewhere would count as a failure.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // Bites on the case with a million digits: the message may quote only a piece of the
        // value, or the one line would flood the terminal.
        EXPECT_LT(error.size(), 200u);
        // Control bytes from the arguments have to appear as visible text such as \x1b, so that a
        // message cannot send commands to the terminal.
        EXPECT_EQ(error.find('\x1b'), std::string::npos);
    }
}

TEST(FlagsTest, HelpNamesEveryFlag) {
    // The flags are spelled out here instead of taken from FlagTable(), so one that disappears
    // from the table is still missed.
    std::string help = HelpText();
    for (const char* flag :
         {"--headless", "--fps",     "--frames",          "--seconds",    "--seed",
          "--data-dir", "--content", "--trace",           "--script",     "--audio-out",
          "--autoplay", "--levels",  "--player",          "--attempts",   "--start-level",
          "--help",     "--screen",  "--remote-settings", "--fullscreen", "--screenshot",
          "--quality",  "--verbose"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// The table behind the parser and --help: each flag once, listed with its value's name, and
// read by the parser as the table says (a switch takes no value, any other flag needs one).
TEST(FlagsTest, EveryFlagOfTheTableIsParsedAndListed) {
    std::string help = HelpText();
    std::set<std::string> names;
    for (const FlagInfo& f : FlagTable()) {
        SCOPED_TRACE(f.name);
        // insert() reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(f.name).second) << "listed twice";
        EXPECT_NE(std::string(f.section), "");
        EXPECT_NE(std::string(f.description), "");
        // Builds the text that help must contain: the name, then a space and the value's name if
        // there is one. A null value marks a switch.
        std::string head = std::string(f.name) + (f.value ? std::string(" ") + f.value : "");
        EXPECT_NE(help.find(head), std::string::npos);
        // Each flag is tried alone, so its own value error has to come before rules that join
        // flags. --levels by itself must say that it needs a value, not that it belongs with
        // --autoplay.
        if (f.value)
            EXPECT_EQ(ParseFlags({f.name}).error, std::string(f.name) + ": needs a value");
        else
            EXPECT_EQ(ParseFlags({std::string(f.name) + "=1"}).error,
                      std::string(f.name) + ": takes no value");
    }
    // -h counts as --help, so giving both is a repeat, reported under the long name.
    EXPECT_EQ(ParseFlags({"-h", "--help"}).error, "--help: given more than once");
}

// ---- script

TEST(ScriptTest, ParsesTimedEvents) {
    // The text mixes what must be skipped or tolerated: a comment line, an empty line, extra
    // spaces around the words and a carriage return before the line end.
    std::vector<ScriptEvent> ev =
        ParseScript("# start\n1.25 press\n\n  1.60   release \r\n7 click restart\n", "s");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].time, 1.25);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Press);
    EXPECT_EQ(ev[0].line, 2);
    EXPECT_EQ(ev[1].kind, ScriptEvent::Release);
    EXPECT_EQ(ev[1].line, 4);
    EXPECT_EQ(ev[2].time, 7.0);
    EXPECT_EQ(ev[2].kind, ScriptEvent::Click);
    EXPECT_EQ(ev[2].control, "restart");
    // A script without events is valid, not an error.
    EXPECT_TRUE(ParseScript("", "s").empty());
}

TEST(ScriptTest, BadLinesNameFileAndLine) {
    struct Case {
        // The expected start of the error, with the file name passed to ParseScript and a line
        // number from 1. A # opens a comment only at the start of a line: after an event it counts
        // as an unwanted word, as the "1 press # comment" case shows.
        std::string text, error;
    } cases[] = {
        {"1 press\nsoon press\n",
         "demo.txt:2: expected a time in seconds (0 or more) first, got 'soon'"},
        {"-1 press\n", "demo.txt:1: expected a time"},
        {"1.5s press\n", "demo.txt:1: expected a time"},
        {"inf press\n", "demo.txt:1: expected a time"},
        {"2 press\n1 release\n", "demo.txt:2: time 1 is before the previous line's"},
        {"1\n", "demo.txt:1: expected press, release or click after the time"},
        {"1 jump\n", "demo.txt:1: unknown event 'jump' (expected press, release or click)"},
        {"1 press hard\n", "demo.txt:1: press takes nothing after it, got 'hard'"},
        {"1 click\n", "demo.txt:1: click takes one control name"},
        {"1 click a b\n", "demo.txt:1: click takes one control name"},
        {"1 press # comment\n", "demo.txt:1: press takes nothing after it"},
        {std::string(1 << 20, '9') + "x press\n",
         "demo.txt:1: expected a time in seconds (0 or more) first, got '9999"},
        {"1 \x1b]0;owned\x07\n", "demo.txt:1: unknown event '\\x1b]0;owned\\x07'"},
        {"1 press " + std::string(1 << 20, 'p') + "\n",
         "demo.txt:1: press takes nothing after it, got 'ppp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseScript(c.text, "demo.txt");
            // Reached only if the parser accepted the text, which is a failure in this table.
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            // Prefix test again; the printed message is cut to 200 characters so that a failure in
            // a megabyte case stays readable.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u)
                << std::string(e.what()).substr(0, 200);
            EXPECT_LT(std::string(e.what()).size(), 200u);
        }
    }
}

TEST(ScriptTest, OnlyARegularFileUnderTheLimitIsRead) {
    fs::path big = fs::temp_directory_path() / "ringfall-big.script";
    {
        // The inner scope closes the stream, so the whole file is on disk before LoadScript looks
        // at its size.
        std::ofstream out(big, std::ios::binary);
        // One pass writes 11 + 13 = 24 bytes, so 400000 passes go well past 4 MiB (4194304 bytes).
        // The times also jump back from 1.01 to 1.00, which the parser would refuse; getting the
        // size message instead shows that the limit is applied before parsing.
        for (int i = 0; i < 400000; ++i) out << "1.00 press\n1.01 release\n";  // 8.8 MB
    }
    struct Case {
        std::string path, error;
    } cases[] = {
        {"/nonexistent/script.txt", "/nonexistent/script.txt: no such file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {fs::temp_directory_path().string(),
         fs::temp_directory_path().string() + ": not a regular file"},
        {big.string(), big.string() + ": larger than the limit of 4 MiB"},
    };
    // /dev/zero never ends, so the file type has to be judged before reading. A loader that read
    // first would hang here instead of failing.
    for (const Case& c : cases) {
        try {
            LoadScript(c.path);
            ADD_FAILURE() << c.path;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    fs::remove(big);
}

// ---- trace format

TEST(TraceWriterTest, WritesFixedNumbersAndSafeStrings) {
    struct Case {
        // Doubles and floats are meant to look different from integers: 2.5 gets six decimals, 42
        // gets none. Values that print as zero lose their sign, so -1e-9 and -0.0 both read
        // 0.000000 and cannot make two equal traces differ.
        Json value;
        // JSON has no literal for nan or infinity, so these are written as strings. A byte that is
        // not valid UTF-8 becomes the replacement character, which keeps the line parseable.
        // Object keys stay in their given order, "b" before "a" here.
        std::string text;
    } cases[] = {
        {0.1f, "0.100000"},
        {-0.0, "0.000000"},
        {-1e-9, "0.000000"},
        {2.5, "2.500000"},
        {12345678.0f, "12345678.000000"},
        {42, "42"},
        {-7, "-7"},
        {true, "true"},
        {nullptr, "null"},
        {std::numeric_limits<double>::quiet_NaN(), "\"nan\""},
        {-std::numeric_limits<double>::infinity(), "\"-inf\""},
        {"a \"q\"\n", R"("a \"q\"\n")"},
        {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
        {Json::parse(R"({"b": [1, 0.5, {"c": null}], "a": "x"})"),
         R"({"b":[1,0.500000,{"c":null}],"a":"x"})"},
    };
    for (const Case& c : cases) {
        std::string out;
        WriteJson(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(TraceWriterTest, StampsEachEventWithFrameAndGameTime) {
    rf::StringOut out;
    {
        // Lives in its own scope because the end of its lifetime is part of the test: the check
        // after the block expects the trace to be off again.
        TraceWriter w(out);
        w.Install();
        Scene scene;
        w.SetScene(&scene);
        // No frame has run yet, so this event is stamped with frame 0 and time 0.
        Trace::Emit("before");
        // One step of half a second; what follows is stamped with frame 1 and 0.5.
        scene.Frame(0.5f, 0.5f);
        Trace::Emit("pref", {{"key", "k"}, {"value", 1.25f}});
        // An ordinary log call also lands in the trace, as a "log" event with its level.
        Log::Warning("careful");
        // Detaches the writer before the scene goes away. Later events keep the last stamp, so
        // "after" still shows frame 1 at 0.5 s.
        w.SetScene(nullptr);
        Trace::Emit("after");
    }
    EXPECT_FALSE(Trace::On()) << "the writer uninstalls itself";
    EXPECT_EQ(
        out.str(),
        "{\"frame\":0,\"t\":0.000000,\"ev\":\"before\"}\n"
        "{\"frame\":1,\"t\":0.500000,\"ev\":\"pref\",\"key\":\"k\",\"value\":1.250000}\n"
        "{\"frame\":1,\"t\":0.500000,\"ev\":\"log\",\"level\":\"warning\",\"msg\":\"careful\"}\n"
        "{\"frame\":1,\"t\":0.500000,\"ev\":\"after\"}\n");
}

// ---- runs

TEST_F(RunnerTest, ScriptEventsArriveInTheFrameThatReachesTheirTime) {
    Options o = Probe("script");
    o.scriptFile = kData + "/input.script";
    ASSERT_EQ(app::Run(o, err), 0) << err.str();

    // The trace is flattened into short strings, so that one comparison covers which events came,
    // in which frame and in what order.
    std::vector<std::string> seen;
    for (const Json& j : test::ParseTrace(TraceOf(o))) {
        std::string ev = j["ev"];
        if (ev == "touch")
            seen.push_back(std::to_string(j["frame"].get<long>()) +
                           (j["pressed"] ? " down" : " up"));
        if (ev == "click" || ev == "click_ignored")
            seen.push_back(std::to_string(j["frame"].get<long>()) + " " + ev + " " +
                           j["name"].get<std::string>());
        // Log lines are not filtered, so any further message logged during this run would break
        // the expected list.
        if (ev == "log")
            seen.push_back(std::to_string(j["frame"].get<long>()) + " " +
                           j["msg"].get<std::string>());
    }
    // 60 frames a second: 0.5 s is frame 30, 1.6 s frame 96, 1.7 s frame 102.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "30 down",
                        "45 up",
                        "75 down",
                        "96 up",
                        "102 click restart",
                        "102 click nothing_here",
                        "102 click_ignored nothing_here",
                        "120 script: 1 event(s) from line 8 on come after the end of the run and "
                        "were not delivered",
                    }));
    // The time reads 0.0 here, not 0.000000, because the line was parsed and printed again by the
    // JSON library.
    EXPECT_EQ(test::ParseTrace(TraceOf(o)).front().dump(),
              R"({"frame":0,"t":0.0,"ev":"run","seed":7,"fps":60,"frames":120})");
    EXPECT_NE(err.str().find("[notice] script: 1 event(s)"), std::string::npos)
        << "notices also go to stderr";
}

TEST_F(RunnerTest, TheTerminalShowsErrorsAndNoticesTheTraceEverything) {
    Options o = Probe("chatty", 3);
    // Replaces the probe scene by one whose component logs every frame, so the 3 frames set above
    // lead to the counts of 3 below.
    o.contentDir = kData + "/chatty";
    o.seed.reset();  // the seed taken from the clock is a notice
    ASSERT_EQ(app::Run(o, err), 0) << err.str();
    std::string terminal = err.str();
    EXPECT_EQ(terminal.find("SN= "), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("ADD RAND"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("an info line"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("[error] chatter: an error line"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("random seed "), std::string::npos) << terminal;
    // Keyed by level and the first four characters of the message, which drops the changing frame
    // number. A key that never occurred reads as 0 and simply fails its check.
    std::map<std::string, int> traced;
    for (const Json& j : test::ParseTrace(TraceOf(o)))
        if (j["ev"] == "log")
            ++traced[j["level"].get<std::string>() + " " +
                     j["msg"].get<std::string>().substr(0, 4)];
    EXPECT_EQ(traced["warning SN= "], 3);
    EXPECT_EQ(traced["warning ADD "], 3);
    EXPECT_EQ(traced["info chat"], 3);
    EXPECT_EQ(traced["error chat"], 3);
    EXPECT_EQ(traced["notice rand"], 1);

    // A fresh buffer, since err still holds the quiet run's text. The seed is still unset, so the
    // seed notice is expected a second time.
    rf::StringOut verbose;
    o.verbose = true;
    ASSERT_EQ(app::Run(o, verbose), 0) << verbose.str();
    for (const char* line :
         {"[warning] SN= 1\n", "[warning] ADD RAND\n", "[info] chatter: an info line\n",
          "[error] chatter: an error line\n", "[notice] random seed "})
        EXPECT_NE(verbose.str().find(line), std::string::npos) << line;
}

TEST_F(RunnerTest, SameArgumentsGiveTheSameTraceByteForByte) {
    // a and b differ in their folders only, so equal traces also show that no path leaks into the
    // trace. other differs from them in the seed.
    Options a = Probe("a", 120), b = Probe("b", 120), other = Probe("other", 120, 8);
    a.scriptFile = b.scriptFile = other.scriptFile = kData + "/input.script";
    ASSERT_EQ(app::Run(a, err), 0) << err.str();
    ASSERT_EQ(app::Run(b, err), 0) << err.str();
    ASSERT_EQ(app::Run(other, err), 0) << err.str();
    std::string ta = TraceOf(a);
    // Rules out a hollow success: two missing or empty traces would compare equal too.
    EXPECT_GT(test::ParseTrace(ta).size(), 20u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print both whole traces.
    EXPECT_TRUE(ta == TraceOf(b));
    EXPECT_NE(Fnv1a(ta), Fnv1a(TraceOf(other))) << "the seed reaches the random stream";
    // Pinned: a change here means the frame loop, scheduling, the random stream, input
    // delivery or the trace format changed behaviour. Check the trace diff before updating.
    EXPECT_EQ(Fnv1a(ta), 5595138631126932851ull) << "trace:\n" << ta;
}

TEST_F(RunnerTest, PreferencesGoToTheDataFolderAndRunsLeaveNoGlobalsBehind) {
    Options o = Probe("prefs");
    ASSERT_EQ(app::Run(o, err), 0) << err.str();
    long ticks = 0;
    for (const Json& j : test::ParseTrace(TraceOf(o)))
        if (j["ev"] == "tick") ++ticks;
    // 2 s with a tick every 0.25 s makes 8 at most, so 6 leaves room for ticks falling on the edge
    // of the run.
    EXPECT_GE(ticks, 6) << "one every 0.25 s";
    // Opens the database again after the run is over, so the value is read from the file, not from
    // memory. It matches because Tick() stores its count and emits its event once per call.
    auto store = Prefs::CreateSqliteStore(o.dataDir + "/prefs.db");
    EXPECT_EQ(store->GetInt("ticks"), ticks);

    EXPECT_FALSE(Trace::On());
    // Instance() throws when no run is open. This and the check above show that the next run in
    // the process starts without leftovers.
    EXPECT_THROW(GlobalDataCenter::Instance(), std::logic_error) << "closed with its run";
}

TEST_F(RunnerTest, SetupErrorsExitWithTwoAndOneLine) {
    std::string badScript = (dir / "bad.script").string();
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // run reads it.
    std::ofstream(badScript) << "0.5 press\n0.6 hop\n";
    fs::path badConfig = dir / "bad-config";
    fs::create_directories(badConfig);
    // The J delimiter is needed because the text itself contains )" after void(0, which would end
    // a plain raw string early.
    std::ofstream(badConfig / "config.json") << R"J({"store_page": "javascript:void(0)"})J";
    struct Case {
        const char* what;
        // Changes one thing in options that would otherwise run, so the error can come only from
        // that change.
        std::function<void(Options&)> change;
        std::string message;
    } cases[] = {
        {"no display for the window",
         [](Options& o) {
             // The variable belongs to the whole process, so the loop below puts it back after
             // each case.
             o.headless = false;
             setenv("SDL_VIDEODRIVER", "no-such-display", 1);
         },
         "ringfall: no display to open a window on"},
        {"missing script", [](Options& o) { o.scriptFile = "/nonexistent/x.script"; },
         "ringfall: /nonexistent/x.script: no such file"},
        {"bad script line", [&](Options& o) { o.scriptFile = badScript; },
         "ringfall: " + badScript + ":2: unknown event 'hop'"},
        {"trace folder missing", [](Options& o) { o.traceFile = "/nonexistent/dir/t.jsonl"; },
         "ringfall: --trace: cannot write /nonexistent/dir/t.jsonl"},
        {"audio-out folder missing", [](Options& o) { o.audioOut = "/nonexistent/dir/a.wav"; },
         "ringfall: --audio-out: /nonexistent/dir/a.wav: cannot create a file beside it: No such "
         "file or directory"},
        {"content folder missing", [](Options& o) { o.contentDir = "/nonexistent/content"; },
         "ringfall: --content: no folder /nonexistent/content"},
        {"bad content", [](Options& o) { o.contentDir = kData + "/broken"; },
         "ringfall: " + kData + "/broken/scene.json"},
        {"no scene in the content folder", [&](Options& o) { o.contentDir = dir.string(); },
         "ringfall: " + (dir / "scene.json").string() + ": no such file"},
        {"a scene that is a folder",
         [&](Options& o) {
             // Makes a folder with the scene file's name: the path exists, yet it cannot be read
             // as a file.
             fs::create_directories(dir / "odd" / "scene.json");
             o.contentDir = (dir / "odd").string();
         },
         "ringfall: " + (dir / "odd" / "scene.json").string() + ": not a regular file"},
        {"bad settings file", [&](Options& o) { o.contentDir = badConfig.string(); },
         "ringfall: " + (badConfig / "config.json").string() + ": store_page: not a web address"},
        {"autoplay without a bot", [](Options& o) { o.autoplay = true; },
         "ringfall: --autoplay: autoplay not available in this build"},
    };
    const char* driver = getenv("SDL_VIDEODRIVER");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. An empty
    // value is treated like an unset one.
    std::string savedDriver = driver ? driver : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o = Probe("setup");
        c.change(o);
        rf::StringOut e;
        EXPECT_EQ(app::Run(o, e), 2);
        // Restored before the checks, so neither a failing check nor the next case meets the
        // changed variable.
        if (savedDriver.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
        std::string text = e.str();
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
        // The first line break has to be the last character, so the message is exactly one line.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        // A run that fails during setup must remove its trace hook as well.
        EXPECT_FALSE(Trace::On());
    }
}

namespace {
// TestAutoplay is a free function without state of its own, so these two carry values between it
// and the test: g_levels brings out what the factory was asked for, g_startOk tells it whether to
// succeed. Set g_startOk before each run, as the test leaves it false.
int g_levels = 0;
bool g_startOk = true;

// Ends the run from inside the scene. It is added in code by TestAutoplay, which fills in stop
// right away; Update() calls stop without checking it.
struct Stopper : ComponentOf<Stopper> {
    app::StopRequest stop;
    void Update() override {
        // The limit lies between two frames: frame 29 is at 0.483 s, frame 30 at 0.5 s. Comparing
        // with 0.5 itself could slip by a frame if the summed float time ends just below it.
        if (scene()->time() >= 0.49f) stop(0);  // frame 30 at 60 fps
    }
};

// A bot that stops the run at 0.5 s through a component, and polls without doing anything.
struct IdleBot : InputSource {
    void Poll(Scene&) override {}
};

// Stands in for the real player factory. It notes the requested levels first, then either refuses
// by returning null, which the run reports with exit code 1, or plants a Stopper and returns an
// input source that does nothing.
std::unique_ptr<InputSource> TestAutoplay(Scene& scene, const bot::PlayerTask& task,
                                          app::StopRequest stop) {
    g_levels = task.levels;
    if (!g_startOk) return nullptr;
    scene.CreateObject("Bot")->Add<Stopper>()->stop = std::move(stop);
    return std::make_unique<IdleBot>();
}
}  // namespace

TEST_F(RunnerTest, TheBotFactoryStartsThePlayerWhichCanEndTheRun) {
    // 600 frames would be 10 s, so an end at frame 30 can only come from the stop request.
    Options o = Probe("auto", 600);
    o.autoplay = true;
    o.levels = 3;
    g_startOk = true;
    EXPECT_EQ(app::Run(o, err, &TestAutoplay), 0) << err.str();
    EXPECT_EQ(g_levels, 3);
    std::vector<Json> lines = test::ParseTrace(TraceOf(o));
    ASSERT_FALSE(lines.empty());
    // The trace's last line is the end event, carrying the frames played and the code passed to
    // stop.
    EXPECT_EQ(lines.back().dump(), R"({"frame":30,"t":0.5,"ev":"end","frames":30,"exit":0})")
        << "stopped after the frame that reached 0.5 s";

    g_startOk = false;
    rf::StringOut e;
    // A player that fails to start gives 1, whereas the setup errors above give 2.
    EXPECT_EQ(app::Run(o, e, &TestAutoplay), 1);
    EXPECT_NE(e.str().find("ringfall: autoplay could not start"), std::string::npos) << e.str();
}

// ---- the program

namespace {
struct Result {
    int code;
    std::string out;
};
// Runs the binary through the shell and collects its standard output. popen captures that stream
// alone, so callers steer what they want to see with redirections in args. The code stays -1 if
// the command could not be started or did not exit normally.
Result Shell(const std::string& args) {
    std::string cmd = std::string(RINGFALL_BIN_DIR) + "/ringfall " + args;
    FILE* p = popen(cmd.c_str(), "r");
    Result r{-1, ""};
    if (!p) return r;
    char buf[4096];
    // Reads until the pipe is empty before pclose, so the child never has to write into a closed
    // pipe. Appending by count keeps zero bytes.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int status = pclose(p);
    // pclose returns a wait status, not the exit code; a child ended by a signal has no exit code
    // and gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

TEST(ProgramTest, BadFlagsExitWithTwoAndHelpWithZero) {
    // The order of the redirections matters: stderr is sent to the pipe first, then stdout is
    // dropped, so out holds stderr alone. The other way round, both would be dropped.
    Result bad = Shell("--fps abc 2>&1 >/dev/null");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "ringfall: --fps: expected a whole number from 1 to 1000, got 'abc'\n");
    // Here stderr is dropped, which shows that help goes to standard output.
    Result help = Shell("--help 2>/dev/null");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

// A run loads the libraries of the parts it uses and no others: a headless run none of the
// window's, the sound's, the network's or the zip reader's (they come as modules beside the
// program, loaded when a run first needs them).
TEST(ProgramTest, EachRunLoadsOnlyTheLibrariesItUses) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("ringfall_libs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string args;
        std::vector<std::string> loaded, notLoaded;
    };
    const std::vector<std::string> all{
        "libSDL2",        "libOpenGL",     "libGLX",      "libEGL", "libopenal",
        "libcurl",        "libssl",        "libcrypto",   "libzip", "ringfall-window",
        "ringfall-sound", "ringfall-http", "ringfall-zip"};
    // Gives every library except those named. The remote settings case also excepts libssl and
    // libcrypto without requiring them, so it passes whether or not libcurl brings them in.
    auto except = [&all](std::vector<std::string> keep) {
        std::vector<std::string> out;
        for (const std::string& l : all)
            if (std::find(keep.begin(), keep.end(), l) == keep.end()) out.push_back(l);
        return out;
    };
    for (const Case& c : std::vector<Case>{
             {"headless", "--headless --frames 1", {}, all},
             {"sound written to a file",
              "--headless --frames 2 --audio-out " + (dir / "a.wav").string(),
              {"ringfall-sound", "libopenal"},
              except({"ringfall-sound", "libopenal"})},
             {"remote settings fetched",
              "--headless --frames 2 --remote-settings http://127.0.0.1:9/s.json",
              {"ringfall-http", "libcurl"},
              except({"ringfall-http", "libcurl", "libssl", "libcrypto"})},
         }) {
        SCOPED_TRACE(c.name);
        fs::path data = dir / "data";
        // Each case starts without data left by the one before.
        fs::remove_all(data);
        // LD_DEBUG=files makes the dynamic loader report the files it handles. The cases that
        // expect a library also guard the headless one, whose checks for absence would pass on an
        // empty report too.
        std::string cmd = "LD_DEBUG=files " + std::string(RINGFALL_BIN_DIR) + "/ringfall " +
                          c.args + " --data-dir " + data.string();
        test::ShellResult r = test::RunShell(cmd);
        const std::string& out = r.out;
        // The exit code has to be 0 even in the remote settings case, whether or not anything
        // answers at that address.
        ASSERT_EQ(r.code, 0) << out;
        // The loader names a library either bare, as in "file=libcurl.so.4", or by its full path.
        // Requiring "file=" or "/" in front pins the start of the name, and leaving the end open
        // accepts any version suffix.
        auto opened = [&out](const std::string& lib) {
            return out.find("file=" + lib) != std::string::npos ||
                   out.find("/" + lib) != std::string::npos;
        };
        for (const std::string& lib : c.loaded) EXPECT_TRUE(opened(lib)) << lib;
        for (const std::string& lib : c.notLoaded) EXPECT_FALSE(opened(lib)) << lib;
    }
    fs::remove_all(dir);
}

// Without its modules the program still plays headless; a part it cannot load is an error
// that names the module.
TEST(ProgramTest, AMissingModuleIsNamedAndAHeadlessRunNeedsNone) {
    fs::path dir = fs::temp_directory_path() / ("ringfall_alone_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path alone = dir / "ringfall";
    std::error_code ec;
    // A hard link gives the program a real second path in a folder without modules. Links cannot
    // cross file systems, so a failure falls back to a copy.
    fs::create_hard_link(fs::path(RINGFALL_BIN_DIR) / "ringfall", alone, ec);
    if (ec) fs::copy_file(fs::path(RINGFALL_BIN_DIR) / "ringfall", alone);
    // The content folder is given explicitly because the program now sits away from its usual
    // place. --frames 2 bounds every case, with or without a window.
    std::string base = alone.string() + " --content " + RINGFALL_CONTENT_DIR + " --data-dir " +
                       (dir / "data").string() + " --frames 2";
    struct Case {
        const char* name;
        std::string args;
        int code;
        // Text the output must contain; empty means that only the exit code is checked.
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {"headless", " --headless", 0, ""},
             {"window", " --screen 64x128", 2,
              "ringfall: no window: cannot load ringfall-window.so"},
             {"sound to a file", " --headless --audio-out " + (dir / "a.wav").string(), 2,
              "ringfall: --audio-out: cannot load ringfall-sound.so"},
         }) {
        SCOPED_TRACE(c.name);
        test::ShellResult r = test::RunShell(base + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        if (!c.says.empty()) {
            EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        }
    }
    fs::remove_all(dir);
}
