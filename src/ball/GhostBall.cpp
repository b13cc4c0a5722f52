#include "ball/GhostBall.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/Render.h"
#include "state/Ghosts.h"

namespace rf {

RF_COMPONENT(GhostBall);

void GhostBall::LevelStarted(int level, ColorRGBA color) {
    level_ = level;
    start_ = -1;
    won_ = false;
    heights_.clear();
    ghost_.clear();
    Services& run = services();
    if (const GhostRun* best = Ghosts::Best(run, level)) ghost_ = best->heights;
    if (MeshRenderer* r = m_body ? m_body->Get<MeshRenderer>() : nullptr)
        if (Material* m = r->material()) m->SetColor({color.r, color.g, color.b, m_opacity});
    Place();
}

void GhostBall::Pressed() {
    if (start_ < 0 && !won_) start_ = scene()->time();
}

void GhostBall::Won() {
    if (won_ || start_ < 0 || !m_ball) return;
    won_ = true;
    Services& run = services();
    if (!Ghosts::inUse(run)) return;
    heights_.push_back(m_ball->position().y);  // where it ends
    Ghosts::Offer(run, GhostRun{level_, heights_});
}

void GhostBall::Update() {
    if (start_ >= 0 && !won_ && m_ball && Ghosts::inUse(services()) &&
        heights_.size() < Ghosts::kMaxHeights) {
        // One height for each sample time the frame has passed: a long frame repeats the
        // height, as near as the ball is known.
        float elapsed = scene()->time() - start_;
        while (static_cast<float>(heights_.size()) <= elapsed * Ghosts::kRate &&
               heights_.size() < Ghosts::kMaxHeights)
            heights_.push_back(m_ball->position().y);
    }
    Place();
}

// On the ball's upright line, at the kept run's height for the time since the first press;
// hidden before it, after the kept run's end, without one, or when switched off.
void GhostBall::Place() {
    if (!m_body) return;
    bool show = start_ >= 0 && ghost_.size() >= 2 && m_ball && Ghosts::shown(services());
    float at = show ? (scene()->time() - start_) * Ghosts::kRate : 0;
    if (at >= static_cast<float>(ghost_.size() - 1)) show = false;
    if (show) {
        auto i = static_cast<size_t>(at);
        float f = at - static_cast<float>(i);
        float y = ghost_[i] + (ghost_[i + 1] - ghost_[i]) * f;
        Vec3 ball = m_ball->position();
        m_body->SetPosition({ball.x, y, ball.z});
    }
    if (m_body->activeSelf() != show) m_body->SetActive(show);
}

void GhostBall::Fields(FieldVisitor& v) {
    Field(v, "m_ball", m_ball);
    Field(v, "m_body", m_body);
    Field(v, "m_opacity", m_opacity);
}

}  // namespace rf
