// Whole runs of the real content, played by the autoplay player through the headless runner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"
#include "core/Json.h"
#include "fixtures/TraceFile.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

struct Played {
    int exit = -1;
    std::string err;
    std::vector<Json> events;

    std::vector<Json> Of(const std::string& ev) const { return test::EventsNamed(events, ev); }
};

// Plays levels levels from a fresh data folder with the given seed.
Played Play(int seed, int levels, double seconds = 300) {
    fs::path dir = fs::temp_directory_path() /
                   ("ringfall_autoplay_" + std::to_string(seed) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.levels = levels;
    o.seed = seed;
    o.frames = static_cast<long>(seconds * o.fps);
    o.dataDir = (dir / "data").string();
    o.traceFile = (dir / "trace.jsonl").string();
    Played r;
    std::ostringstream err;
    r.exit = app::Run(o, err, &bot::StartAutoplay);
    r.err = err.str();
    r.events = test::ReadTrace(o.traceFile);
    fs::remove_all(dir);
    return r;
}

}  // namespace

TEST(AutoplayTest, WinsThreeLevelsWithSmashesFireModeAndARecoveredCrash) {
    Played r = Play(7, 3);
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<Json> finishes = r.Of("finish");
    ASSERT_EQ(finishes.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(finishes[i].at("level").get<int>(), i + 1);
    EXPECT_GE(r.Of("build").size(), 3u);
    EXPECT_GE(r.Of("smash").size(), 3u * 20);
    bool fire = false;
    for (const Json& e : r.Of("fire")) fire = fire || e.at("state") == "fire";
    EXPECT_TRUE(fire) << "fire mode was reached";
    ASSERT_FALSE(r.Of("crash").empty());

    // Every crash is followed by a continue or a restart before the next touch of the ball.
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
    EXPECT_TRUE(pending.empty());
}

TEST(AutoplayTest, TheTraceKeepsTheRulesOfARun) {
    Played r = Play(11, 3);
    ASSERT_EQ(r.exit, 0) << r.err;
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
            fireOn = e.at("state") == "fire";
        } else if (ev == "smash") {
            SCOPED_TRACE(e.dump());
            EXPECT_EQ(e.at("killed").get<int>(), ++killed);
            EXPECT_EQ(e.at("fire").get<bool>(), fireOn) << "the meter's state before the smash";
            int step = e.at("score").get<int>() - score;
            EXPECT_EQ(step, fireOn ? 2 : 1);
            score = e.at("score").get<int>();
            float pitch = e.at("pitch").get<float>();
            EXPECT_GE(pitch, 1.0f);
            if (firstOfRun) {
                EXPECT_FLOAT_EQ(pitch, 1.0f) << "a run's first smash";
            }
            firstOfRun = false;
            lastPitch = pitch;
        } else if (ev == "crash") {
            SCOPED_TRACE(e.dump());
            EXPECT_EQ(e.at("canContinue").get<bool>(), !continued && killed > 10);
            EXPECT_EQ(e.at("score").get<int>(), score);
            score = 0;  // the score is cleared at a crash and carries over levels otherwise
        }
    }
    EXPECT_GT(lastPitch, 1.0f);
}

TEST(AutoplayTest, EarlyLevelsAreWonWhateverTheSeed) {
    for (int seed : {1, 2, 3, 4, 5}) {
        Played r = Play(100 + seed, 2, 120);
        EXPECT_EQ(r.exit, 0) << "seed " << 100 + seed << ": " << r.err;
        EXPECT_EQ(r.Of("finish").size(), 2u) << "seed " << 100 + seed;
    }
}

TEST(AutoplayTest, ReadsTheTowerWellEnoughToLoseAtMostABallALevel) {
    // Dark walls thicken from level 5 on; a player that cannot see them loses many balls on
    // every level from there.
    constexpr int kLevels = 12;
    for (int seed : {21, 22}) {
        Played r = Play(seed, kLevels, 1500);
        ASSERT_EQ(r.exit, 0) << "seed " << seed << ": " << r.err;
        EXPECT_EQ(r.Of("finish").size(), static_cast<size_t>(kLevels)) << "seed " << seed;
        EXPECT_LE(r.Of("crash").size(), static_cast<size_t>(kLevels)) << "seed " << seed;
    }
}

TEST(AutoplayTest, StartsOnlyOnASceneThatCanBePlayed) {
    fs::path dir =
        fs::temp_directory_path() / ("ringfall_autoplay_empty_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    std::ofstream(dir / "content" / "scene.json")
        << R"({"objects": [{"name": "Nothing"}]})";  // a scene, not the game
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 10;
    o.contentDir = (dir / "content").string();
    o.dataDir = (dir / "data").string();
    std::ostringstream err;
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
    std::ostringstream err;
    EXPECT_EQ(app::Run(o, err, &bot::StartAutoplay), 0) << err.str();
    EXPECT_NE(err.str().find("[error] level catalogue not loaded"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("autoplay: played 1 level(s)"), std::string::npos) << err.str();
    fs::remove_all(dir);
}
