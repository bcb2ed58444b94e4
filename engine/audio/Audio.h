#pragma once
// The program's sound output: opens the audio device once, keeps the synthesised effects and
// plays them through the mixer. Where there is no audio device (a server, a CI machine, a dummy
// driver that cannot open) it stays silent: Play does nothing and nothing fails.

#include <array>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundSynth.h"

namespace engine::audio {

class Audio {
public:
    Audio() = delete;

    // Opens the default output device (once); returns whether sound will be heard. A failure is
    // logged once and leaves the program silent.
    static bool Initialize();
    static bool IsOpen();
    // Plays an effect at `gain` times the master volume; nothing when the device is not open.
    static void Play(SoundEffect effect, float gain = 1.0f);
    static void Play(const AudioClipPtr& clip, float gain = 1.0f);
    // The clip of an effect (made on first use).
    static const AudioClipPtr& Clip(SoundEffect effect);
    static AudioMixer& Mixer();
    // Closes the device and forgets the clips.
    static void Shutdown();
};

}  // namespace engine::audio
