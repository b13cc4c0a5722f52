// Conversions between the platform's math types and Bullet's.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "core/Math.h"

namespace rf {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    // Bullet's fourth component is padding and is dropped.
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// Maps a point x to r * x + p: the rotation comes first, so p itself is not turned.
inline btTransform ToBt(Quat r, Vec3 p) {
    return btTransform(ToBt(r), ToBt(p));
}

}  // namespace rf
