// Sound without a device: a source counts as playing from its Play call until its clip's
// length (divided by pitch) has passed on the game clock, or forever when looping.
#include "drivers/headless/HeadlessAudio.h"

#include <cmath>

namespace rf {

namespace {

double Now(const AudioSource* s) {
    SceneObject* o = s->sceneObject();
    return o && o->scene() ? o->scene()->time() : 0.0;
}

class HeadlessAudio : public AudioServer {
public:
    void Play(AudioSource* s, float delay) override {
        s->playStart = Now(s) + (delay > 0 ? delay : 0);
    }

    void Stop(AudioSource* s) override { s->playStart = -1; }
    void Remove(AudioSource* s) override { s->playStart = -1; }
    void Update(double) override {}  // nothing waits: IsPlaying reads the clock

    bool IsPlaying(const AudioSource* s) const override {
        if (s->playStart < 0) return false;
        if (s->loop) return true;
        float len = s->clip ? s->clip->length() : 0;
        // A pitch of 0 holds the sound; a negative one plays it backwards at that speed.
        float speed = std::fabs(s->pitch);
        if (speed == 0) return len > 0;
        return Now(s) < s->playStart + len / speed;
    }
};

}  // namespace

std::unique_ptr<AudioServer> CreateHeadlessAudio() {
    return std::make_unique<HeadlessAudio>();
}

}  // namespace rf
