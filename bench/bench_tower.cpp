// Building a level's tower: 200 rings of 10 segments from the shipped ring template, as the
// game does at every restart (the previous tower is cleared in the same call and its memory
// freed, at once or at the end of the frame: both are timed), and towers of 50 to 1000
// rings, whose time a ring must stay the same (within 1.3x the line through 50 and 100 rings
// at 1000).
#include <benchmark/benchmark.h>

#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessAudio.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "tower/Enemy.h"
#include "tower/EnemySkinController.h"
#include "tower/LevelController.h"

using namespace rf;

namespace {

void BuildTower(benchmark::State& state, bool withPhysics, int length = 200) {
    Scene scene;
    if (withPhysics) scene.SetPhysics(CreateBulletPhysics());
    scene.SetAudio(CreateHeadlessAudio());
    Content::LoadScene(scene, std::string(RINGFALL_CONTENT_DIR) + "/tower.json");
    SceneObject* shape = scene.FindTemplate("Ring10");
    if (!shape || shape->Get<Enemy>()->m_numParts != 10) {
        state.SkipWithError("content has no 10-segment ring Ring10");
        return;
    }
    auto* builder = scene.Find("Tower")->Get<LevelController>();
    EnemyConfig tall;
    tall.length = length;
    tall.startEmpty = 3;
    tall.fillMain = 20;
    tall.sectorFill = 55;
    builder->m_settings = {tall};
    builder->m_selectLevel = 0;
    const EnemySkinColor skin = EnemySkinController::Instance()->GetSkin(1);
    scene.Frame(0.02f, 0.02f);
    int level = 1;
    for (auto _ : state) {
        int rings = builder->Build(level++, skin, shape);
        benchmark::DoNotOptimize(rings);
        scene.Frame(0, 0);  // frees what the rebuild left for the end of the frame, if anything
    }
    state.counters["segments"] = 10.0 * length;
    state.counters["per_ring"] = benchmark::Counter(
        static_cast<double>(length),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildTower200(benchmark::State& state) {
    BuildTower(state, true);
}
void BM_BuildTower200_NoPhysics(benchmark::State& state) {
    BuildTower(state, false);
}
// The same at other heights: the time a ring ("per_ring") is the same at every height.
void BM_BuildTowerRings(benchmark::State& state) {
    BuildTower(state, true, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_BuildTower200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTower200_NoPhysics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTowerRings)
    ->ArgName("rings")
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
