#pragma once
// The program's sound output: opens the audio device once, keeps the synthesised effects and
// plays them through the mixer. Where there is no audio device (a server, a CI machine, a dummy
// driver that cannot open) it stays silent: Play does nothing and nothing fails.

#include <array>
#include <filesystem>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundSynth.h"

namespace engine::audio {

class Audio {
public:
    Audio() = delete;

    // Opens the default output device (once); returns whether sound will be heard. A failure is
    // logged once and leaves the program silent. Without an output device the backends are not
    // asked at all (they print their own errors otherwise): one warning says sound is off.
    static bool Initialize();
    // Whether there is somewhere to play sound: a driver picked by hand (SDL_AUDIODRIVER), a sound
    // server (PULSE_SERVER, or a PulseAudio or PipeWire socket in XDG_RUNTIME_DIR), or a playback
    // device among `soundDevices` (ALSA's "pcm...p" nodes).
    static bool HasOutputDevice(const std::filesystem::path& soundDevices = "/dev/snd");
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
