// The sound bank: its child objects' sound sources by object name. Overlapping plays of a
// sound are served by short-lived copies of its source; one switch mutes everything. A
// sound's own child objects with a source are its layers: they play with it, at its delay
// and pitch, each placed at its own panStereo from where the sound is placed.
#pragma once

#include <map>
#include <string>

#include "platform/Scene.h"

namespace rf {

class AudioSource;

// Where a point in the world is heard, from its place on the screen of camera (an object
// looking along its +z): -1 at the left of the stereo stage, 1 at its right, 0 straight ahead
// (and for a point behind the camera). The stage spans about the tower as the game's camera
// frames it.
float StereoPanOf(const SceneObject& camera, Vec3 world);

class AudioController : public ComponentOf<AudioController> {
public:
    // Plays name after delay seconds (at once when <= 0); a copy when its source is busy.
    // False when muted or name is not in the bank.
    static bool Play(const std::string& name, float delay);
    // Plays a copy of name with its pitch multiplied by pitch, placed at pan (-1 left, 0
    // centred, 1 right).
    static bool PlayPitch(const std::string& name, float pitch, float delay, float pan = 0);
    // Stops the bank's own source of name and its layers (copies play on).
    static bool Stop(const std::string& name);
    static void MuteSFX(bool mute);
    static bool IsMuted() { return m_sfxMute; }
    static AudioController* Instance() { return _instance; }

    // The bank's source for name, or null.
    static AudioSource* Find(const std::string& name);

    void Awake() override;
    // Registers the sound source of every direct child, by the child's name.
    void Start() override;
    void OnDestroy() override;

private:
    // Copies the source's object under the controller, destroyed after delay + 2 seconds.
    static AudioSource* MakeCopy(AudioSource* src, float delay);
    // Starts src and its layers after delay (at once when <= 0).
    static void StartWithLayers(AudioSource* src, float delay);

    static std::map<std::string, Ref<AudioSource>> m_clips;
    static bool m_sfxMute;
    static AudioController* _instance;
};

}  // namespace rf
