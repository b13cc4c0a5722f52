/*
 * Forwards each call to whichever scene is current at that moment; with none, reads return fixed
 * defaults, so callers need no check of their own.
 */
#include "platform/Time.h"

#include "platform/Scene.h"

namespace rf::Time {

float time() {
    return Scene::Current() ? Scene::Current()->time() : 0.0f;
}
float deltaTime() {
    return Scene::Current() ? Scene::Current()->deltaTime() : 0.0f;
}
float fixedDeltaTime() {
    return Scene::Current() ? Scene::Current()->fixedDeltaTime() : 0.02f;
}
double realtime() {
    return Scene::Current() ? Scene::Current()->realtime() : 0.0;
}
long frameCount() {
    return Scene::Current() ? Scene::Current()->frameCount() : 0;
}
void SetTargetFrameRate(int fps) {
    // Without a current scene the request is dropped, not kept for a later one.
    if (Scene::Current()) Scene::Current()->targetFrameRate = fps;
}
int targetFrameRate() {
    return Scene::Current() ? Scene::Current()->targetFrameRate : 60;
}

}  // namespace rf::Time
