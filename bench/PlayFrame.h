// The frame of play the renderer benchmarks draw: the real game scene at 1080 x 1920 with 60
// rings in view, fire mode, smashes every 20 frames (debris, chips, splats) and a HUD like the
// game's, drawn by the GL renderer it is given.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ball/EnemyCollision.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "drivers/bullet/Bullet.h"
#include "drivers/gl/GlRenderer.h"
#include "drivers/headless/HeadlessAudio.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/DrawList.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"

namespace rf::bench {

constexpr float kDt = 1 / 60.0f;
constexpr int kW = 1080, kH = 1920;
constexpr int kRingsInView = 60;
constexpr int kSmashEvery = 20;

inline std::vector<std::string> Fonts() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

// A HUD like the game's: level badges and bar, the score, the fire meter.
inline void AddHud(DrawList& l) {
    auto image = [&](Rect r, ColorRGBA c, float radius, FillMethod fill = FillMethod::None,
                     float amount = 1) {
        DrawWidget w;
        w.rect = r;
        w.color = c;
        w.cornerRadius = radius;
        w.fillMethod = fill;
        w.fillAmount = amount;
        l.widgets.push_back(w);
    };
    auto text = [&](Rect r, float size, const std::string& s, ColorRGBA c) {
        DrawWidget w;
        w.kind = DrawWidget::Text;
        w.rect = r;
        w.fontSize = size;
        w.firstRun = static_cast<uint32_t>(l.runs.size());
        w.runCount = 1;
        l.runs.push_back(
            {static_cast<uint32_t>(l.text.size()), static_cast<uint32_t>(s.size()), c});
        l.text += s;
        l.widgets.push_back(w);
    };
    image({190, 120, 700, 36}, {1, 1, 1, 0.35f}, 18);
    image({190, 120, 700, 36}, {0.2f, 0.5f, 1, 1}, 18, FillMethod::Horizontal, 0.4f);
    image({90, 90, 96, 96}, {0.2f, 0.5f, 1, 1}, 48);
    image({894, 90, 96, 96}, {1, 1, 1, 0.6f}, 48);
    text({90, 90, 96, 96}, 48, "13", {1, 1, 1, 1});
    text({894, 90, 96, 96}, 48, "14", {1, 1, 1, 1});
    text({0, 220, kW, 160}, 120, "1234", {0.56f, 0.25f, 0.26f, 1});
    image({460, 1300, 160, 160}, {1, 0.2f, 0.1f, 0.85f}, 80, FillMethod::Radial, 0.7f);
}

struct PlayFrame {
    gl::GlRenderer* renderer = nullptr;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    GlobalDataCenter::RunScope data{scene->services()};
    GameController* gc = nullptr;
    DrawList list;
    long frame = 0;

    // The game at level 25 (110 rings) drawn by r, 200 frames in.
    explicit PlayFrame(std::unique_ptr<gl::GlRenderer> r) {
        renderer = r.get();
        scene->random().SetSeed(5);
        scene->SetPhysics(CreateBulletPhysics());
        scene->SetAudio(CreateHeadlessAudio());
        scene->SetRender(std::move(r));
        scene->SetViewport(kW, kH);
        GlobalDataCenter::Instance()->level(25);  // 110 rings
        Content::LoadScene(*scene, Resources::ContentDir(scene->services()) + "/scene.json");
        gc = GameController::Instance();
        ShowRings();
        gc->MPlayerController->SetSuperStatus(true);
        for (int i = 0; i < 200; ++i) Step();
    }

    // 60 rings active, and a camera that takes them all in.
    void ShowRings() {
        SceneObject* core = gc->MLevelController->m_objCore;
        for (size_t i = 0; i < core->childCount() && i < kRingsInView + 10; ++i)
            core->child(i)->SetActive(true);
        for (Component* c : scene->liveComponents())
            if (c && IsExactly<Camera>(*c)) static_cast<Camera*>(c)->fieldOfView = 110;
    }
    Enemy* TopRing() const {
        SceneObject* core = gc->MLevelController->m_objCore;
        for (size_t i = 0; i < core->childCount(); ++i) {
            Enemy* e = core->child(i)->Get<Enemy>();
            if (e && !e->IsDeath() && core->child(i)->activeInHierarchy()) return e;
        }
        return nullptr;
    }
    void Step() {
        if (gc->m_numBricks - gc->m_numKilled < kRingsInView + 5) {  // a fresh tower
            gc->Restart();
            ShowRings();
            gc->MPlayerController->SetSuperStatus(true);
        }
        if (++frame % kSmashEvery == 0) {
            if (Enemy* ring = TopRing()) {
                PlayerMover* m = gc->MPlayerMover;
                m->CurAtkPos = Min(ring->sceneObject()->position(), m->CurAtkPos);
                ring->EnemyTriggerEnter(ring->m_parts.empty() ? nullptr : ring->m_parts[0].get(),
                                        Vec3::zero());
                ShowRings();
            }
            gc->MPlayerController->SetSuperStatus(true);
        }
        scene->Frame(kDt, kDt);
    }
    // The scene's own drawing phase is bypassed: the benchmark builds and submits the list
    // itself, so that it can add the HUD and time the two apart from the game's frame.
    void BuildAndSubmit() {
        BuildDrawList(*scene, kW, kH, scene->stepInterpolation(), list);
        AddHud(list);
        renderer->Draw(list);
    }
};

}  // namespace rf::bench
