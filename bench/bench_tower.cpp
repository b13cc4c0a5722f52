// Building a level's tower: 200 rings of 10 segments from the shipped ring template, as the
// game does at every restart (the previous tower is cleared in the same call).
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

void BuildTower(benchmark::State& state, bool withPhysics) {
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
    tall.length = 200;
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
        state.PauseTiming();
        scene.Frame(0, 0);  // frees what the rebuild destroyed, as the next frame would
        state.ResumeTiming();
    }
    state.counters["segments"] = 2000;
}

void BM_BuildTower200(benchmark::State& state) {
    BuildTower(state, true);
}
void BM_BuildTower200_NoPhysics(benchmark::State& state) {
    BuildTower(state, false);
}

}  // namespace

BENCHMARK(BM_BuildTower200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTower200_NoPhysics)->Unit(benchmark::kMillisecond);
