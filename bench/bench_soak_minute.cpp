// A minute of game time played headless by the autoplay player, as
//   ringfall --headless --autoplay --levels 1000 --seconds 60 --seed 3
// runs it: content load, 3600 frames, the saved settings in a fresh folder. The idle minute
// (no player: the start menu over a bouncing ball) is the floor. Target: the played minute
// in at most 100 ms of wall time (600 times real time), 60 ms the aim.
//
// Measured (RelWithDebInfo, the 15-core machine at load 3; medians of 7 repetitions):
// autoplay 71 ms wall (66 ms CPU), idle 20 ms. In this process the shared libraries are loaded
// once, before the first run; the program pays for loading them at every start (about 40 M of
// its 450 M instructions). See docs/robustness.md, "Speed for long runs".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"

namespace {

namespace fs = std::filesystem;

void BM_SoakMinute(benchmark::State& state) {
    rf::app::Options o;
    o.headless = true;
    o.autoplay = state.range(0) != 0;
    o.levels = o.autoplay ? 1000 : 1;
    o.frames = 60L * o.fps;
    o.seed = 3;
    fs::path base = fs::temp_directory_path() / ("ringfall-soak-" + std::to_string(::getpid()));
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.dataDir = (base / std::to_string(run++)).string();
        fs::create_directories(o.dataDir);
        rf::StringOut log;
        state.ResumeTiming();
        int code = rf::app::Run(o, log, &rf::bot::StartAutoplay);
        state.PauseTiming();
        fs::remove_all(o.dataDir);
        if (code != 0) state.SkipWithError(("the run failed: " + log.str()).c_str());
        state.ResumeTiming();
    }
    fs::remove_all(base);
}
BENCHMARK(BM_SoakMinute)
    ->ArgName("autoplay")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
