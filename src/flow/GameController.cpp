/*
 * Runs one attempt at a level by joining the ball, the tower, the fire meter, the screen views and
 * the sound. Awake finds the neighbouring components and Start calls Restart, which builds the
 * tower and resets the counters. Touches then arrive through onClick and smashes through
 * onBrickCrash, until onCrash or onFinish ends the run. Update mirrors the fire meter to the
 * screen, while FixedUpdate moves the camera rig and lowers the pitch.
 */
#include "flow/GameController.h"

#include <algorithm>

#include "ball/FireBallProc.h"
#include "ball/GhostBall.h"
#include "ball/PlayerController.h"
#include "ball/PlayerMover.h"
#include "core/Trace.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "presentation/AudioController.h"
#include "presentation/BGColorController.h"
#include "presentation/CameraShake.h"
#include "state/GlobalDataCenter.h"
#include "tower/EnemyModleController.h"
#include "tower/EnemySkinController.h"
#include "tower/LevelController.h"
#include "ui/UIController.h"
#include "ui/UISettingView.h"

namespace rf {

RF_COMPONENT(GameController);

GameController* GameController::_instance = nullptr;

namespace {
constexpr float kPitchStep = 0.06f;    // rise of the smash pitch per ring
// One smash's rise wears off in six fixed steps: 1.06 is down to 1.005 after five, and the sixth
// is held at the floor. Quicker smashes build the pitch up.
constexpr float kPitchDecay = 0.011f;  // fall per fixed step
constexpr float kPitchFloor = 1.0f;
constexpr float kCameraFollow = 0.1f;  // share of the height gap the rig closes per fixed step
constexpr int kCameraMinRings = 3;     // below this many standing rings the rig stays put
constexpr int kContinueAfter = 10;     // a continue needs more smashes than this
constexpr float kWarnFill = 0.2f;      // fire meter level under which the warning shows
}  // namespace

void GameController::OnCreate() {
    _instance = this;
}

GameController::~GameController() {
    // Cleared only if still ours: a newer controller may have taken the slot already, and it must
    // stay registered.
    if (_instance == this) _instance = nullptr;
}

void GameController::OnDestroy() {
    // The same test keeps an older controller from removing the touch handler while a newer one is
    // registered.
    if (_instance == this) Input::SetTouchHandler(services(), nullptr);
}

void GameController::Awake() {
    // The screen's touch: pressed when a finger goes down, released when it lifts. Presses on
    // a control reach that control instead (UIController).
    Input::SetTouchHandler(services(), [](bool pressed) {
        // The handler captures nothing and looks the controller up at each touch, so it never
        // holds a pointer to a destroyed one.
        if (GameController* gc = GameController::Instance()) gc->onClick(pressed);
    });
    if (MPlayerMover) {
        // Taken before Start begins the first run, since Restart puts the ball back here.
        m_startPos = MPlayerMover->sceneObject()->position();
        MPlayerController = MPlayerMover->sceneObject()->Get<PlayerController>();
    }
    m_fire = GetComponent<FireBallProc>();
    if (m_camera) m_shake = m_camera->GetInChildren<CameraShake>();
}

void GameController::Start() {
    scene()->targetFrameRate = 60;
    Restart();
}

void GameController::Restart() {
    Trace::Emit("restart");
    m_pitch = 0;  // the next fixed step lifts it to the floor
    m_numKilled = 0;
    m_bContinue = false;
    m_finished = false;
    if (MPlayerMover) {
        MPlayerMover->sceneObject()->SetPosition(m_startPos);
        MPlayerMover->Init();
    }
    if (MPlayerController) {
        MPlayerController->Init();
        MPlayerController->SetSuperStatus(false);
    }
    int level = GlobalDataCenter::Instance()->level();
    EnemyModleController* shapes = EnemyModleController::Instance();
    EnemySkinController* skins = EnemySkinController::Instance();
    EnemySkinColor palette = skins ? skins->GetSkin(level) : EnemySkinColor{};
    SceneObject* shape = shapes ? shapes->GetShape(level) : nullptr;
    // Without a tower builder the count is 0, which keeps the progress at 0 and the camera rig
    // still.
    m_numBricks = MLevelController ? MLevelController->Build(level, palette, shape) : 0;
    UISettingView* hud = Hud();
    if (hud) hud->ShowFireBar(false, ColorRGBA::white());
    if (MBg) MBg->SetColor(palette.colBG1, palette.colBG2);
    if (MPlayerController) MPlayerController->SetBallColor(palette.colBall);
    if (m_ghost) m_ghost->LevelStarted(level, palette.colBall);
    if (hud) {
        hud->SetColor(palette.colBall);
        hud->FitReadable(palette.colBall);
    }
    if (m_camera) m_camera->SetPosition(Vec3::zero());
    if (UIController* ui = UIController::Instance()) ui->DebugOut("HAS BANNER !!!");
}

// Leaves m_numKilled alone, so progress goes on from where the crash left it. Setting m_bContinue
// makes the next onCrash offer no further continue.
void GameController::Continue() {
    Trace::Emit("continue");
    m_bContinue = true;
    Vec3 pos = MLevelController ? MLevelController->TopFigurePos() : Vec3::zero();
    if (MPlayerMover) {
        MPlayerMover->Init(pos);
        if (PlayerController* pc = MPlayerMover->sceneObject()->Get<PlayerController>()) pc->Init();
    }
}

// The menu and the ghost react to presses only; the mover gets releases too, because it has to
// know when the finger lifts.
void GameController::onClick(bool pressed) {
    Trace::Emit("input", {{"pressed", pressed}});
    if (pressed && m_ui) m_ui->ShowMainMenu(false);
    if (pressed && m_ghost) m_ghost->Pressed();
    if (MPlayerMover) MPlayerMover->PresseMove(pressed);
}

void GameController::onBrickCrash(std::optional<Vec3> where) {
    // The sound takes the pitch as it stands and the rise applies to the next smash, so the first
    // one after a quiet spell plays at the floor, 1.0, and a prompt second one slightly higher.
    float pitch = m_pitch;
    float pan = 0;
    if (Camera* eye = where && m_camera ? m_camera->GetInChildren<Camera>() : nullptr)
        pan = StereoPanOf(*eye->sceneObject(), *where);
    AudioController::PlayPitch("brick", pitch, 0, pan);
    m_pitch += kPitchStep;
    m_numKilled += 1;
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // Read before the meter advances: the smash that ignites fire mode scores 1.
    bool fireBefore = m_fire && m_fire->m_fire;
    // From 10 points, a smash gives 12 if fire mode was already on and 11 if not.
    int scores = data->scores() + (fireBefore ? 2 : 1);
    data->scores(scores);
    // Traced before the meter advances, so a fire-mode change it causes comes after it.
    if (Trace::On())
        Trace::Emit(
            "smash",
            {{"killed", m_numKilled}, {"score", scores}, {"fire", fireBefore}, {"pitch", pitch}});
    if (UISettingView* hud = Hud()) {
        float progress =
            m_numBricks > 0 ? static_cast<float>(m_numKilled) / static_cast<float>(m_numBricks) : 0;
        hud->UpdateUI(progress, scores);
    }
    if (MLevelController) MLevelController->UpdateVisible();
    if (m_fire) m_fire->onKillBrick();
    // The meter has just advanced, so super mode is brought into line with it here. SetSuperStatus
    // is called only when the two differ, not at each smash.
    if (MPlayerController && m_fire) {
        bool fire = m_fire->m_fire;
        if (fire && !MPlayerController->_mSuperTime)
            MPlayerController->SetSuperStatus(true);
        else if (!fire && MPlayerController->_mSuperTime)
            MPlayerController->SetSuperStatus(false);
    }
    // Smashes made while fire mode was already on give no pulse. The one that ignites it gives
    // Fire, and one that leaves the meter filling gives Smash.
    if (m_fire && !fireBefore) {
        if (m_fire->m_fire)
            Vibrate(Haptics::Pulse::Fire);
        else if (m_fire->m_accFire)
            Vibrate(Haptics::Pulse::Smash);
    }
}

void GameController::Vibrate(Haptics::Pulse pulse) {
    if (!GlobalDataCenter::Instance()->muteVibro()) Haptics::Play(services(), pulse);
}

void GameController::onCrash() {
    AudioController::Play("game_over", 0);
    Vibrate(Haptics::Pulse::Crash);
    if (m_shake) m_shake->Kick();
    // With 10 rings smashed no continue is offered, with 11 it is, unless the run has used its
    // own.
    bool canContinue = !m_bContinue && m_numKilled > kContinueAfter;
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    // Read once at the top because the stored score is cleared at the end; the fail screen and the
    // best score both need the value from before that.
    int scores = data->scores();
    Trace::Emit("crash", {{"canContinue", canContinue}, {"score", scores}});
    if (m_ui) m_ui->ShowGameOver(canContinue, scores);
    ResetFire();
    data->bestScores(scores);
    data->scores(0);
}

void GameController::onFinish() {
    // Only Restart lowers this flag, so a repeated call can't show the win screen or tell the
    // ghost twice.
    if (m_finished) return;
    m_finished = true;
    int level = GlobalDataCenter::Instance()->level();
    Trace::Emit("finish", {{"level", level}});
    AudioController::Play("game_compl", 0);
    if (m_ui) m_ui->ShowWin(level);
    if (m_ghost) m_ghost->Won();
    ResetFire();
    if (m_ui) m_ui->ShowRateUS(false);
}

void GameController::ResetFire() {
    // The same four assignments as the meter's own Reset.
    if (m_fire) m_fire->Reset();
}

UISettingView* GameController::Hud() const {
    return m_ui ? m_ui->MUiSettingView.get() : nullptr;
}

void GameController::Update() {
    if (!m_fire) return;
    bool fire = m_fire->m_fire;
    if (UISettingView* hud = Hud()) {
        hud->m_targetCircleAmount = m_fire->m_fireFill;
        hud->ShowFireBar(fire || m_fire->m_accFire, fire ? ColorRGBA::red() : ColorRGBA::white());
        // A fill of 0.15 warns while fire mode burns, but not while the meter is still filling up
        // towards it.
        hud->ShowWarningFire(fire && m_fire->m_fireFill < kWarnFill);
        hud->ShowFireGlow(fire);
    }
    // Catches fire mode ending between smashes, when onBrickCrash isn't there to notice. Super
    // mode is never switched on here.
    if (!fire && MPlayerController && MPlayerController->_mSuperTime)
        MPlayerController->SetSuperStatus(false);
}

void GameController::FixedUpdate() {
    // In a tower of 20 rings the rig follows up to the 17th smash, with 3 left standing, and stops
    // at the 18th.
    if (m_camera && MPlayerMover && m_numBricks - m_numKilled >= kCameraMinRings) {
        Vec3 c = m_camera->position();
        Vec3 p = MPlayerMover->PlayerPos();
        // A gap of 10 closes by 1 in the first step and by 0.9 in the next, so the rig eases in
        // and doesn't jump. It follows upwards as well as downwards.
        float y = c.y + (p.y - c.y) * kCameraFollow;
        m_camera->SetPosition({0, y, c.z});
    }
    m_pitch = std::max(m_pitch - kPitchDecay, kPitchFloor);
}

// MPlayerController, m_fire and m_shake are not listed, as Awake finds them itself.
void GameController::Fields(FieldVisitor& v) {
    Field(v, "m_ui", m_ui);
    Field(v, "m_camera", m_camera);
    Field(v, "MPlayerMover", MPlayerMover);
    Field(v, "MLevelController", MLevelController);
    Field(v, "MBg", MBg);
    Field(v, "m_ghost", m_ghost);
}

// Returns the first problem found, or an empty string. The mover is tested first because the next
// test reads its object.
std::string GameController::Validate() const {
    if (!MPlayerMover) return "MPlayerMover: the ball's PlayerMover is required";
    if (!MPlayerMover->sceneObject()->Get<PlayerController>())
        return "MPlayerMover: the ball needs a PlayerController next to its PlayerMover";
    if (!MLevelController) return "MLevelController: the tower builder is required";
    if (!sceneObject()->Get<FireBallProc>()) return "needs a FireBallProc on its object";
    return {};
}

}  // namespace rf
