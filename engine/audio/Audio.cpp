/*
 * Keeps one process-wide output device, a cache of effect clips and a mixer, all in function-local
 * statics built on first use. Initialize opens the device, after which SDL calls FillBuffer from
 * its own thread to pull samples from the mixer that Play feeds. Shutdown undoes this in reverse
 * and lets Initialize try again.
 */
#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"

namespace engine::audio {

namespace {

struct State {
    SDL_AudioDeviceID device = 0;
    bool triedToOpen = false;
    bool subsystemStarted = false;
    std::array<AudioClipPtr, SoundEffectCount> clips;
};

State& S() {
    static State state;
    return state;
}

AudioMixer& TheMixer() {
    static AudioMixer mixer;
    return mixer;
}

void SDLCALL FillBuffer(void*, Uint8* stream, int length) {
    // SDL counts in bytes: 2048 bytes are 512 mono floats.
    TheMixer().Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
}

}  // namespace

bool Audio::Initialize() {
    State& s = S();
    // Later calls report the first outcome without retrying, until Shutdown clears the flag.
    if (s.triedToOpen)
        return s.device != 0;
    s.triedToOpen = true;
    if (!HasOutputDevice()) {
        Log::Warning("[Audio]: no audio device, sound is off");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("[Audio]: no audio output, sound is off: ") + SDL_GetError());
        return false;
    }
    s.subsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = AudioClip::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = FillBuffer;
    SDL_AudioSpec obtained{};
    // Exactly this format: SDL converts for the hardware, so the mixer always writes mono floats.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (s.device == 0) {
        Log::Warning(std::string("[Audio]: the audio device could not be opened, sound is off: ") +
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemStarted = false;
        return false;
    }
    // SDL opens devices paused, so the callback does not run until this call.
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

bool Audio::HasOutputDevice(const std::filesystem::path& soundDevices) {
#ifdef __EMSCRIPTEN__
    (void)soundDevices;
    return true;  // the browser's audio context
#else
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER"))
        return true;
    // The error code overloads keep a missing or unreadable folder from throwing; the scan below
    // then simply finds nothing.
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path folder(runtime);
        if (std::filesystem::exists(folder / "pulse" / "native", ec) ||
            std::filesystem::exists(folder / "pipewire-0", ec))
            return true;
    }
    for (std::filesystem::directory_iterator it(soundDevices, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Matches names such as pcmC0D0p; the capture node pcmC0D0c fails on its last letter.
        if (name.rfind("pcm", 0) == 0 && name.back() == 'p')
            return true;  // a playback device
    }
    return false;
#endif
}

bool Audio::IsOpen() {
    return S().device != 0;
}

void Audio::Play(SoundEffect effect, float gain) {
    // Checked before Clip, so a silent program never synthesises a sound here.
    if (!IsOpen())
        return;
    TheMixer().Play(Clip(effect), gain);
}

void Audio::Play(const AudioClipPtr& clip, float gain) {
    if (!IsOpen())
        return;
    TheMixer().Play(clip, gain);
}

const AudioClipPtr& Audio::Clip(SoundEffect effect) {
    const auto index = static_cast<std::size_t>(effect);
    // An index out of range gets this shared null pointer, which the mixer ignores. Otherwise the
    // returned reference is the cache slot itself, and Shutdown resets it to null.
    static const AudioClipPtr none;
    if (index >= S().clips.size())
        return none;
    AudioClipPtr& clip = S().clips[index];
    if (!clip)
        clip = SoundSynth::Make(effect);
    return clip;
}

AudioMixer& Audio::Mixer() {
    return TheMixer();
}

void Audio::Shutdown() {
    State& s = S();
    if (s.device != 0) {
        // Closing comes first: once it returns, the callback no longer runs, and the subsystem can
        // be shut down and the voices and clips dropped.
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    if (s.subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemStarted = false;
    }
    s.triedToOpen = false;
    TheMixer().StopAll();
    s.clips = {};
}

}  // namespace engine::audio
