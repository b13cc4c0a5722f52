// The fire meter: counts smashed rings, fills with a streak, drains between smashes, and
// burns (fire mode) for a fixed time once full.
#pragma once

#include "platform/Scene.h"

namespace rf {

class FireBallProc : public ComponentOf<FireBallProc> {
public:
    int m_killsToStart = 5;      // smashes counted before the meter starts to fill
    float m_fillSpeed = 0.05f;   // added per smash while filling
    float m_unfillSpeed = 0.3f;  // drain per second while filling
    float m_fireSpeed = 0.5f;    // drain per second in fire mode (a full meter lasts 2 s)
    int m_numKills = 0;          // smashes since the meter last emptied
    float m_fireFill = 0;        // the meter, 0..1
    bool m_accFire = false;      // filling
    bool m_fire = false;         // fire mode

    // One smashed ring.
    void onKillBrick();
    // Empty meter, count 0, neither filling nor burning.
    void Reset();
    float GetFill() const { return m_fireFill; }
    bool IsAccFire() const { return m_accFire; }
    bool IsFire() const { return m_fire; }

    // Drains the meter by the frame's duration.
    void Update() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;

private:
    // Emits a "fire" trace event when the state (counting, filling, fire) has changed.
    void TraceChange();
    int tracedState_ = 0;  // 0 counting, 1 filling, 2 fire
};

}  // namespace rf
