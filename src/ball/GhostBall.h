// The ghost ball: while a level the player has won before is played, a translucent ball
// where the fastest won run of that level (Ghosts) was at the same time since its first
// press; and the recorder of the ball's height through each run, offered as the level's ghost
// when the run wins. It reads the ball and moves only its own body, which has no collider and
// draws nothing random: the run is the same with a ghost and without.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace rf {

class GhostBall : public ComponentOf<GhostBall> {
public:
    Ref<SceneObject> m_ball;  // the visible ball: its height is recorded, the ghost beside it
    Ref<SceneObject> m_body;  // the ghost's mesh, shown only while it runs
    float m_opacity = 0.5f;   // of the ghost's colour, the ball's

    // A run of the level begins (the ball at its start, the menu up); color is the ball's.
    void LevelStarted(int level, ColorRGBA color);
    // A touch went down: the first of the run starts the clock of both runs.
    void Pressed();
    // The run reached the finish: offered as the level's ghost.
    void Won();

    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    void Place();

    int level_ = 0;
    float start_ = -1;  // game time of the run's first press; -1 before it
    bool won_ = false;
    std::vector<float> heights_;  // the live run's, every 1/Ghosts::kRate s from its first press
    std::vector<float> ghost_;    // the level's kept run; empty: none
};

}  // namespace rf
