#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine::audio {

namespace {
// Read by the audio device's thread while the main thread may set it.
std::atomic<float> g_volume{1.0f};
}  // namespace

float AudioListener::Volume() {
    return g_volume.load(std::memory_order_relaxed);
}

void AudioListener::SetVolume(float volume) {
    if (std::isnan(volume))
        return;
    g_volume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

}  // namespace engine::audio
