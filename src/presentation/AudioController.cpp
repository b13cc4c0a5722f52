#include "presentation/AudioController.h"

#include <algorithm>

#include "core/Trace.h"
#include "platform/Audio.h"
#include "platform/Registry.h"

namespace rf {

RF_COMPONENT(AudioController);

std::map<std::string, Ref<AudioSource>> AudioController::m_clips;
bool AudioController::m_sfxMute = false;
AudioController* AudioController::_instance = nullptr;

namespace {
// A copy made for an overlapping play lives this long after its delay.
constexpr float kCopyLife = 2;
// Half the width of the stereo stage, as the tangent of the angle from the view's centre line:
// 8.5 degrees, a little inside the edge of the tower as the game's camera frames it (10), so
// that a ring of eight breaking half a segment off the middle is heard a third of the way to
// the side.
constexpr float kStageHalfWidth = 0.15f;
// Points closer than this in front of the camera, or behind it, are heard straight ahead.
constexpr float kNearest = 0.01f;

void TracePlay(const std::string& name, const AudioSource* s, float delay) {
    if (Trace::On()) Trace::Emit("sound", {{"name", name}, {"pitch", s->pitch}, {"delay", delay}});
}
}  // namespace

float StereoPanOf(const SceneObject& camera, Vec3 world) {
    Vec3 p = camera.InverseTransformPoint(world);
    if (p.z < kNearest) return 0;
    return std::clamp(p.x / (p.z * kStageHalfWidth), -1.0f, 1.0f);
}

void AudioController::Awake() {
    _instance = this;
}

void AudioController::OnDestroy() {
    if (_instance != this) return;
    // The bank goes with its run: the next run's starts as the class does, empty and loud.
    _instance = nullptr;
    m_clips.clear();
    m_sfxMute = false;
}

void AudioController::Start() {
    SceneObject* o = sceneObject();
    for (size_t i = 0; i < o->childCount(); ++i) {
        SceneObject* c = o->child(i);
        // With two children of the same name the later one wins.
        if (auto* src = c->Get<AudioSource>()) m_clips[c->name] = src;
    }
}

AudioSource* AudioController::Find(const std::string& name) {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : it->second.get();  // null too once the source is gone
}

AudioSource* AudioController::MakeCopy(AudioSource* src, float delay) {
    SceneObject* from = src->sceneObject();
    SceneObject* parent = _instance ? _instance->sceneObject() : from->parent();
    Scene* scene = from->scene();
    SceneObject* copy = scene->Instantiate(from, parent);
    // With a delay of 0.5 the copy goes after 2.5 seconds, which leaves it 2 seconds to sound.
    scene->Destroy(copy, delay + kCopyLife);
    return copy->Get<AudioSource>();
}

namespace {
// The layers of a sound: the sources on its object's children.
template <class F>
void EachLayer(AudioSource* src, F f) {
    SceneObject* o = src->sceneObject();
    for (size_t i = 0; i < o->childCount(); ++i)
        if (auto* layer = o->child(i)->Get<AudioSource>()) f(layer);
}
}  // namespace

void AudioController::StartWithLayers(AudioSource* src, float delay) {
    auto start = [delay](AudioSource* s) {
        if (delay > 0)
            s->PlayDelayed(delay);
        else
            s->Play();
    };
    start(src);
    EachLayer(src, start);
}

bool AudioController::Play(const std::string& name, float delay) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    if (src->isPlaying()) src = MakeCopy(src, delay);
    StartWithLayers(src, delay);
    TracePlay(name, src, delay);
    return true;
}

bool AudioController::PlayPitch(const std::string& name, float pitch, float delay, float pan) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    AudioSource* copy = MakeCopy(src, delay);
    copy->pitch *= pitch;
    copy->panStereo = pan;
    EachLayer(copy, [&](AudioSource* layer) {
        layer->pitch *= pitch;
        layer->panStereo += pan;
    });
    StartWithLayers(copy, delay);
    TracePlay(name, copy, delay);
    return true;
}

bool AudioController::Stop(const std::string& name) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    if (src->isPlaying()) src->Stop();
    EachLayer(src, [](AudioSource* layer) { layer->Stop(); });
    if (Trace::On()) Trace::Emit("sound_stop", {{"name", name}});
    return true;
}

void AudioController::MuteSFX(bool mute) {
    m_sfxMute = mute;
}

}  // namespace rf
