#pragma once
// The master volume every sound of the program is played at: 1 is full volume, 0 silent. The
// mixer reads it for each block of samples it mixes, so a change is heard at once.

namespace engine::audio {

class AudioListener {
public:
    AudioListener() = delete;

    static float Volume();
    // Clamped to [0, 1]; a value that is not a number leaves the volume as it was.
    static void SetVolume(float volume);
    static void Reset() { SetVolume(1.0f); }
};

}  // namespace engine::audio
