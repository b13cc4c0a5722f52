// The game clock and the real-time clock of the current scene, plus frame-rate settings.
#pragma once

namespace rf::Time {

float time();            // seconds of game time since start, one value per frame
float deltaTime();       // duration of the current frame, seconds
float fixedDeltaTime();  // length of a fixed physics step, seconds (usually 0.02)
double realtime();       // real seconds since start; the headless runner advances it per frame
long frameCount();
void SetTargetFrameRate(int fps);
int targetFrameRate();

}  // namespace rf::Time
