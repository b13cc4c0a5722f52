// A scene with one object carrying an effect queue, stepped in frames of 1/8 s so that
// game times add up exactly.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "effects/ParticleController.h"
#include "platform/Scene.h"

namespace rf::test {

constexpr float kFrame = 0.125f;

struct EffectFixture : ::testing::Test {
    Scene scene;
    SceneObject* obj = scene.CreateObject("obj");
    ParticleController* pc = obj->Add<ParticleController>();

    void Step(float dt = kFrame) { scene.Frame(dt, dt); }
    // Steps until the queue is empty (at most limit frames); returns the frames taken.
    int RunOut(int limit = 200) {
        int n = 0;
        while (pc->HasEffects() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    template <class T, class... Args>
    T* Queue(Args&&... args) {
        return pc->AddEffect(std::make_unique<T>(std::forward<Args>(args)...));
    }
};

}  // namespace rf::test
