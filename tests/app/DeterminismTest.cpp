// The determinism pin: the real content played by the bot for a fixed number of frames at a
// fixed seed gives one trace and one final placement of the ball and the rings, down to the
// byte. Any change to what the game does shows here, also one that no other test looks at.
//
// The trace is kept whole in tests/app/data/determinism-trace.jsonl; on a mismatch the test
// prints the first lines that differ and writes the new trace beside the test programs
// (determinism-trace.jsonl in the build folder), with the replay of the run
// (determinism-replay.rfr: ringfall --replay FILE plays it in a window). Do not just copy it
// over the kept one: read the difference (diff the two files), and update the pins only when
// every difference is one the change meant.
//
// The run is played twice, once recorded (--record): recording changes nothing, and the
// recording plays back to the same trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "ball/PlayerMover.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"
#include "flow/GameController.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/LevelController.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {

constexpr long kFrames = 3600;  // one minute at 60 frames per second
constexpr int kSeed = 7;
constexpr uint64_t kPlacementHash = 0x209e8ec3ba274a13ull;

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Placements in tenths of a millimetre, so the pin holds in optimised and debug builds alike.
    void Add(Vec3 v) {
        for (float c : {v.x, v.y, v.z}) {
            long long q = std::llround(static_cast<double>(c) * 10000.0);
            Add(&q, sizeof q);
        }
    }
};

// The first lines where two traces differ, numbered from 1, at most `most` of them.
std::string FirstDifferences(const std::string& want, const std::string& got, int most) {
    std::istringstream a(want), b(got);
    std::string la, lb, out;
    int shown = 0;
    for (long n = 1; shown < most; ++n) {
        bool moreA = static_cast<bool>(std::getline(a, la)),
             moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        if (moreA && moreB && la == lb) continue;
        out += "  line " + std::to_string(n) + "\n    kept: " + (moreA ? la : "(end)") +
               "\n    now:  " + (moreB ? lb : "(end)") + "\n";
        ++shown;
    }
    return out;
}

std::string Hex(uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

class DeterminismTest : public ::testing::TestWithParam<bool> {};

TEST_P(DeterminismTest, ABotMinuteOfTheRealGameIsTheSameToTheByte) {
    const bool recorded = GetParam();
    fs::path dir =
        fs::temp_directory_path() / ("ringfall_determinism_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.levels = 50;
    o.seed = kSeed;
    o.frames = kFrames;
    o.dataDir = (dir / "data").string();
    o.traceFile = (dir / "trace.jsonl").string();
    if (recorded) o.recordFile = (dir / "run.rfr").string();

    // The trace holds the day of the first launch ("first_start_day", in local time): the run
    // is played at noon of one fixed day in the machine's own time zone.
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 24;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const auto fixedDay = GlobalDataCenter::Clock::from_time_t(std::mktime(&noon));
    GlobalDataCenter::SetClock([fixedDay] { return fixedDay; });
    struct ClockBack {
        ~ClockBack() { GlobalDataCenter::SetClock(nullptr); }
    } clockBack;

    rf::StringOut err;
    app::App app(err, &bot::StartAutoplay);
    ASSERT_EQ(app.Init(o), 0) << err.str();
    const float dt = 1.0f / static_cast<float>(o.fps);
    while (app.Tick(dt, dt)) {
    }
    ASSERT_EQ(app.scene()->frameCount(), kFrames) << err.str();

    // The ball, then every ring still under the tower core with its segments, in order.
    Fnv placements;
    GameController* gc = GameController::Instance();
    ASSERT_NE(gc, nullptr);
    placements.Add(gc->MPlayerMover->sceneObject()->position());
    SceneObject* core = gc->MLevelController->m_objCore.get();
    ASSERT_NE(core, nullptr);
    for (size_t i = 0; i < core->childCount(); ++i) {
        SceneObject* ring = core->child(i);
        placements.Add(ring->position());
        placements.Add(ring->eulerAngles());
        for (size_t k = 0; k < ring->childCount(); ++k) placements.Add(ring->child(k)->position());
    }
    ASSERT_EQ(app.Shutdown(), 0) << err.str();

    std::ifstream in(o.traceFile, std::ios::binary);
    std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(trace.empty());
    if (recorded) {
        app::Options again;
        again.headless = true;
        again.replayFile = o.recordFile;
        again.dataDir = (dir / "unused").string();
        rf::StringOut replayErr;
        app::App replay(replayErr, &bot::StartAutoplay);
        ASSERT_EQ(replay.Init(again), 0) << replayErr.str();
        while (replay.Tick(dt, dt)) {
        }
        EXPECT_EQ(replay.Shutdown(), 0) << replayErr.str();
        EXPECT_NE(replayErr.str().find("3600 frames played as recorded"), std::string::npos)
            << replayErr.str();
    }

    const fs::path kept = fs::path(RINGFALL_TEST_DIR) / "app" / "data" / "determinism-trace.jsonl";
    std::ifstream keptIn(kept, std::ios::binary);
    std::string want((std::istreambuf_iterator<char>(keptIn)), std::istreambuf_iterator<char>());
    const char* advice =
        "\nthe game now plays differently: read the whole difference before updating the pins "
        "(see the top of this file)";
    if (trace != want) {
        const fs::path now = fs::path(RINGFALL_BIN_DIR) / "determinism-trace.jsonl";
        std::ofstream(now, std::ios::binary) << trace;
        std::string replayed;
        if (recorded) {
            const fs::path replay = fs::path(RINGFALL_BIN_DIR) / "determinism-replay.rfr";
            fs::copy_file(o.recordFile, replay, fs::copy_options::overwrite_existing);
            replayed = ", its replay to " + replay.string();
        }
        ADD_FAILURE() << "the trace differs from " << kept << " (" << want.size() << " bytes kept, "
                      << trace.size() << " now, written to " << now << replayed << "):\n"
                      << FirstDifferences(want, trace, 5) << advice;
    }
    fs::remove_all(dir);
    EXPECT_EQ(Hex(placements.h), Hex(kPlacementHash)) << "ball and ring placements" << advice;
}

INSTANTIATE_TEST_SUITE_P(, DeterminismTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Recorded" : "Unrecorded";
                         });
