// Building a level's tower: 200 rings of the shipped ring with the most segments (Ring8), as the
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
    // The content's widest ring. Until the content's redesign the shipped ring had 10
    // segments (Ring10), so figures from before it are of a 10-segment tower.
    SceneObject* shape = scene.FindTemplate("Ring8");
    if (!shape || !shape->Get<Enemy>()) {
        state.SkipWithError("content has no ring template Ring8");
        return;
    }
    const int parts = shape->Get<Enemy>()->m_numParts;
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
    state.counters["segments"] = static_cast<double>(parts) * length;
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
