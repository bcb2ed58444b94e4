/*
 * Sums the playing clips into one mono block. Play appends voices and Mix advances and removes
 * them, possibly on different threads, so one mutex guards the list.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"

namespace engine::audio {

void AudioMixer::Play(const AudioClipPtr& clip, float gain) {
    // Written as a negated comparison so that a NaN gain is rejected too.
    if (!clip || clip->samples.empty() || !(gain > 0.0f))
        return;
    std::lock_guard lock(_mutex);
    // When full, the voice at the front, the oldest, makes room.
    if (_voices.size() >= MaxVoices)
        _voices.erase(_voices.begin());
    _voices.push_back({clip, 0, std::min(gain, 1.0f)});
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.0f);
    const float master = AudioListener::Volume();
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        const auto& samples = voice.clip->samples;
        // Finished voices are removed below, so the subtraction cannot wrap. A 1000-sample clip in
        // blocks of 512 gives 512, then 488.
        const std::size_t count = std::min(frames, samples.size() - voice.position);
        const float gain = voice.gain * master;
        for (std::size_t i = 0; i < count; ++i)
            out[i] += samples[voice.position + i] * gain;
        voice.position += count;
    }
    std::erase_if(_voices, [](const Voice& voice) { return voice.position >= voice.clip->samples.size(); });
    // Clamped after summing, so 0.8 + 0.7 - 0.6 stays 0.9.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::StopAll() {
    std::lock_guard lock(_mutex);
    _voices.clear();
}

std::size_t AudioMixer::ActiveVoices() const {
    std::lock_guard lock(_mutex);
    return _voices.size();
}

}  // namespace engine::audio
