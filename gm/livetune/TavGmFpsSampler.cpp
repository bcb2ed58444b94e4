/*
 * Measures an average frame rate over several frames. TakeSample starts SampleRoutine under this
 * object's own key; the routine collects one rate per wait, drops outliers and passes the mean to
 * the completion. Stop and the destructor end it by the same key.
 */
#include "gm/livetune/TavGmFpsSampler.h"

#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {

using TavloCoroutine::CoroutineController;

TavGmFpsSampler::TavGmFpsSampler() {
    // A number per object keeps the keys apart, so one sampler does not stop another's routine.
    static std::atomic<unsigned> counter{0};
    _routineKey = fmt::format("gmFpsSampler{}", ++counter);
}

// The routine uses this object's members, so it must not outlive it.
TavGmFpsSampler::~TavGmFpsSampler() {
    if (CoroutineController::IsCoroutineRunning(_routineKey))
        CoroutineController::StopCoroutine(_routineKey);
}

float TavGmFpsSampler::Mean(const std::vector<float>& values) {
    if (values.empty())
        return 0.0f;
    double sum = 0.0;
    for (float value : values)
        sum += value;
    return static_cast<float>(sum / static_cast<double>(values.size()));
}

// Keeps values within k standard deviations of the mean. For 60, 60, 60, 60, 10 and k = 1 the mean
// is 50 and the deviation 20, so 10 is dropped.
std::vector<float> TavGmFpsSampler::SkipOutliers(const std::vector<float>& values, float k) {
    if (values.empty())
        return {};
    const double mean = Mean(values);
    double squares = 0.0;
    for (float value : values)
        squares += (value - mean) * (value - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(values.size()));
    std::vector<float> kept;
    for (float value : values) {
        if (std::abs(value - mean) <= k * deviation)
            kept.push_back(value);
    }
    // A small k can reject everything, as with 50 and 70 at k = 0.5; the input then comes back
    // whole.
    return kept.empty() ? values : kept;
}

bool TavGmFpsSampler::IsSampling() const {
    return CoroutineController::IsCoroutineRunning(_routineKey);
}

void TavGmFpsSampler::Stop() {
    if (CoroutineController::IsCoroutineRunning(_routineKey))
        CoroutineController::StopCoroutine(_routineKey);
}

void TavGmFpsSampler::TakeSample(int sampleCount, float sampleRate, Completion onComplete) {
    // The routine counts by the size of this list, so old samples would shorten the new run.
    _snapshots.clear();
    CoroutineController::StartCoroutine(SampleRoutine(sampleCount, sampleRate, std::move(onComplete)),
                                        _routineKey, true);
}

engine::Routine TavGmFpsSampler::SampleRoutine(int sampleCount, float sampleRate, Completion onComplete) {
    // A rate of 4 waits 0.25 seconds between samples; zero or less asks for no delay.
    const float interval = sampleRate > 0.0f ? 1.0f / sampleRate : 0.0f;
    while (static_cast<int>(_snapshots.size()) < sampleCount) {
        co_yield engine::WaitForSecondsRealtime{interval};
        // Uses the length of the frame the wait ended in, not the interval: 0.02 seconds gives 50.
        const float frame = engine::Time::UnscaledDeltaTime();
        // A frame of no length has no rate; wait for the next one.
        if (frame > 0.0f)
            _snapshots.push_back(1.0f / frame);
    }
    const std::vector<float> kept = SkipOutliers(_snapshots);
    const float average = Mean(kept);
    _log.Debug(fmt::format("Samples: {}, kept: {}, average: {}", _snapshots.size(), kept.size(), average));
    if (onComplete)
        onComplete(average);
}

}  // namespace TavloGM
