#pragma once
// Measures the frame rate: takes a number of instantaneous frame-rate samples at real-time
// intervals (independent of the game's time scale), drops those further than one standard
// deviation from the mean, and hands back the mean of the rest.

#include <functional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmFpsSampler {
public:
    using Completion = std::function<void(float average)>;

    TavGmFpsSampler();
    ~TavGmFpsSampler();
    TavGmFpsSampler(const TavGmFpsSampler&) = delete;
    TavGmFpsSampler& operator=(const TavGmFpsSampler&) = delete;

    // Starts sampling anew (a sampling already running is replaced).
    void TakeSample(int sampleCount, float sampleRate, Completion onComplete);
    bool IsSampling() const;
    // Abandons a sampling under way; its completion is not called.
    void Stop();

    // The values within k standard deviations (population) of their mean; never empty for a
    // non-empty input.
    static std::vector<float> SkipOutliers(const std::vector<float>& values, float k = 1.0f);
    static float Mean(const std::vector<float>& values);

    const std::vector<float>& Snapshots() const { return _snapshots; }

private:
    engine::Routine SampleRoutine(int sampleCount, float sampleRate, Completion onComplete);

    std::vector<float> _snapshots;
    std::string _routineKey;
    TavloLog::TavLog _log{"TavGmFpsSampler", TavloLog::DebugLevels::Info};
};

}  // namespace TavloGM
