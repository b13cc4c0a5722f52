// The Scene, one run's world. Including it gives the whole scene graph: Component.h,
// ComponentOf.h and SceneObject.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Random.h"
#include "platform/Component.h"
#include "platform/ComponentOf.h"
#include "platform/SceneObject.h"

namespace rf {

class Services;
struct ContactEvent;
class PhysicsServer;
class AudioServer;
class RenderServer;
class FrameHistory;
struct DrawList;
class InputSource;

// Owns the scene graph, the templates, the clocks, the scheduled calls and the servers,
// points to its run's services, and runs the frame loop (see Frame).
class Scene {
public:
    // A scene of the run whose services are run; they must outlive the scene.
    explicit Scene(Services& run);
    // A scene with services of its own (tests and tools that play one scene).
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The source every rule of the game draws from, in a fixed order; a new scene's starts
    // from RandomSource's fixed state until seeded (the runner seeds it with --seed).
    RandomSource& random() { return random_; }
    // The run's services (Services.h): preferences, folders, input handlers, assets, ...
    Services& services() const { return *services_; }

    // A new object, active, under parent (nullptr: a root); under a template it is part of the
    // template. Components added to a live object wake at once, unless wakes are deferred.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // A new template root: kept outside the live scene, never stepped, only copied.
    SceneObject* CreateTemplate(std::string name);
    // Copies a tree with its components and field values under parent. References to
    // objects inside the copied tree point to their copies. Wakes the copy before returning.
    SceneObject* Instantiate(const SceneObject* original, SceneObject* parent = nullptr);
    // Copy without waking (for loaders that wire fields first); WakeTree finishes it.
    SceneObject* CopyTree(const SceneObject* original, SceneObject* parent, bool asTemplate);
    // Runs Awake and OnEnable for every not-yet-woken component in the active tree.
    void WakeTree(SceneObject* root);
    // Between these, added components do not wake (loaders wire fields first, then WakeTree).
    void BeginDeferredWake() { ++deferWake_; }
    void EndDeferredWake() { --deferWake_; }

    // Destroys at once: callbacks run, references read null; memory goes at frame end.
    void DestroyImmediate(Object* o);
    // Destroys o's tree as DestroyImmediate does and frees it at once, for a caller that
    // replaces a large tree and wants its memory used again for the new one. Nothing of the
    // tree may be running (on the call stack) when it is called.
    void DestroyAndFree(SceneObject* o);
    // Destroys at the end of the current frame (delay 0) or after delay seconds of game time.
    void Destroy(Object* o, float delay = 0);

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* FindTemplate(const std::string& name) const;
    SceneObject* Find(const std::string& path) const;  // "Root/Child/..." among live roots

    // One rendered frame of length dt seconds (game time); realDt advances the real clock.
    // This is the frame loop, the one place its order is decided:
    //   1. Clocks: game time advances by dt, real time by realDt; frameCount goes up.
    //   2. Start for components that have not started yet.
    //   3. Fixed steps, as many as are due (one per fixedDeltaTime of game time), each:
    //      a. FixedUpdate of every component;
    //      b. the physics step;
    //      c. the trigger and contact events of that step, delivered to the components
    //         (DeliverContacts, Physics.h).
    //   4. Input: the input sources, in the order added (the runner's: the remote settings'
    //      delivery, the script, the bot, then the window's or the page's presses).
    //   5. Start for components made since, then Update of every component (frame steps).
    //   6. Scheduled calls (Invoke, InvokeRepeating) and waiting routines whose time has come.
    //   7. Destroys deferred to the end of the frame or whose delay has passed.
    //   8. Audio: the audio server's per-frame update (delayed starts, finished voices).
    //   9. Drawing: the draw list is built from the scene and the render server draws it.
    void Frame(float dt, float realDt);

    // Clocks. time and deltaTime hold one value for a whole frame.
    float time() const { return time_; }
    // The same game time in double precision, the exact sum of the frames' dt (time() rounds
    // it to float): for clocks that count samples, such as the audio mix.
    double timeExact() const { return timeSum_; }
    float deltaTime() const { return deltaTime_; }
    float fixedDeltaTime() const { return fixedDt_; }
    void SetFixedDeltaTime(float dt) { fixedDt_ = dt; }
    double realtime() const { return realtime_; }
    long frameCount() const { return frameCount_; }
    int targetFrameRate = 60;

    // Scheduling, owned by a component: cancelled when the owner is destroyed.
    void Invoke(Component* owner, std::function<void()> fn, float delay);
    void InvokeRepeating(Component* owner, std::function<void()> fn, float delay, float rate);
    void CancelInvoke(Component* owner);
    // A waiting routine step: fn runs once seconds from now (game or real time), never in
    // the frame it was started. Dropped when the owner's object is deactivated or destroyed.
    void Wait(Component* owner, float seconds, bool realTime, std::function<void()> fn);
    size_t pendingWaits() const { return waits_.size(); }

    // Servers. The physics server is stepped in the fixed steps.
    PhysicsServer* physics() const { return physics_.get(); }
    void SetPhysics(std::unique_ptr<PhysicsServer> p);
    AudioServer* audio() const { return audio_.get(); }
    void SetAudio(std::unique_ptr<AudioServer> a);
    // The drawing phase: with a render server set, each frame builds its draw list for a
    // viewport of width x height pixels and hands it to the server. Without one nothing is
    // drawn and nothing is simulated for drawing.
    RenderServer* render() const { return render_.get(); }
    void SetRender(std::unique_ptr<RenderServer> r);
    void SetViewport(int width, int height);
    int viewportWidth() const { return viewportW_; }
    int viewportHeight() const { return viewportH_; }
    // The last frame's draw list (empty until a frame has been drawn).
    const DrawList& drawList() const { return *drawList_; }
    // What drawing remembers between frames (the bodies' poses at the last fixed step).
    FrameHistory& frameHistory() { return *history_; }
    // How far the frame's time lies past the end of the last fixed step, in steps (0..1).
    float stepInterpolation() const { return static_cast<float>(fixedAccum_ / fixedDt_); }

    // Sources polled in the input phase of each frame, in the order added; not owned.
    void AddInputSource(InputSource* source);
    void RemoveInputSource(InputSource* source);

    // Every live component in creation order, with null slots where components were removed.
    const std::vector<Component*>& liveComponents() const { return lists_[kAll]; }

private:
    friend class SceneObject;
    friend class Component;

    void Adopt(SceneObject* parent, std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> Detach(SceneObject* obj);
    void Register(Component* c);
    void Unregister(Component* c);
    void MakeHole(int list, Component* c);  // nulls c's slot in the list
    void WakeComponent(Component* c);
    void DestroyTree(SceneObject* obj);
    void DestroyComponent(Component* c);
    void DropInactiveWaits();
    void RunScheduled();
    void StartPending();
    void FlushDestroys();

    struct Call {
        Component* owner;
        std::shared_ptr<bool> ownerLife;
        std::function<void()> fn;
        double due;
        float rate;  // < 0: once
    };
    struct WaitStep {
        Component* owner;
        std::shared_ptr<bool> ownerLife;
        std::function<void()> fn;
        double due;
        bool realTime;
        long startFrame;
    };
    struct TimedDestroy {
        Object* obj;
        std::shared_ptr<bool> life;
        double due;
        uint64_t order;  // of the Destroy calls

        // The heap's order: the top is the one due first, the earlier call among those due
        // together.
        static bool DueLater(const TimedDestroy& a, const TimedDestroy& b) {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    // First, so that they go last: components may reach them while the scene is torn down.
    std::unique_ptr<Services> ownServices_;
    Services* services_;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    // Component lists: every live one, those waiting for Start, and those with an Update or
    // FixedUpdate, each in creation order. Removal leaves a null slot; a list is compacted at
    // the end of a frame once a quarter of its slots are null, so that a run destroying a few
    // objects every frame does not shift thousands of slots each time.
    enum { kAll, kStarting, kUpdating, kFixed, kListCount };
    std::vector<Component*> lists_[kListCount];
    // Per list, the first null slot (SIZE_MAX when there is none) and the number of them.
    size_t firstHole_[kListCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    size_t holes_[kListCount] = {};
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Call> calls_;
    std::vector<WaitStep> waits_;
    // A heap (TimedDestroy::DueLater): a long run has hundreds of delayed destroys waiting, and
    // the frame looks only at those due.
    std::vector<TimedDestroy> destroys_;
    uint64_t destroysMade_ = 0;
    std::vector<TimedDestroy> dueDestroys_;  // scratch of FlushDestroys
    int deferWake_ = 0;

    float time_ = 0;
    double timeSum_ = 0;  // time_ is read from it: float sums drift 0.1 s in 10 minutes at 60 fps
    float deltaTime_ = 0;
    float fixedDt_ = 0.02f;
    double fixedAccum_ = 0;
    double realtime_ = 0;
    long frameCount_ = 0;

    // Scratch lists of CopyTree and WakeTree (per nesting depth), reused between calls.
    struct CopyScratch {
        std::vector<const SceneObject*> order;
        std::vector<int> parents;
        std::vector<std::pair<const Object*, Object*>> map;  // original -> copy, sorted
        std::vector<Component*> copies;
        std::vector<SceneObject*> made;
    };
    struct WakeScratch {
        std::vector<SceneObject*> order, stack;
    };
    CopyScratch copyScratch_;
    std::deque<WakeScratch> wakeScratch_;  // a deque: growing keeps outer depths in place
    int wakeDepth_ = 0;

    std::unique_ptr<PhysicsServer> physics_;
    std::vector<ContactEvent> contacts_;  // of the last physics step, kept for its capacity
    std::unique_ptr<AudioServer> audio_;
    std::unique_ptr<RenderServer> render_;
    std::unique_ptr<FrameHistory> history_;
    std::unique_ptr<DrawList> drawList_;
    int viewportW_ = 540, viewportH_ = 960;
    std::vector<InputSource*> inputSources_;
    RandomSource random_;
};

}  // namespace rf
