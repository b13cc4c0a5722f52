/*
 * Turns smashed rings into a fire meter with three states: counting, filling and fire. Each smash
 * arrives through onKillBrick, which can only move the state forward, while Update drains the
 * meter every frame and returns it to counting once empty. Both end in TraceChange, so a state
 * change is traced whichever side caused it.
 */
#include "ball/FireBallProc.h"

#include "core/Trace.h"
#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(FireBallProc);

namespace {

// The result indexes kStateNames, so the order of the names must match these numbers.
int StateOf(const FireBallProc& f) {
    return f.m_fire ? 2 : (f.m_accFire ? 1 : 0);
}
const char* const kStateNames[] = {"counting", "filling", "fire"};

}  // namespace

void FireBallProc::onKillBrick() {
    m_numKills += 1;
    // With m_killsToStart at 5 the sixth smash starts the filling. That smash adds m_fillSpeed
    // here and again below, so at 0.05 the meter opens at 0.10.
    if (m_numKills > m_killsToStart && !m_accFire && !m_fire) {
        m_accFire = true;
        m_fireFill += m_fillSpeed;
    }
    if (m_accFire) {
        m_fireFill += m_fillSpeed;
        if (m_fireFill >= 1) {
            m_accFire = false;
            m_fire = true;
        }
        m_fireFill = Clamp(m_fireFill, 0, 1);
    }
    TraceChange();
}

void FireBallProc::Reset() {
    m_numKills = 0;
    m_fireFill = 0;
    m_accFire = false;
    m_fire = false;
    TraceChange();
}

void FireBallProc::Update() {
    // While counting the meter is at 0, so the smash count does not fade with time.
    if (m_fireFill <= 0) return;
    float rate = m_fire ? m_fireSpeed : m_unfillSpeed;
    m_fireFill -= scene()->deltaTime() * rate;
    if (m_fireFill <= 0) {
        m_numKills = 0;
        m_accFire = false;
        m_fire = false;
    }
    m_fireFill = Clamp(m_fireFill, 0, 1);
    TraceChange();
}

void FireBallProc::TraceChange() {
    int now = StateOf(*this);
    if (now == tracedState_) return;
    tracedState_ = now;
    if (Trace::On()) Trace::Emit("fire", {{"state", kStateNames[now]}});
}

void FireBallProc::Fields(FieldVisitor& v) {
    Field(v, "m_killsToStart", m_killsToStart);
    Field(v, "m_fillSpeed", m_fillSpeed);
    Field(v, "m_unfillSpeed", m_unfillSpeed);
    Field(v, "m_fireSpeed", m_fireSpeed);
    Field(v, "m_numKills", m_numKills);
    Field(v, "m_fireFill", m_fireFill);
    Field(v, "m_accFire", m_accFire);
    Field(v, "m_fire", m_fire);
}

std::string FireBallProc::Validate() const {
    if (m_killsToStart < 0) return "m_killsToStart must be 0 or more";
    // A meter that never fills or never drains would leave the ball in one state for good.
    if (!(m_fillSpeed > 0)) return "m_fillSpeed must be above 0";
    if (!(m_unfillSpeed > 0)) return "m_unfillSpeed must be above 0";
    if (!(m_fireSpeed > 0)) return "m_fireSpeed must be above 0";
    if (!(m_fireFill >= 0 && m_fireFill <= 1)) return "m_fireFill must lie in 0..1";
    if (m_accFire && m_fire) return "m_accFire and m_fire cannot both be set";
    return {};
}

}  // namespace rf
