#pragma once
// A short sound held in memory: mono samples in [-1, 1] at a fixed sample rate.

#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

struct AudioClip {
    static constexpr int SampleRate = 44100;

    std::string name;
    std::vector<float> samples;

    float LengthSeconds() const { return static_cast<float>(samples.size()) / SampleRate; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine::audio
