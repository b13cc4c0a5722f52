// What drawing remembers from one frame to the next: the poses of the objects the fixed step
// moves (bodies, the camera) at the start and the end of the last step, so a frame can draw
// them part of the way between the two; which bodies were held, so a body that breaks free (a
// smashed segment) is noticed once; the particles' seeds and the draw list builder's lists.
// It reads placements and changes nothing. Each scene has its own.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "platform/DrawList.h"
#include "platform/Layout.h"
#include "platform/Render.h"

namespace rf {

class SceneObject;

class FrameHistory {
public:
    // Follows o through the fixed steps from now on. Cheap to call every frame: the draw list
    // builder calls it for every object it draws that a step may move.
    void Track(const SceneObject* o, long frame);
    // Called by the scene around each fixed step (before FixedUpdate, after the physics).
    void BeginStep();
    void EndStep();
    // Drops the objects not tracked in the given frame and those destroyed.
    void Prune(long frame);

    // The world matrix to draw o with: when nothing but fixed steps has moved o since the end
    // of the last step, its pose at t (0 start, 1 end of that step); otherwise its pose now.
    // False when o is not followed.
    bool DrawnPose(const SceneObject* o, float t, Mat4& world) const;

    // Held bodies: each frame's list replaces the last; WasHeld asks the list of the frame
    // before.
    void BeginHeldList();
    void AddHeld(const void* body) { heldNow_.push_back(body); }
    void EndHeldList();
    bool WasHeld(const void* body) const;

    // Game time at which a followed object's body was seen free after being held (-1: never).
    float FreedAt(const SceneObject* o) const;
    void SetFreedAt(const SceneObject* o, float time);

    size_t trackedCount() const { return tracked_.size(); }

    // Chips thrown off bodies as they break free; simulated with the frame.
    ParticleState debris;
    // Where the seeds of new emitters' generators come from (ParticleSim): the scene's own
    // sequence, so a scene draws the same particles whatever was drawn before it.
    uint32_t particleSeeds = 0x9E3779B9u;

    // The draw list builder's memory: the camera it drew from (looked for again once it is
    // gone) and its lists, kept for their capacity so that a frame allocates nothing once
    // they have grown.
    struct BuilderLists {
        struct Placed {
            size_t index;  // into the list's meshes
            Bounds bounds;
        };
        Ref<Camera> camera;
        std::vector<DrawMesh> transparent;
        std::vector<Placed> casters, receivers;
        std::vector<ParticleEmitter*> emitters;
        std::vector<TrailRenderer*> trails;
        std::vector<LaidOutWidget> widgets;
    };
    BuilderLists builder;

private:
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        bool operator==(const Pose&) const = default;
    };
    struct Entry {
        const SceneObject* object;
        std::shared_ptr<bool> life;
        Pose begin, end;
        bool stepped = false;  // a step has recorded begin and end
        long frame = 0;        // last frame it was tracked in
        float freedAt = -1;
    };
    static Pose PoseOf(const SceneObject* o);

    std::unordered_map<const SceneObject*, Entry> tracked_;
    std::vector<const void*> heldLast_, heldNow_;
};

}  // namespace rf
