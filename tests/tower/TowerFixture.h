// A small tower scene built in code: a ring template with one segment, a finish template,
// the core and the column, and the builder wired to them.
#pragma once

#include <string>
#include <vector>

#include "ball/EnemyCollision.h"
#include "core/Log.h"
#include "effects/ParticleController.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"
#include "tower/FinishPark.h"
#include "tower/LevelController.h"

namespace rf::test {

// Segment centre distance from the ring's axis, so that positions show the angle.
constexpr float kSegmentRadius = 0.85f;

// Makes a single segment whatever parts is; the count goes into m_numParts and no further segments
// are made here.
inline SceneObject* MakeRingTemplate(Scene& scene, const std::string& name, int parts) {
    SceneObject* ring = scene.CreateTemplate(name);
    ring->Add<Enemy>()->m_numParts = parts;
    ring->Add<ParticleController>();
    SceneObject* seg = scene.CreateObject("Segment", ring);
    seg->SetLocalPosition({0, 0, kSegmentRadius});
    seg->Add<MeshRenderer>();
    auto* col = seg->Add<BoxCollider>();
    col->isTrigger = true;
    col->size = {0.5f, 0.13f, 0.8f};
    seg->Add<RigidBody>()->constraints = kFreezeAll;
    seg->Add<EnemyCollision>();
    return ring;
}

// The six colours all differ, so a test can tell from a material's colour which palette entry
// reached it.
inline EnemySkinColor TestPalette() {
    EnemySkinColor p;
    p.colBG1 = {0.9f, 0.8f, 0.7f, 1};
    p.colBG2 = {0.5f, 0.6f, 0.7f, 1};
    p.colWall = {0.05f, 0.05f, 0.1f, 1};
    p.colBall = {0, 1, 0, 1};
    p.colObj1 = {1, 0, 0, 1};
    p.colObj2 = {0, 0, 1, 1};
    return p;
}

// The pointers are borrowed from scene and never deleted here. A copy would still point into the
// first object's scene, so keep one TowerScene in place for the whole test.
struct TowerScene {
    Scene scene;
    SceneObject* ringTemplate = nullptr;
    SceneObject* finishTemplate = nullptr;
    SceneObject* root = nullptr;
    SceneObject* core = nullptr;
    SceneObject* column = nullptr;
    LevelController* builder = nullptr;

    explicit TowerScene(int parts = 8) {
        ringTemplate = MakeRingTemplate(scene, "Ring", parts);
        finishTemplate = scene.CreateTemplate("Finish");
        auto* park = finishTemplate->Add<FinishPark>();
        SceneObject* top = scene.CreateObject("Top", finishTemplate);
        park->m_topObj = top->Add<MeshRenderer>();
        root = scene.CreateObject("Tower");
        core = scene.CreateObject("Core", root);
        column = scene.CreateObject("Column", root);
        builder = root->Add<LevelController>();
        builder->m_prefFinish = finishTemplate;
        builder->m_objCore = core;
        builder->m_objCylinder = column;
        // One default config in each list, so neither is empty. A test that needs particular
        // lengths or fills changes them before calling Build.
        builder->m_settings = {EnemyConfig{}};
        builder->m_seetingsLoop = {EnemyConfig{}};
    }

    int Build(int level) { return builder->Build(level, TestPalette(), ringTemplate); }

    // k counts the core's children in order and must be below their number; Walls uses the result
    // without a null check, so that child must carry an Enemy.
    Enemy* Ring(size_t k) const { return core->child(k)->Get<Enemy>(); }

    // Which segments of ring k are dark walls.
    std::vector<bool> Walls(size_t k) const {
        std::vector<bool> out;
        for (auto& p : Ring(k)->m_parts) out.push_back(p->isBoss);
        return out;
    }

    // Steps while t is below seconds, so a part frame rounds up: Run(0.1f, 0.04f) runs frames at t
    // = 0, 0.04 and 0.08, which is 0.12 s in all.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt) scene.Frame(dt, dt);
    }
};

// Collects platform log lines while alive.
struct LogCapture {
    // Declared before id, so the vector exists by the time id's initialiser subscribes the
    // callback that fills it.
    std::vector<std::string> lines;
    int id;
    // The callback holds this, so the capture must not be copied or moved while subscribed. The
    // level is ignored: lines of all levels are kept.
    LogCapture()
        : id(Log::Subscribe([this](Log::Level, const std::string& m) { lines.push_back(m); })) {}
    ~LogCapture() { Log::Unsubscribe(id); }
    // Matches whole lines, not parts of them; each comparison adds 0 or 1.
    int Count(const std::string& msg) const {
        int n = 0;
        for (auto& l : lines) n += l == msg;
        return n;
    }
};

}  // namespace rf::test
