#include "drivers/openal/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)  // OpenAL Soft's extensions; emscripten's OpenAL has none
#include <AL/alext.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/Log.h"
#include "core/Math.h"
#include "drivers/openal/Room.h"
#include "drivers/openal/StderrCapture.h"
#include "platform/Scene.h"

namespace rf {

namespace {

// Level of the whole mix. A centred source is rendered at 0.6 of its level in each stereo
// channel by OpenAL Soft (0.71 by WebAudio), one at a side at 1.0 in that channel; at 0.85
// on top of that the loudest moments of a run (the win jingle over the finish's knock, a fast
// string of smashes over the fire sounds) stay below -1 dBFS, so that a device's output
// limiter is only a safety net and a rendered mix, which has none, never clips.
constexpr float kMasterGain = 0.85f;

// Direction of a source placed at a side (panStereo -1 or 1), degrees from straight ahead:
// OpenAL Soft's stereo mix puts a source wholly in one channel from 60 degrees on, WebAudio's
// equal-power panner at 90. Places between turn in proportion.
#ifdef __EMSCRIPTEN__
constexpr float kSideDegrees = 90;
#else
constexpr float kSideDegrees = 60;
#endif

// A sound that is stopped, replaced or cut short fades out instead of stopping dead, which
// clicks: OpenAL ramps a gain change over one mixing pass (in a rendered mix, the frame), and
// the voice stops once that is surely over.
constexpr double kFadeSeconds = 0.025;

// Starts due this little after the frame's time belong to the frame (delays are float sums).
constexpr double kDueSlack = 1e-6;

// Frames mixed per OpenAL call in a rendered mix.
constexpr int64_t kRenderChunk = 4096;
// A start due this few frames after the end of the mix so far starts there (under 3 ms
// early): a fade set at the end of the last frame is ramped over the next mixing pass, which
// must not be cut that short.
constexpr int64_t kShortestPass = 128;

// OpenAL has one current context for the whole process.
ALCcontext* g_current = nullptr;

// alcRenderSamplesSOFT: mixes frames into the buffer, in the loopback device's format.
using RenderSamples = void (*)(ALCdevice* device, ALCvoid* buffer, ALCsizei frames);

// Adds name = value to a context's attribute list when the device has the extension.
[[maybe_unused]] void AddAttribute(std::vector<ALCint>& list, ALCdevice* device,
                                   const char* extension, ALCint name, ALCint value) {
    if (alcIsExtensionPresent(device, extension)) list.insert(list.end(), {name, value});
}

}  // namespace

struct OpenAlAudio::Impl {
    enum class State { Free, Waiting, Playing, Fading };
    struct Voice {
        ALuint source = 0;
        State state = State::Free;
        Ref<AudioSource> owner;           // null once the play is stopped, replaced or gone
        std::shared_ptr<AudioClip> clip;  // held while the voice has its buffer
        double due = 0;                   // Waiting: game time of the start; Fading: of the stop
        uint64_t order = 0;               // plays are numbered: the oldest gives way first
        // As last given to OpenAL; out of range until first given.
        float gain = -1, pitch = -1, pan = 2;
        int loop = -1;
    };
    // One buffer per clip, known by the clip's shared ownership, so that a clip made later at
    // a freed clip's address is a new one. Buffer 0: OpenAL refused the clip.
    struct ClipBuffer {
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    RenderSamples renderSamples = nullptr;  // set for a rendered mix
    MixSink sink;
    Room room;                  // every voice sends to it
    std::vector<Voice> voices;  // reserved for kMaxVoices: pointers into it stay valid
    std::vector<ClipBuffer> buffers;
    uint64_t plays = 0;
    int64_t rendered = 0;
    std::vector<float> mixed;
    std::vector<int16_t> pcm;

    ~Impl() {
        if (!context) {
            if (device) alcCloseDevice(device);
            return;
        }
        MakeCurrent();
        for (Voice& v : voices) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        room.Close();
        for (ClipBuffer& b : buffers)
            if (b.buffer) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        g_current = nullptr;
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    void MakeCurrent() const {
        if (g_current == context) return;
        alcMakeContextCurrent(context);
        g_current = context;
    }

    // Makes and sets up the context on device with the attributes (name, value, ...), with
    // the room when withRoom; false when OpenAL will not make one.
    bool Begin(std::vector<ALCint> attributes, bool withRoom) {
        attributes.push_back(0);
        context = alcCreateContext(device, attributes.data());
        if (!context) return false;
        MakeCurrent();
        alDistanceModel(AL_NONE);
        alListenerf(AL_GAIN, kMasterGain);
        // Facing -z with +y up, OpenAL's default, said outright: emscripten's OpenAL keeps a
        // zero orientation until one is given, which puts every listener-relative source
        // in the middle.
        const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
        alListenerfv(AL_ORIENTATION, orientation);
        if (withRoom) room.Open(device);
        voices.reserve(kMaxVoices);
        return true;
    }

    Voice* Find(const AudioSource* s) {
        for (Voice& v : voices)
            if ((v.state == State::Waiting || v.state == State::Playing) && v.owner.get() == s)
                return &v;
        return nullptr;
    }

    static int64_t SampleAt(double seconds) { return std::llround(seconds * kMixRate); }

    // A voice for a new play: a free one, a new one while the pool is not full, else the one
    // that matters least (fading, then the oldest one-shot sound, then the oldest of all).
    Voice* Take() {
        for (Voice& v : voices)
            if (v.state == State::Free) return &v;
        if (voices.size() < kMaxVoices) {
            alGetError();
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                // Placed round the listener, wherever it is, at the same distance: only the
                // direction, which Apply sets from the pan, is heard.
                alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
                room.Feed(source);
                voices.emplace_back().source = source;
                return &voices.back();
            }
        }
        auto rank = [](const Voice& v) {
            if (v.state == State::Fading || !v.owner) return 0;
            return v.state == State::Playing && !v.owner->loop ? 1 : 2;
        };
        Voice* victim = nullptr;
        for (Voice& v : voices)
            if (!victim || rank(v) < rank(*victim) ||
                (rank(v) == rank(*victim) && v.order < victim->order))
                victim = &v;
        if (victim) Release(*victim);
        return victim;
    }

    // Stops the voice at once and frees it.
    void Release(Voice& v) {
        if (v.state == State::Playing || v.state == State::Fading) alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        ALuint source = v.source;
        v = Voice();
        v.source = source;
    }

    void FadeOut(Voice& v, double now) {
        alSourcef(v.source, AL_GAIN, 0);
        v.owner = nullptr;
        v.state = State::Fading;
        v.due = now + kFadeSeconds;
    }

    // Gives OpenAL the source's settings that changed.
    void Apply(Voice& v, const AudioSource& s) {
        float gain = s.mute ? 0.0f : std::max(0.0f, s.volume);
        float pitch = std::fabs(s.pitch);  // no backwards play: a negative pitch plays forwards
        float pan = std::clamp(s.panStereo, -1.0f, 1.0f);
        int loop = s.loop ? 1 : 0;
        if (gain != v.gain) alSourcef(v.source, AL_GAIN, v.gain = gain);
        if (pitch != v.pitch) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
        if (pan != v.pan) {
            const float a = (v.pan = pan) * kSideDegrees * kDeg2Rad;
            alSource3f(v.source, AL_POSITION, std::sin(a), 0, -std::cos(a));
        }
        if (loop != v.loop) alSourcei(v.source, AL_LOOPING, v.loop = loop);
    }

    void Start(Voice& v) {
        AudioSource* s = v.owner.get();
        ALuint buffer = s && s->clip ? BufferFor(s->clip) : 0;
        if (!buffer) {
            Release(v);
            return;
        }
        v.clip = s->clip;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(v, *s);
        alSourcePlay(v.source);
        v.state = State::Playing;
    }

    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        for (const ClipBuffer& b : buffers)
            if (!b.clip.owner_before(clip) && !clip.owner_before(b.clip)) return b.buffer;
        ClipBuffer made{clip, 0};
        const size_t bytes = clip->samples.size() * sizeof(int16_t);
        if (!clip->samples.empty() && bytes <= INT_MAX && clip->sampleRate > 0) {
            alGetError();
            alGenBuffers(1, &made.buffer);
            alBufferData(made.buffer, AL_FORMAT_MONO16, clip->samples.data(),
                         static_cast<ALsizei>(bytes), clip->sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &made.buffer);
                made.buffer = 0;
            }
        }
        if (!made.buffer && !clip->samples.empty())
            Log::Warning("audio: OpenAL cannot play the clip \"" + clip->name + "\" (" +
                         std::to_string(clip->samples.size()) + " samples at " +
                         std::to_string(clip->sampleRate) + " Hz)");
        buffers.push_back(made);
        return made.buffer;
    }

    // Buffers of clips that are gone; no voice has them, as a voice holds its clip.
    void ReleaseBuffers() {
        std::erase_if(buffers, [](ClipBuffer& b) {
            if (!b.clip.expired()) return false;
            if (b.buffer) alDeleteBuffers(1, &b.buffer);
            return true;
        });
    }

    // Mixes up to the given frame of the run and hands the frames to the sink.
    void RenderTo(int64_t frame) {
        while (rendered < frame) {
            const auto n = static_cast<size_t>(std::min(frame - rendered, kRenderChunk));
            mixed.resize(2 * n);
            pcm.resize(2 * n);
            renderSamples(device, mixed.data(), static_cast<ALCsizei>(n));
            for (size_t i = 0; i < 2 * n; ++i)
                pcm[i] =
                    static_cast<int16_t>(std::lrint(std::clamp(mixed[i], -1.0f, 1.0f) * 32767.0f));
            if (sink) sink(pcm);
            rendered += static_cast<int64_t>(n);
        }
    }

    void Update(double now) {
        MakeCurrent();
        // Starts in the order of their times; in a rendered mix each at its own frame, and the
        // frame's mix up to now before what this frame's code asked for (stops, changes).
        std::vector<Voice*> due;
        for (Voice& v : voices)
            if (v.state == State::Waiting && v.owner && v.due <= now + kDueSlack) due.push_back(&v);
        std::sort(due.begin(), due.end(), [](const Voice* a, const Voice* b) {
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        for (Voice* v : due) {
            if (renderSamples) {
                int64_t at = std::min(SampleAt(v->due), SampleAt(now));
                if (at - rendered >= kShortestPass) RenderTo(at);
            }
            Start(*v);
        }
        if (renderSamples) RenderTo(SampleAt(now));

        for (Voice& v : voices) {
            switch (v.state) {
                case State::Free:
                    break;
                case State::Waiting:
                    if (!v.owner) Release(v);  // its source went away before the start
                    break;
                case State::Playing: {
                    ALint state = AL_STOPPED;
                    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
                    if (state != AL_PLAYING)
                        Release(v);  // the sound has ended: the voice is free for the next one
                    else if (AudioSource* s = v.owner.get())
                        Apply(v, *s);
                    else
                        FadeOut(v, now);
                    break;
                }
                case State::Fading:
                    if (now + kDueSlack >= v.due) Release(v);
                    break;
            }
        }
        ReleaseBuffers();
    }
};

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudio::~OpenAlAudio() = default;

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenDevice(std::string* why) {
    auto impl = std::make_unique<Impl>();
    {
        // Without a sound card, the libraries below print a failed probe for every kind of
        // device they try; the caller says it once. With a device, what they printed shows.
        StderrCapture quiet;
        impl->device = alcOpenDevice(nullptr);
        if (impl->device) quiet.Release();
    }
    if (!impl->device) {
        *why = "no sound output device could be opened";
        return nullptr;
    }
    std::vector<ALCint> attributes;
#ifdef ALC_OUTPUT_LIMITER_SOFT
    AddAttribute(attributes, impl->device, "ALC_SOFT_output_limiter", ALC_OUTPUT_LIMITER_SOFT,
                 ALC_TRUE);
#endif
    if (!impl->Begin(std::move(attributes), true)) {
        *why = "OpenAL made no context on the sound device";
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(impl)));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(MixSink sink, std::string* why,
                                                       bool withRoom) {
#ifndef ALC_SOFT_loopback
    (void)sink;
    (void)withRoom;
    *why = "this OpenAL cannot render a mix without a device (no ALC_SOFT_loopback)";
    return nullptr;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        *why = "this OpenAL cannot render a mix without a device (no ALC_SOFT_loopback)";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    auto impl = std::make_unique<Impl>();
    if (openLoopback && formatSupported && render) impl->device = openLoopback(nullptr);
    if (!impl->device) {
        *why = "OpenAL opened no loopback device";
        return nullptr;
    }
    // Floating-point frames, turned into 16-bit ones here: OpenAL's own conversion dithers
    // with noise, which it may be configured to do differently on another machine.
    if (!formatSupported(impl->device, kMixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        *why = "OpenAL cannot render 44.1 kHz stereo";
        return nullptr;
    }
    std::vector<ALCint> attributes = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT,           ALC_FREQUENCY,   kMixRate};
    // The same mix wherever it is rendered, each sound at its own frame: no head-related
    // filtering a user's settings might switch on, no limiter (it looks 1 ms ahead, and would
    // hide a mix that is too loud).
#ifdef ALC_HRTF_SOFT
    AddAttribute(attributes, impl->device, "ALC_SOFT_HRTF", ALC_HRTF_SOFT, ALC_FALSE);
#endif
#ifdef ALC_OUTPUT_LIMITER_SOFT
    AddAttribute(attributes, impl->device, "ALC_SOFT_output_limiter", ALC_OUTPUT_LIMITER_SOFT,
                 ALC_FALSE);
#endif
    if (!impl->Begin(std::move(attributes), withRoom)) {
        *why = "OpenAL made no context on the loopback device";
        return nullptr;
    }
    impl->renderSamples = render;
    impl->sink = std::move(sink);
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(impl)));
#endif
}

namespace {
double NowOf(const AudioSource* s) {
    SceneObject* o = s->sceneObject();
    return o && o->scene() ? o->scene()->timeExact() : 0.0;
}
}  // namespace

void OpenAlAudio::Play(AudioSource* s, float delay) {
    impl_->MakeCurrent();
    const double due = NowOf(s) + std::max(0.0f, delay);
    s->playStart = due;
    Impl::Voice* v = impl_->Find(s);
    if (v && v->state == Impl::State::Waiting) {
        v->due = due;
        v->order = ++impl_->plays;
        return;
    }
    if (v) v->owner = nullptr;  // the play under way fades out in the update
    if (!s->clip || s->clip->samples.empty()) return;
    v = impl_->Take();
    if (!v) return;
    v->state = Impl::State::Waiting;
    v->owner = s;
    v->due = due;
    v->order = ++impl_->plays;
}

void OpenAlAudio::Stop(AudioSource* s) {
    s->playStart = -1;
    Impl::Voice* v = impl_->Find(s);
    if (!v) return;
    impl_->MakeCurrent();
    if (v->state == Impl::State::Waiting)
        impl_->Release(*v);
    else
        v->owner = nullptr;  // fades out in the update
}

bool OpenAlAudio::IsPlaying(const AudioSource* s) const {
    const Impl::Voice* v = impl_->Find(s);
    if (!v) return false;
    if (v->state == Impl::State::Waiting) return true;
    impl_->MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::Remove(AudioSource* s) {
    Stop(s);
}

void OpenAlAudio::Update(double now) {
    impl_->Update(now);
}

size_t OpenAlAudio::voiceCount() const {
    return impl_->voices.size();
}

size_t OpenAlAudio::busyVoices() const {
    return static_cast<size_t>(
        std::count_if(impl_->voices.begin(), impl_->voices.end(),
                      [](const Impl::Voice& v) { return v.state != Impl::State::Free; }));
}

size_t OpenAlAudio::bufferCount() const {
    return static_cast<size_t>(std::count_if(impl_->buffers.begin(), impl_->buffers.end(),
                                             [](const Impl::ClipBuffer& b) { return b.buffer; }));
}

int64_t OpenAlAudio::framesRendered() const {
    return impl_->rendered;
}

}  // namespace rf
