#include "drivers/openal/Room.h"

#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rf {

namespace {

// A small, soft room: the sound dies away over about 0.7 s (60 dB), the highs sooner, the
// first reflections 8 ms after the sound. The tail of a short sound carries about 1/45 of the
// sound's energy (16.5 dB under it), so it widens the mix without blurring a fast string of
// smashes.
constexpr float kDecaySeconds = 0.7f;

#ifdef __EMSCRIPTEN__
// The browser's room: a stereo impulse of two different noises that fade by 60 dB over the
// decay and grow darker as they fade, each of unit energy, convolved with everything
// emscripten's OpenAL plays (its master gain node) and added at level to the output, so that
// the tail's energy is level squared of the sound's. 1 when it is set up.
// clang-format off
EM_JS(int, rf_openal_room, (float seconds, float level), {
    try {
        var ctx = AL.currentCtx;
        if (!ctx || !ctx.audioCtx || !ctx.audioCtx.createConvolver) return 0;
        var ac = ctx.audioCtx;
        var n = Math.max(1, Math.round(ac.sampleRate * seconds));
        var impulse = ac.createBuffer(2, n, ac.sampleRate);
        var seed = 12345;
        for (var c = 0; c < 2; ++c) {
            var d = impulse.getChannelData(c);
            var smooth = 0, energy = 0;
            for (var i = 0; i < n; ++i) {
                seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
                var u = i / n;
                smooth += (0.6 - 0.5 * u) * (seed / 2147483648 - 1 - smooth);
                d[i] = smooth * Math.exp(-6.9 * u);
                energy += d[i] * d[i];
            }
            var unit = energy > 0 ? 1 / Math.sqrt(energy) : 0;
            for (var j = 0; j < n; ++j) d[j] *= unit;
        }
        var convolver = ac.createConvolver();
        convolver.normalize = false;
        convolver.buffer = impulse;
        var wet = ac.createGain();
        wet.gain.value = level;
        ctx.gain.connect(convolver);
        convolver.connect(wet);
        wet.connect(ac.destination);
        return 1;
    } catch (e) {
        return 0;  // an older browser: the mix stays dry
    }
});
// clang-format on

// The level that gives the tail that share of the sound's energy.
constexpr float kWebLevel = 0.15f;
#else
// The effect slot's gain that does it with the reverb below.
constexpr float kWet = 1.0f;
#endif

}  // namespace

bool Room::Open(ALCdevice* device) {
#ifdef __EMSCRIPTEN__
    (void)device;
    return rf_openal_room(kDecaySeconds, kWebLevel) == 1;
#elif defined(ALC_EXT_EFX_NAME)
    if (!alcIsExtensionPresent(device, ALC_EXT_EFX_NAME)) return false;
    auto genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    auto effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    auto effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
    auto genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(
        alGetProcAddress("alGenAuxiliaryEffectSlots"));
    auto sloti =
        reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    auto slotf =
        reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(alGetProcAddress("alAuxiliaryEffectSlotf"));
    if (!genEffects || !effecti || !effectf || !genSlots || !sloti || !slotf) return false;
    alGetError();
    genEffects(1, &effect_);
    effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    const struct {
        ALenum name;
        float value;
    } settings[] = {
        {AL_REVERB_DENSITY, 0.6f},
        {AL_REVERB_DIFFUSION, 1.0f},
        {AL_REVERB_GAIN, 0.32f},
        {AL_REVERB_GAINHF, 0.5f},
        {AL_REVERB_DECAY_TIME, kDecaySeconds},
        {AL_REVERB_DECAY_HFRATIO, 0.55f},
        {AL_REVERB_REFLECTIONS_GAIN, 0.45f},
        {AL_REVERB_REFLECTIONS_DELAY, 0.008f},
        {AL_REVERB_LATE_REVERB_GAIN, 1.0f},
        {AL_REVERB_LATE_REVERB_DELAY, 0.012f},
        {AL_REVERB_AIR_ABSORPTION_GAINHF, 0.994f},
    };
    for (const auto& s : settings) effectf(effect_, s.name, s.value);
    genSlots(1, &slot_);
    sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    slotf(slot_, AL_EFFECTSLOT_GAIN, kWet);
    if (alGetError() == AL_NO_ERROR) return true;
    Close();
    return false;
#else
    (void)device;
    return false;
#endif
}

void Room::Feed(ALuint source) const {
#ifdef ALC_EXT_EFX_NAME
    if (slot_) alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot_), 0, 0);
#else
    (void)source;
#endif
}

void Room::Close() {
#if defined(ALC_EXT_EFX_NAME) && !defined(__EMSCRIPTEN__)
    if (slot_) {
        auto deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(
            alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        if (deleteSlots) deleteSlots(1, &slot_);
    }
    if (effect_) {
        auto deleteEffects =
            reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        if (deleteEffects) deleteEffects(1, &effect_);
    }
#endif
    slot_ = effect_ = 0;
}

}  // namespace rf
