/*
 * Turns the live scene into the few figures a player weighs in a frame. ShapeOf measures the ball,
 * StandingRings and NextRing pick the rings, and ClearanceDeg, DriveTime and InView relate that
 * shape to one ring. Nothing is kept between calls, so a shape or a ring pointer tells only how
 * the scene stood when it was read.
 */
#include "bot/TowerView.h"

#include <algorithm>
#include <cmath>

#include "ball/EnemyCollision.h"
#include "ball/PlayerMover.h"
#include "flow/GameController.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "tower/Enemy.h"
#include "tower/LevelController.h"
#include "tower/RotateComponent.h"

namespace rf::bot {

namespace {
// Distance within which the physics reports two shapes as touching, world units.
constexpr float kTouch = 0.001f;
}  // namespace

BallShape ShapeOf(PlayerMover* mover) {
    BallShape b;
    SceneObject* ball = mover->sceneObject();
    b.centre = ball->position();
    if (auto* s = ball->Get<SphereCollider>()) {
        b.centre = ball->TransformPoint(s->center);
        Vec3 k = ball->lossyScale();
        // The largest axis scale counts, so an unevenly scaled ball is taken at its widest: radius
        // 0.1 under scale (1, 2, 1) gives 0.2.
        b.radius = s->radius * std::max({std::fabs(k.x), std::fabs(k.y), std::fabs(k.z)});
    }
    float reach = std::sqrt(b.centre.x * b.centre.x + b.centre.z * b.centre.z);
    // Half the angle between the tangents from the axis: radius 0.15 at reach 1.5 gives asin(0.1),
    // about 5.7 degrees. Once the ball covers the axis the ratio would leave the domain of asin,
    // hence 90.
    b.halfAngleDeg = reach > b.radius ? std::asin(b.radius / reach) * kRad2Deg : 90.0f;
    return b;
}

std::vector<Enemy*> StandingRings(GameController* gc, size_t max) {
    std::vector<Enemy*> rings;
    SceneObject* core = gc->MLevelController ? gc->MLevelController->m_objCore.get() : nullptr;
    if (!core) return rings;
    // Nothing is sorted here: the top-down order is the child order of the core, and NextRing
    // relies on it.
    for (size_t i = 0; i < core->childCount() && rings.size() < max; ++i) {
        SceneObject* o = core->child(i);
        Enemy* e = o->Get<Enemy>();
        if (e && o->activeInHierarchy() && o->childCount() > 0 && !e->IsDeath()) rings.push_back(e);
    }
    return rings;
}

Enemy* NextRing(GameController* gc) {
    std::vector<Enemy*> r = StandingRings(gc, 1);
    return r.empty() ? nullptr : r[0];
}

float TopOf(Enemy* ring) {
    SceneObject* ro = ring->sceneObject();
    for (size_t i = 0; i < ro->childCount(); ++i)
        if (auto* col = ro->child(i)->Get<Collider>()) return col->bounds().max().y;
    return ro->position().y;
}

float SpinOf(Enemy* ring) {
    for (SceneObject* p = ring->sceneObject()->parent(); p; p = p->parent())
        if (auto* spin = p->Get<RotateComponent>()) return spin->m_speed;
    return 0;
}

float ClearanceDeg(const BallShape& ball, Enemy* ring, float ahead) {
    const Vec3& c = ball.centre;
    if (c.x * c.x + c.z * c.z < 1e-8f) return kNoDark;
    SceneObject* ro = ring->sceneObject();
    Quat turn = AngleAxis(SpinOf(ring) * ahead, Vec3::up());
    size_t n = ro->childCount();
    float halfSeg = 180.0f / static_cast<float>(std::max<size_t>(n, 1));
    Vec3 ballDir = Normalize({c.x, 0, c.z});
    float clear = kNoDark;
    for (size_t i = 0; i < n; ++i) {
        SceneObject* seg = ro->child(i);
        auto* part = seg->Get<EnemyCollision>();
        if (!part || !part->isBoss) continue;
        // A segment stands at its own centre: its direction from the axis is its angle.
        Vec3 d = turn * (seg->position() - ro->position());
        Vec3 segDir = Normalize({d.x, 0, d.z});
        // Rounding can carry the dot product just past 1, where acos gives NaN.
        float apart = std::acos(std::clamp(Dot(segDir, ballDir), -1.0f, 1.0f)) * kRad2Deg;
        // With 12 children halfSeg is 15; for a ball half angle of 5.7, centres 30 degrees apart
        // leave 9.3 clear, and 10 apart give -10.7, an overlap.
        clear = std::min(clear, apart - halfSeg - ball.halfAngleDeg);
    }
    return clear;
}

float DriveTime(const BallShape& ball, float velocity, Enemy* ring) {
    float gap = ball.centre.y - ball.radius - TopOf(ring) - kTouch;
    if (!(velocity > 0) || gap <= 0) return 0;
    return gap / velocity;
}

bool InView(GameController* gc, const BallShape& ball, Enemy* ring) {
    SceneObject* rig = gc->m_camera.get();
    if (!rig) return true;
    Camera* cam = rig->Get<Camera>();
    for (size_t i = 0; !cam && i < rig->childCount(); ++i) cam = rig->child(i)->Get<Camera>();
    if (!cam) return true;
    SceneObject* eye = cam->sceneObject();
    Vec3 p{ball.centre.x, TopOf(ring), ball.centre.z};
    Vec3 d = p - eye->position();
    float ahead = Dot(d, eye->TransformDirection(Vec3::forward()));
    // Points behind the eye must go first, since the absolute ratio below would mirror them into
    // view.
    if (ahead <= 0) return false;
    float up = Dot(d, eye->TransformDirection(Vec3::up()));
    return std::fabs(up / ahead) <= std::tan(cam->fieldOfView * 0.5f / kRad2Deg);
}

}  // namespace rf::bot
