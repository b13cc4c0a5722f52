#include "presentation/AudioController.h"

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

void TracePlay(const std::string& name, const AudioSource* s, float delay) {
    if (Trace::On()) Trace::Emit("sound", {{"name", name}, {"pitch", s->pitch}, {"delay", delay}});
}
}  // namespace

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
    scene->Destroy(copy, delay + kCopyLife);
    return copy->Get<AudioSource>();
}

bool AudioController::Play(const std::string& name, float delay) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    if (src->isPlaying()) src = MakeCopy(src, delay);
    if (delay > 0)
        src->PlayDelayed(delay);
    else
        src->Play();
    TracePlay(name, src, delay);
    return true;
}

bool AudioController::PlayPitch(const std::string& name, float pitch, float delay) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    AudioSource* copy = MakeCopy(src, delay);
    copy->pitch *= pitch;
    if (delay > 0)
        copy->PlayDelayed(delay);
    else
        copy->Play();
    TracePlay(name, copy, delay);
    return true;
}

bool AudioController::Stop(const std::string& name) {
    if (m_sfxMute) return false;
    AudioSource* src = Find(name);
    if (!src) return false;
    if (src->isPlaying()) src->Stop();
    if (Trace::On()) Trace::Emit("sound_stop", {{"name", name}});
    return true;
}

void AudioController::MuteSFX(bool mute) {
    m_sfxMute = mute;
}

}  // namespace rf
