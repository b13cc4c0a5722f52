// One headless frame of play on the real content: 30 active rings on a spinning tower, the
// ball bouncing, debris of smashed rings flying, effects and ink splats running.
#include <benchmark/benchmark.h>

#include <memory>

#include "ball/EnemyCollision.h"
#include "ball/PlayerMover.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/headless/HeadlessAudio.h"
#include "flow/GameController.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"

namespace {

using namespace rf;

constexpr float kDt = 1 / 60.0f;
// A ring is smashed every this many frames: about 9 rings' worth of debris in the air, as
// in a fast drive with pauses.
constexpr int kSmashEvery = 20;

struct Game {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    GlobalDataCenter::RunScope data{scene->services()};
    GameController* gc = nullptr;

    explicit Game(int level) {
        scene->random().SetSeed(5);
        scene->SetPhysics(CreateBulletPhysics());
        scene->SetAudio(CreateHeadlessAudio());
        GlobalDataCenter::Instance()->level(level);
        Content::LoadScene(*scene, Resources::ContentDir(scene->services()) + "/scene.json");
        gc = GameController::Instance();
        for (int i = 0; i < 30; ++i) scene->Frame(kDt, kDt);
    }

    // The highest ring still standing, or null when only the finish is left.
    Enemy* TopRing() const {
        SceneObject* core = gc->MLevelController->m_objCore;
        for (size_t i = 0; i < core->childCount(); ++i) {
            Enemy* e = core->child(i)->Get<Enemy>();
            if (e && !e->IsDeath() && core->child(i)->activeInHierarchy()) return e;
        }
        return nullptr;
    }

    // Fewer than 30 rings standing: the frame would no longer show 30 active rings.
    bool Spent() const { return !TopRing() || gc->m_numBricks - gc->m_numKilled < 31; }

    // Smashes the top ring as the driving ball would.
    void Smash() {
        Enemy* ring = TopRing();
        PlayerMover* m = gc->MPlayerMover;
        m->CurAtkPos = Min(ring->sceneObject()->position(), m->CurAtkPos);
        ring->EnemyTriggerEnter(ring->m_parts.empty() ? nullptr : ring->m_parts[0].get(),
                                Vec3::zero());
    }
};

// Argument: the level. Level 9 builds 48 rings, level 25 builds 110; 30 are active at a time.
void BM_PlayFrame(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    long frame = 0;
    for (int i = 0; i < 200; ++i, ++frame) {  // fill the air with debris first
        if (frame % kSmashEvery == 0) game.Smash();
        game.scene->Frame(kDt, kDt);
    }
    for (auto _ : state) {
        if (++frame % kSmashEvery == 0) {
            if (game.Spent()) {  // a new tower, outside the timing
                state.PauseTiming();
                game.gc->Restart();
                for (int i = 0; i < 200; ++i, ++frame) {
                    if (frame % kSmashEvery == 0) game.Smash();
                    game.scene->Frame(kDt, kDt);
                }
                state.ResumeTiming();
            }
            game.Smash();
        }
        game.scene->Frame(kDt, kDt);
    }
    state.counters["components"] = static_cast<double>(game.scene->liveComponents().size());
}
BENCHMARK(BM_PlayFrame)->Arg(9)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace
