#pragma once
// Mixes the clips being played into one mono stream at the master volume. The audio device pulls
// blocks from it on its own thread while the game starts clips from the main thread, so both
// sides take the mixer's lock; a block is mixed in one go, never sample by sample under the lock.

#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

class AudioMixer {
public:
    // More voices than this and the oldest is dropped, so a burst of effects cannot pile up.
    static constexpr std::size_t MaxVoices = 16;

    // Starts a clip at `gain` (clamped to [0, 1]); an empty clip is ignored.
    void Play(const AudioClipPtr& clip, float gain = 1.0f);
    // Fills `frames` mono samples: the sum of the voices times the master volume, clamped to
    // [-1, 1]; finished voices are dropped.
    void Mix(float* out, std::size_t frames);
    void StopAll();
    std::size_t ActiveVoices() const;

private:
    struct Voice {
        AudioClipPtr clip;
        std::size_t position = 0;
        float gain = 1.0f;
    };
    mutable std::mutex _mutex;
    std::vector<Voice> _voices;
};

}  // namespace engine::audio
