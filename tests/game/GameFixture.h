// A small game scene for tests: game controller and fire meter, the ball, a tower of
// 4-segment rings, the UI controller with its windows and HUD, and a sound bank without
// clips (plays still act and are traced). No physics server: contacts are called directly.
#pragma once

#include <string>

#include "ball/EnemyCollision.h"
#include "ball/FireBallProc.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "flow/GameController.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "state/GlobalDataCenter.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"
#include "ui/UIGameWinView.h"
#include "ui/UISettingView.h"
#include "ui/UIStartMenuView.h"

namespace rf::test {

// Describes a scene as JSON text and wraps it in a struct that loads it, runs one frame and then
// hands a test direct access to the parts. The text is wired by references: "#Ring4" names a
// template, "@/Tower:LevelController" a component found from the scene's root, and "@Sphere/Fire"
// a path below the object that holds the field. Tests drive the result in two ways, by stepping
// frames or by calling a segment's contact handlers themselves. Rings and segments are looked up
// again on each call, while the main controllers are fetched once in the constructor.
inline const char* kGameSceneJson = R"JSON({
  "templates": [
    {"name": "Ring4", "components": [{"type": "Enemy", "m_numParts": 4}, {"type": "ParticleController"}],
     "children": [{"name": "Segment", "components": [
       {"type": "MeshRenderer"},
       {"type": "BoxCollider", "isTrigger": true, "center": [0, -0.1, 0.85], "size": [1.0, 0.13, 0.8]},
       {"type": "RigidBody", "useGravity": false, "constraints": 126},
       {"type": "EnemyCollision"}]}]},
    {"name": "Finish", "components": [{"type": "FinishPark"}]},
    {"name": "Pieces", "children": [
       {"name": "P0", "components": [{"type": "MeshRenderer"}, {"type": "RigidBody"}]},
       {"name": "P1", "components": [{"type": "MeshRenderer"}, {"type": "RigidBody"}]},
       {"name": "P2", "components": [{"type": "MeshRenderer"}, {"type": "RigidBody"}]}]},
    {"name": "Puff", "components": [{"type": "ParticleEmitter", "duration": 0.1, "lifetime": 0.4}]}
  ],
  "objects": [
    {"name": "Game", "components": [
      {"type": "GameController", "m_ui": "@/UI:UIController", "m_camera": "@/Rig",
       "MPlayerMover": "@/Ball:PlayerMover", "MLevelController": "@/Tower:LevelController"},
      {"type": "FireBallProc"}]},
    {"name": "Rig"},
    {"name": "Ball", "components": [
      {"type": "RigidBody", "useGravity": false, "constraints": 122},
      {"type": "SphereCollider", "radius": 0.14, "center": [0, 0.17, -0.85]},
      {"type": "ParticleController"},
      {"type": "PlayerMover"},
      {"type": "PlayerController", "m_prefBallParts": "#Pieces", "m_coreSphere": "@Sphere",
       "m_particles": "#Puff", "m_partsFire": "@Sphere/Fire", "m_partsFireStart": "@Sphere/FireStart",
       "m_trail": "@Trail"}],
     "children": [
      {"name": "Sphere", "position": [0, 0.17, -0.85], "components": [{"type": "MeshRenderer"}],
       "children": [{"name": "Fire", "components": [{"type": "ParticleEmitter", "looping": true}]},
                    {"name": "FireStart", "components": [{"type": "ParticleEmitter"}]}]},
      {"name": "Trail", "components": [{"type": "TrailRenderer"}]}]},
    {"name": "Tower", "components": [
      {"type": "LevelController", "m_prefFinish": "#Finish", "m_objCore": "@Core", "m_objCylinder": "@Column",
       "m_settings": [{"length": 40, "startEmpty": 5, "fillMain": 10, "sectorFill": 50,
                       "sectorLenMin": 6, "sectorLenMax": 20, "sectorLenRandom": 5}],
       "m_seetingsLoop": [{"length": 100}]},
      {"type": "EnemyModleController", "m_list": ["#Ring4"]},
      {"type": "EnemySkinController", "m_list": [
        {"colBG1": "#102030", "colBG2": "#405060", "colWall": "#000000", "colBall": "#FF0066",
         "colObj1": "#00B4D8", "colObj2": "#0077B6", "colObj3": "#90E0EF"}]}],
     "children": [{"name": "Core"}, {"name": "Column"}]},
    {"name": "UI", "components": [
      {"type": "UIController", "MUiSettingView": "@HUD:UISettingView", "MGameController": "@/Game:GameController",
       "MMainMenuView": "@Menu:UIStartMenuView", "MUiGameFailView": "@Fail:UIGameFailView",
       "MUiGameWinView": "@Win:UIGameWinView", "MUiMaskView": "@Rate:UIMaskView"}],
     "children": [
      {"name": "HUD", "components": [{"type": "UISettingView"}]},
      {"name": "Menu", "active": false, "components": [{"type": "UIStartMenuView"}]},
      {"name": "Fail", "active": false,
       "components": [{"type": "UIGameFailView", "m_continue": "@Continue", "m_restart": "@Restart"}],
       "children": [
         {"name": "Continue", "components": [{"type": "UIButton"}, {"type": "UIButtonAction", "m_action": "onClickContinue"}]},
         {"name": "Restart", "components": [{"type": "UIButton"}, {"type": "UIButtonAction", "m_action": "onClickRestart"}]}]},
      {"name": "Win", "active": false, "components": [{"type": "UIGameWinView"}],
       "children": [{"name": "Next", "components": [{"type": "UIButton"}, {"type": "UIButtonAction", "m_action": "onClickNext"}]}]},
      {"name": "Rate", "active": false, "components": [{"type": "UIMaskView"}]}]},
    {"name": "Audio", "components": [{"type": "AudioController"}], "children": [
      {"name": "brick", "components": [{"type": "AudioSource"}]},
      {"name": "ball_brick", "components": [{"type": "AudioSource"}]},
      {"name": "jump", "components": [{"type": "AudioSource"}]},
      {"name": "fire_start", "components": [{"type": "AudioSource"}]},
      {"name": "fire_loop", "components": [{"type": "AudioSource", "loop": true}]},
      {"name": "game_over", "components": [{"type": "AudioSource"}]},
      {"name": "game_compl", "components": [{"type": "AudioSource"}]}]}
  ]
})JSON";

// The scene loaded and its first frame run (Start: Restart builds level 1).
struct GameScene {
    // The destructor's body runs before this member is destroyed, so the scene is torn down after
    // the prefs store has been taken out.
    Scene scene;
    // This pointer and those after it are borrowed: the constructor fills them once and nothing
    // here deletes or refreshes them, so they must not be used after the fixture is gone.
    GameController* gc = nullptr;
    FireBallProc* fire = nullptr;
    PlayerMover* mover = nullptr;
    PlayerController* pc = nullptr;
    LevelController* tower = nullptr;
    UIController* ui = nullptr;
    GlobalDataCenter* data = nullptr;

    GameScene() {
        // The store goes in before the data centre is asked for and the scene is loaded, so prefs
        // read by either come from this new in-memory store and not from an earlier test.
        Prefs::Install(Prefs::CreateMemoryStore());
        data = GlobalDataCenter::Instance();
        Content::LoadSceneText(scene, kGameSceneJson, "game fixture");
        // Valid only after the load, since the controller is a component of the "Game" object in
        // the JSON.
        gc = GameController::Instance();
        // The JSON sets MPlayerMover and MLevelController but has no entry for m_fire or
        // MPlayerController. Those two have to be filled in while the scene loads, because they
        // are copied here before the first frame runs.
        fire = gc->m_fire;
        mover = gc->MPlayerMover;
        pc = gc->MPlayerController;
        tower = gc->MLevelController;
        ui = UIController::Instance();
        // "Core" has no children in the JSON, so Ring and Segment have nothing to find until this
        // frame has built the level.
        Frame();
    }
    ~GameScene() { Prefs::Install(nullptr); }

    float dt() const { return scene.fixedDeltaTime(); }
    // One frame of one fixed step.
    void Frame() { scene.Frame(dt(), dt()); }
    // Advances the scene by n * dt(); zero or a negative n runs no frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // This and the next three accessors return the view whether or not its window is showing:
    // Menu, Fail and Win start inactive in the JSON, yet their pointers are set. Test the object's
    // active state to learn if one is open.
    UISettingView* hud() const { return ui->MUiSettingView; }
    UIGameFailView* failView() const { return ui->MUiGameFailView; }
    UIGameWinView* winView() const { return ui->MUiGameWinView; }
    UIStartMenuView* menu() const { return ui->MMainMenuView; }
    RigidBody* ballBody() const { return mover->m_rigBody; }

    // The standing ring at index i of the tower (0 the top).
    Enemy* Ring(size_t i) const { return tower->m_objCore->child(i)->Get<Enemy>(); }
    // Segment s of ring i.
    EnemyCollision* Segment(size_t i, size_t s) const {
        // With m_numParts 4, s runs from 0 to 3. Both indices are child positions read at the time
        // of the call, so if a ring leaves the core, the same i can name a different ring
        // afterwards.
        return Ring(i)->sceneObject()->child(s)->Get<EnemyCollision>();
    }
    // Asks for the base type and gets the ball's SphereCollider, the one collider on that object.
    Collider* BallCollider() const { return mover->sceneObject()->Get<Collider>(); }

    // The ball passes into segment s of ring i, as the physics step reports it.
    void EnterTrigger(size_t i, size_t s = 0) { Segment(i, s)->OnTriggerEnter(BallCollider()); }
    // The ball's body starts touching segment s of ring i.
    void Touch(size_t i, size_t s = 0) {
        // Describes the other party as the segment sees it, which is the ball. Just these three
        // fields are filled; the rest keep their defaults, so a handler gets no real contact data
        // from here. The call is made whatever the segment's isTrigger flag says and wherever the
        // ball is: in the template the box is centred at z 0.85 and the ball's sphere at z -0.85,
        // on opposite sides of the axis, and no overlap is checked.
        Collision c;
        c.gameObject = mover->sceneObject();
        c.collider = BallCollider();
        c.rigidbody = ballBody();
        Segment(i, s)->OnCollisionEnter(c);
    }
};

}  // namespace rf::test
