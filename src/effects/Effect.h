// A short timed animation of a scene object, played by a ParticleController queue. Every
// effect type derives from this and overrides Update; times are game-clock seconds.
#pragma once

#include <string>

#include "core/Object.h"
#include "platform/Scene.h"

namespace rf {

// The effects' easing of a progress c in 0..1: sin(c * pi/2), fast at first and settling into
// 1 (0.7071 at half way). Other animations of the game ease with it too.
float EaseOut(float c);

class Effect : public Object {
public:
    explicit Effect(float fxTime);
    Effect(float fxTime, bool _next);

    bool start = false;
    // True: the effect queued behind this one runs at the same time.
    bool next = false;
    float timeStart = 0;
    // Duration in seconds; -1 marks an effect without a duration (coefficient 0).
    float effectTime = -1;
    // Optional name of a direct child of target to act on instead of target.
    std::string targetObjName;
    Ref<SceneObject> target;
    Ref<SceneObject> subTarget;  // cache of the child named by targetObjName
    std::string fxName = "fx";

    bool isStarted() const { return start; }
    // Seconds since the start; 0 before it.
    float GetLifeTime() const;
    // Eased progress 0..1: sin(progress * pi/2), exactly 1 from the end of the duration on.
    float GetCoeff() const;
    void Start();
    // An effect that never started has life time 0, so a duration <= 0 counts as ended.
    bool IsEnd() const;
    bool IsNext() const { return next; }
    // Also takes the clock of obj's scene, which times the effect from then on.
    void SetTargetObj(SceneObject* obj);
    // The named child of target when a child name is set (null if none matches), else target.
    SceneObject* GetTargetObj();
    void SetTargetObjName(const std::string& name) { targetObjName = name; }

    // One step of the effect.
    virtual void Update() {}
    // Once, before the first Update.
    virtual void onStart() {}

protected:
    const std::string& GetTargetObjName() const { return targetObjName; }
    // The scene whose game clock the effect reads (its target's); none until a target is set.
    const Scene* clock() const { return clock_; }

private:
    const Scene* clock_ = nullptr;
};

}  // namespace rf
