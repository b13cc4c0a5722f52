// Whole runs of the real content, played by the autoplay player through the headless runner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"
#include "core/Json.h"
#include "core/TextOut.h"
#include "fixtures/TraceFile.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

// The exit code starts at -1, a value no test here expects, so a result that was not filled in
// cannot pass for a win (0) or a loss (1).
struct Played {
    int exit = -1;
    std::string err;
    std::vector<Json> events;

    std::vector<Json> Of(const std::string& ev) const { return test::EventsNamed(events, ev); }
};

// Designated initialisers in the tests change only what matters to them; the rest keeps these
// defaults. The initialisers must follow the order of these fields, or the tests do not compile.
struct Run {
    int seed = 1;
    int levels = 1;
    std::string player = "bot";
    int startLevel = 0;  // 0: a fresh install's level 1
    int attempts = 0;
    double seconds = 300;
};

// Plays from a fresh data folder.
Played Play(const Run& run) {
    // The seed and the process id name the folder, so test processes running side by side stay
    // apart. A second run with the same seed in one process gets the same path, hence the removal
    // before it is created.
    fs::path dir = fs::temp_directory_path() / ("ringfall_autoplay_" + std::to_string(run.seed) +
                                                "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.levels = run.levels;
    o.player = run.player;
    o.attempts = run.attempts;
    // With 0 the option keeps its own default, so the level comes from the empty data folder and
    // not from a forced start.
    if (run.startLevel > 0) o.startLevel = run.startLevel;
    o.seed = run.seed;
    // The time limit is a number of frames: seconds times the runner's frame rate. A player that
    // gets stuck therefore ends the run at the same frame on a slow machine as on a fast one.
    o.frames = static_cast<long>(run.seconds * o.fps);
    o.dataDir = (dir / "data").string();
    o.traceFile = (dir / "trace.jsonl").string();
    Played r;
    rf::StringOut err;
    r.exit = app::Run(o, err, &bot::StartAutoplay);
    r.err = err.str();
    // The trace lies inside the folder removed on the next line, so it has to be read into memory
    // first.
    r.events = test::ReadTrace(o.traceFile);
    fs::remove_all(dir);
    return r;
}

// Every crash is answered by a continue or a restart before the ball smashes again.
void ExpectEveryCrashAnswered(const Played& r) {
    // Holds the crash still waiting for an answer, with its time for the failure message; empty
    // means none is open.
    std::string pending;
    for (const Json& e : r.events) {
        std::string ev = e.at("ev");
        if (ev == "crash") {
            pending = "crash at " + e.at("t").dump();
        } else if (ev == "continue" || ev == "restart") {
            pending.clear();
        } else if (ev == "smash") {
            EXPECT_TRUE(pending.empty()) << "a smash after an unanswered " << pending;
        }
    }
    // A crash at the very end of the trace has no later smash to expose it, so it is checked once
    // more here.
    EXPECT_TRUE(pending.empty());
}

}  // namespace

TEST(AutoplayTest, TheBotWinsLevelsWithSmashesAndFireModeAndLosesNoBall) {
    Played r = Play({.seed = 7, .levels = 2, .startLevel = 40});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<Json> finishes = r.Of("finish");
    // This has to stop the test, because the loop below indexes two finishes.
    ASSERT_EQ(finishes.size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(finishes[i].at("level").get<int>(), 40 + i);
    EXPECT_EQ(r.Of("build").at(0).at("level"), 40) << "--start-level is the stored level";
    // Level 40 has 100 + 2 * (40 - 30) = 120 rings and level 41 has 122, so 242 smashes are
    // expected. A ring smashed twice or passed without a smash would break the equality.
    size_t rings = 0;
    for (const Json& b : r.Of("build")) rings += b.at("rings").get<size_t>();
    EXPECT_EQ(rings, 120u + 122u) << "loop levels: 100 rings at level 30, two more a level";
    EXPECT_EQ(r.Of("smash").size(), rings) << "every ring of both towers, each once";
    bool fire = false;
    for (const Json& e : r.Of("fire")) fire = fire || e.at("state") == "fire";
    EXPECT_TRUE(fire) << "fire mode was reached";
    EXPECT_TRUE(r.Of("crash").empty());
}

TEST(AutoplayTest, TheHumanLikePlayerLosesBallsAndTakesTheScreensAsAPlayerDoes) {
    Played r = Play({.seed = 13, .levels = 2, .player = "human", .startLevel = 30});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.Of("finish").size(), 2u);
    ASSERT_GE(r.Of("crash").size(), 2u);
    EXPECT_FALSE(r.Of("continue").empty()) << "it takes the continue when it is offered";
    ExpectEveryCrashAnswered(r);
    // Its first press on a ball waits for its look and its reaction (0.4 s and about 0.2 s).
    double ballAt = -1;
    for (const Json& e : r.events) {
        std::string ev = e.at("ev");
        if (ev == "restart" || ev == "continue") ballAt = e.at("t").get<double>();
        if (ev == "input" && e.at("pressed").get<bool>() && ballAt >= 0) {
            // The bound is the full look of 0.4 s plus 0.1 s, half the usual reaction, to leave
            // room for its spread: a ball given at 12.0 may not be pressed before 12.5.
            EXPECT_GE(e.at("t").get<double>() - ballAt, 0.4 + 0.1) << e.dump();
            ballAt = -1;
        }
    }
}

TEST(AutoplayTest, TheHoldPlayerHoldsFromHalfASecondAndGivesUpAfterItsAttempts) {
    // The third lost ball uses up the attempts, so the run ends with exit code 1, three crashes
    // and no finish.
    Played r = Play({.seed = 3, .player = "hold", .startLevel = 20, .attempts = 3});
    EXPECT_EQ(r.exit, 1) << "gave up";
    EXPECT_NE(r.err.find("autoplay: lost 3 ball(s); giving up"), std::string::npos) << r.err;
    EXPECT_EQ(r.Of("crash").size(), 3u);
    EXPECT_TRUE(r.Of("finish").empty());
    double ballAt = -1;
    bool down = false;
    for (const Json& e : r.events) {
        std::string ev = e.at("ev");
        if (ev == "restart" || ev == "continue") {
            ballAt = e.at("t").get<double>();
        } else if (ev == "input") {
            bool pressed = e.at("pressed").get<bool>();
            if (pressed) {
                // There is no test for -1 here: a press before any restart or continue would
                // measure t + 1, far from 0.5. So this also demands that the trace announces a
                // ball before its first press. The 0.02 s allows for the press falling on a whole
                // frame.
                EXPECT_NEAR(e.at("t").get<double>() - ballAt, 0.5, 0.02) << e.dump();
            }
            // Presses and releases must alternate, beginning with a press since down starts false.
            // Two presses in a row, or a release without a press, fail.
            EXPECT_NE(pressed, down) << "one press a ball, let go only when it is lost";
            down = pressed;
        } else if (ev == "crash") {
            // The crash has to be traced before the release it causes; the other order would find
            // down already false.
            EXPECT_TRUE(down) << "it held on into the crash";
        }
    }
}

TEST(AutoplayTest, TheTraceKeepsTheRulesOfARun) {
    Played r = Play({.seed = 5, .levels = 2, .player = "human", .startLevel = 30});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Without a crash the rules in the crash branch below would pass unchecked.
    ASSERT_FALSE(r.Of("crash").empty());
    // These mirror the game's own counters and are compared with the trace. A restart clears
    // killed but leaves score alone, while a crash clears score but leaves killed alone, so after
    // a continue the kill count runs on and the score starts again from 0.
    int killed = 0, score = 0;
    bool continued = false, firstOfRun = true, fireOn = false;
    float lastPitch = 0;
    for (const Json& e : r.events) {
        std::string ev = e.at("ev");
        if (ev == "restart") {
            killed = 0;
            continued = false;
            firstOfRun = true;
        } else if (ev == "continue") {
            continued = true;
        } else if (ev == "fire") {
            // The state is kept from one event to the next, so a smash is judged by the last fire
            // event traced before it; any state other than "fire" counts as off.
            fireOn = e.at("state") == "fire";
        } else if (ev == "smash") {
            SCOPED_TRACE(e.dump());
            EXPECT_EQ(e.at("killed").get<int>(), ++killed);
            EXPECT_EQ(e.at("fire").get<bool>(), fireOn) << "the meter's state before the smash";
            // The step is taken from the score after the previous smash: at 7 a smash gives 9 in
            // fire mode and 8 otherwise.
            int step = e.at("score").get<int>() - score;
            EXPECT_EQ(step, fireOn ? 2 : 1);
            score = e.at("score").get<int>();
            float pitch = e.at("pitch").get<float>();
            EXPECT_GE(pitch, 1.0f);
            // Set again by a restart but not by a continue, so the first smash after a continue
            // may keep a raised pitch; it only has to be at least 1.
            if (firstOfRun) {
                EXPECT_FLOAT_EQ(pitch, 1.0f) << "a run's first smash";
            }
            firstOfRun = false;
            lastPitch = pitch;
        } else if (ev == "crash") {
            SCOPED_TRACE(e.dump());
            // A continue is offered once a run and needs more than ten smashes: 10 gives false, 11
            // gives true, and after a continue it is false at any count.
            EXPECT_EQ(e.at("canContinue").get<bool>(), !continued && killed > 10);
            EXPECT_EQ(e.at("score").get<int>(), score);
            score = 0;  // the score is cleared at a crash and carries over levels otherwise
        }
    }
    // Guards against a pitch that stays at 1, which would satisfy every check inside the loop.
    EXPECT_GT(lastPitch, 1.0f);
}

TEST(AutoplayTest, EarlyLevelsAreWonWhateverTheSeed) {
    for (int seed : {1, 2, 3, 4, 5}) {
        // No start level is given, so the two levels are played from a fresh install, each pair
        // within 120 s of game time.
        Played r = Play({.seed = 100 + seed, .levels = 2, .seconds = 120});
        EXPECT_EQ(r.exit, 0) << "seed " << 100 + seed << ": " << r.err;
        EXPECT_EQ(r.Of("finish").size(), 2u) << "seed " << 100 + seed;
    }
}

TEST(AutoplayTest, TheBotLetsGoOnAStopInTimeAndLosesNoBallOverTwelveLevels) {
    // The report measures the rate over levels 1 to 100 (at most 0.05 a level); here two runs
    // of twelve levels each may lose one ball between them.
    constexpr int kLevels = 12;
    // Summed over both seeds: one crash in 24 levels is about 0.042 a level, within the 0.05 rate,
    // while two would be about 0.083.
    size_t crashes = 0;
    for (int seed : {21, 22}) {
        Played r = Play({.seed = seed, .levels = kLevels, .seconds = 1500});
        ASSERT_EQ(r.exit, 0) << "seed " << seed << ": " << r.err;
        EXPECT_EQ(r.Of("finish").size(), static_cast<size_t>(kLevels)) << "seed " << seed;
        crashes += r.Of("crash").size();
        // A stop on a dark segment is followed by the release within the grace time: the ball
        // bounces again, it does not die.
        std::string last;
        for (const Json& e : r.Of("ball")) {
            std::string state = e.at("state");
            // Only the state straight after a stop is judged. A ball that dies from another state
            // counts towards the crash allowance instead.
            if (last == "stopped") {
                EXPECT_NE(state, "dead") << e.dump();
            }
            last = state;
        }
    }
    EXPECT_LE(crashes, 1u);
}

TEST(AutoplayTest, TheBotClosesTheRatePromptBeforeItGoesOn) {
    // The prompt comes after a win from level 99 on (the remote threshold's default) and only
    // once: the bot closes it as a player does and then presses Next.
    Played r = Play({.seed = 4, .levels = 2, .startLevel = 99, .seconds = 200});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(r.Of("finish").size(), 2u);
    // Clicks on any button are recorded, but windows only when they are the rate prompt. A stray
    // click between the expected steps therefore breaks the sequence, while other windows do not
    // disturb it.
    std::vector<std::string> order;
    for (const Json& e : r.events) {
        std::string ev = e.at("ev");
        if (ev == "window" && e.at("name") == "Rate")
            order.push_back(std::string("Rate ") +
                            (e.at("visible").get<bool>() ? "shown" : "hidden"));
        else if (ev == "click")
            order.push_back("click " + e.at("name").get<std::string>());
        else if (ev == "build")
            order.push_back("build " + e.at("level").dump());
    }
    std::vector<std::string> want = {"build 99",    "Rate shown", "click NotNow",
                                     "Rate hidden", "click Next", "build 100"};
    // The next check copies want.size() entries from the front, so a shorter list must stop the
    // test here. Only the front is compared because the trace goes on through level 100.
    ASSERT_GE(order.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + want.size()), want);
    // Counted over the whole trace, so the win of level 100, also past the threshold, must not
    // bring the prompt back.
    EXPECT_EQ(std::count(order.begin(), order.end(), "Rate shown"), 1) << "once an install";
}

TEST(AutoplayTest, StartsOnlyOnASceneThatCanBePlayed) {
    fs::path dir =
        fs::temp_directory_path() / ("ringfall_autoplay_empty_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the runner reads it.
    std::ofstream(dir / "content" / "scene.json")
        << R"({"objects": [{"name": "Nothing"}]})";  // a scene, not the game
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 10;
    o.contentDir = (dir / "content").string();
    o.dataDir = (dir / "data").string();
    rf::StringOut err;
    EXPECT_EQ(app::Run(o, err, &bot::StartAutoplay), 1);
    EXPECT_NE(err.str().find("autoplay: the scene has no game controller"), std::string::npos)
        << err.str();
    fs::remove_all(dir);
}

TEST(AutoplayTest, ABrokenLevelCatalogueDoesNotStopTheGame) {
    fs::path dir =
        fs::temp_directory_path() / ("ringfall_autoplay_badlevels_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The installed content is copied so that only the copy of the catalogue gets damaged;
    // everything else the game needs stays in place.
    fs::copy(RINGFALL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    std::ofstream(dir / "content" / "levels.json", std::ios::trunc)
        << "{\"levels\": [{\"numCars\": ";
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.frames = 120 * o.fps;
    o.contentDir = (dir / "content").string();
    o.dataDir = (dir / "data").string();
    rf::StringOut err;
    EXPECT_EQ(app::Run(o, err, &bot::StartAutoplay), 0) << err.str();
    EXPECT_NE(err.str().find("[error] level catalogue not loaded"), std::string::npos) << err.str();
    // The error is logged and the run still has to win a level, so exit code 0 alone is not taken
    // as proof of play.
    EXPECT_NE(err.str().find("autoplay: played 1 level(s)"), std::string::npos) << err.str();
    fs::remove_all(dir);
}
