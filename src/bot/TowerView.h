// What a player reads off the scene: the ball's shape, the rings still standing below it, where
// their dark segments will be when the ball gets there, and whether a ring is on screen. Shared
// by the players; reading changes nothing in the scene.
#pragma once

#include <vector>

#include "core/Math.h"

namespace rf {
class Enemy;
class GameController;
class PlayerMover;
class SceneObject;
}  // namespace rf

namespace rf::bot {

// The ball as a player sees it: its collider's centre and radius, and half the angle it covers
// seen from the tower axis.
struct BallShape {
    Vec3 centre;
    float radius = 0.15f;
    float halfAngleDeg = 90;
};
BallShape ShapeOf(PlayerMover* mover);

// The rings still standing (active, with their segments, not broken), from the top down, at
// most max of them.
std::vector<Enemy*> StandingRings(GameController* gc, size_t max);
// The highest ring still standing: the one the ball meets next; null when only the finish is
// left.
Enemy* NextRing(GameController* gc);

// World height of the ring's segment tops.
float TopOf(Enemy* ring);
// Spin of the tower the ring stands in, radians per second about the vertical axis.
float SpinOf(Enemy* ring);

// Degrees between the ball and the nearest dark segment of ring, edge to edge, after ahead
// seconds more of spin: negative when the ball would come down on one; a large number when
// the ring has none.
float ClearanceDeg(const BallShape& ball, Enemy* ring, float ahead);
constexpr float kNoDark = 360;

// Seconds a drive at velocity (units a second) takes from where the ball is to bring its
// collider onto the ring's top; 0 when it touches already.
float DriveTime(const BallShape& ball, float velocity, Enemy* ring);

// Whether the part of ring under the ball lies in the game camera's view (the camera's
// vertical field of view); true when the scene has no camera to ask.
bool InView(GameController* gc, const BallShape& ball, Enemy* ring);

}  // namespace rf::bot
