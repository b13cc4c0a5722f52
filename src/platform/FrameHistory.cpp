/*
 * Keeps tracked objects' poses from the start and end of the latest fixed step and blends them for
 * drawing. Track must come first, BeginStep and EndStep bracket the step, and DrawnPose reads the
 * result. Entries are keyed by raw pointer, so the life token is checked before a stored object is
 * touched. Held bodies live in two separate lists, swapped once per frame.
 */
#include "platform/FrameHistory.h"

#include <algorithm>

#include "platform/Scene.h"

namespace rf {

FrameHistory::Pose FrameHistory::PoseOf(const SceneObject* o) {
    return {o->position(), o->rotation(), o->lossyScale()};
}

void FrameHistory::Track(const SceneObject* o, long frame) {
    auto [it, added] = tracked_.try_emplace(o);
    Entry& e = it->second;
    if (added) {
        e.object = o;
        e.life = o->LifeToken();
    }
    e.frame = frame;
}

void FrameHistory::BeginStep() {
    for (auto& [o, e] : tracked_)
        if (*e.life) e.begin = PoseOf(o);
}

void FrameHistory::EndStep() {
    for (auto& [o, e] : tracked_)
        if (*e.life) {
            e.end = PoseOf(o);
            e.stepped = true;
        }
}

void FrameHistory::Prune(long frame) {
    std::erase_if(tracked_,
                  [frame](const auto& kv) { return !*kv.second.life || kv.second.frame != frame; });
}

bool FrameHistory::DrawnPose(const SceneObject* o, float t, Mat4& world) const {
    auto it = tracked_.find(o);
    if (it == tracked_.end() || !*it->second.life) return false;
    const Entry& e = it->second;
    // An exact mismatch with the end pose means something else moved the object since, so blending
    // would draw it at a stale place.
    if (!e.stepped || PoseOf(o) != e.end) {
        world = o->localToWorld();
        return true;
    }
    t = Clamp01(t);
    Quat a = e.begin.rotation, b = e.end.rotation;
    // The short way round: q and -q are the same rotation.
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) b = {-b.x, -b.y, -b.z, -b.w};
    // Blending by component shortens the quaternion: halfway between two with dot product 0 its
    // length is about 0.71, hence the normalizing.
    Quat r = NormalizeQ({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                         a.w + (b.w - a.w) * t});
    world = Mat4::TRS(Lerp(e.begin.position, e.end.position, t), r,
                      Lerp(e.begin.scale, e.end.scale, t));
    return true;
}

void FrameHistory::BeginHeldList() {
    heldNow_.clear();
}

void FrameHistory::EndHeldList() {
    // WasHeld's binary search needs this order.
    std::sort(heldNow_.begin(), heldNow_.end());
    std::swap(heldLast_, heldNow_);
}

bool FrameHistory::WasHeld(const void* body) const {
    return std::binary_search(heldLast_.begin(), heldLast_.end(), body);
}

float FrameHistory::FreedAt(const SceneObject* o) const {
    auto it = tracked_.find(o);
    // An object not followed also gives -1.
    return it == tracked_.end() ? -1 : it->second.freedAt;
}

void FrameHistory::SetFreedAt(const SceneObject* o, float time) {
    if (auto it = tracked_.find(o); it != tracked_.end()) it->second.freedAt = time;
}

}  // namespace rf
