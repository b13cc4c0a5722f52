// Owner of a run: builds the level, relays touches to the ball, follows the ball with the
// camera rig, scores every smashed ring and ends the run at a crash or at the finish.
#pragma once

#include <optional>

#include "platform/Haptics.h"
#include "platform/Scene.h"

namespace rf {

class UIController;
class PlayerMover;
class PlayerController;
class LevelController;
class BGColorController;
class FireBallProc;
class UISettingView;
class CameraShake;
class GhostBall;

class GameController : public ComponentOf<GameController> {
public:
    ~GameController() override;
    void OnCreate() override;

    // The controller made or woken last; null once it is destroyed.
    static GameController* Instance() { return _instance; }

    Ref<UIController> m_ui;
    Ref<SceneObject> m_camera;  // the camera rig; follows the ball's height
    Ref<PlayerMover> MPlayerMover;
    Ref<PlayerController> MPlayerController;  // found on MPlayerMover's object at wake
    Ref<LevelController> MLevelController;
    Ref<BGColorController> MBg;
    Ref<FireBallProc> m_fire;  // found on this object at wake
    Ref<CameraShake> m_shake;  // on the camera under the rig, found at wake; may be none
    Ref<GhostBall> m_ghost;    // the kept run's ghost and the live run's recorder; may be none
    int m_numBricks = 0;       // rings in the current tower
    int m_numKilled = 0;       // rings smashed since the last Restart (a continue keeps it)
    bool m_bContinue = false;  // the run's one continue has been used
    float m_pitch = 1.0f;      // pitch of the next "brick" sound
    Vec3 m_startPos;           // the ball's world position when the scene loaded
    bool m_finished = false;   // the finish has been reached in this run

    // Starts a fresh run of the stored level.
    void Restart();
    // Resumes a crashed run with the ball on the highest ring still standing.
    void Continue();
    // Touch down (true) or up (false).
    void onClick(bool pressed);
    // One ring smashed: sound, score, progress, next ring shown, fire meter, super mode. The
    // smash is heard from where the smashed segment is on the screen (centred without one).
    void onBrickCrash(std::optional<Vec3> where = std::nullopt);
    // The ball died: fail screen, best score, score cleared.
    void onCrash();
    // The ball reached the finish platform; later calls in the same run are ignored.
    void onFinish();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    void ResetFire();
    // A pulse of the device's vibrator, unless the player switched vibration off.
    void Vibrate(Haptics::Pulse pulse);
    UISettingView* Hud() const;
    static GameController* _instance;
};

}  // namespace rf
