/*
 * Looks for a quality at which the device runs near its target frame rate. Start takes a quality
 * stored earlier or sent by the service, or falls back to QuickTune, which estimates one from a
 * short sampling. TakeSnapshot and ApplyResult then alternate: the first records a frame rate and
 * raises _waitingForApplyResult, the second compares it with the one before and picks another
 * quality or finishes. Changes go through SetQualitySetting, which ends the search when asked for
 * another quality that has already been measured; SetFinalQuality stores, reports and announces
 * the outcome.
 */
#include "gm/livetune/TavGmLiveTune.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/platform/Screen.h"
#include "engine/routine/YieldWait.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/core/Guarded.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmHelper.h"
#include "gm/core/TavGmNetwork.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using TavloCoroutine::CoroutineController;

// Nearest integer, halves to even.
int RoundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Maps the frame rate linearly onto the scale: zero gives 1, the full target gives 10, more is
// clamped to 10. At 30 of 60 frames the sum is 5.5, rounded to 6; at 10 of 60 it is 2.5, rounded
// to 2. targetFps must not be zero.
int EstimateQuality(float fps, int targetFps) {
    return std::clamp(RoundEven(static_cast<double>(fps) * 9.0 / targetFps + 1.0), 1, 10);
}

}  // namespace

// Initialisation may finish after this object is gone, so the callback holds only a weak pointer
// to the shared cell containing this, and starts nothing once the cell has expired or been nulled.
TavGmLiveTune::TavGmLiveTune() : _self(std::make_shared<TavGmLiveTune*>(this)) {
    TavGm::DoAfterInitialized(
        TavGm::InitializedAction([weak = std::weak_ptr<TavGmLiveTune*>(_self)](
                                     const engine::Json&, const TavGmGameSettings& settings) {
            if (auto alive = weak.lock(); alive && *alive)
                (*alive)->Start(settings.LiveTuneEnabled());
        }));
}

TavGmLiveTune::~TavGmLiveTune() {
    *_self = nullptr;
}

// The device's own switch is read once and cached: -1 means not read yet, and a missing key counts
// as on. The game settings must allow tuning as well.
bool TavGmLiveTune::IsLiveTuneEnabled() {
    if (_isLiveTuneEnabled == -1)
        _isLiveTuneEnabled =
            DeviceSettings::HasKey(LiveTuneEnabledKey) ? DeviceSettings::GetInt(LiveTuneEnabledKey) : 1;
    return _isLiveTuneEnabled == 1 && _isLiveTuneEnabledFromGameSettings;
}

void TavGmLiveTune::SetIsLiveTuneEnabled(bool value) {
    _isLiveTuneEnabled = value ? 1 : 0;
    DeviceSettings::SetInt(LiveTuneEnabledKey, _isLiveTuneEnabled);
}

void TavGmLiveTune::Start(bool liveTuneEnabledFromGameSettings) {
    // Must come before the check below, which reads this flag.
    _isLiveTuneEnabledFromGameSettings = liveTuneEnabledFromGameSettings;
    if (!IsLiveTuneEnabled())
        return;
    const engine::Screen& screen = engine::Screen::Current();
    _initialWidth = screen.Width();
    _initialHeight = screen.Height();
    _source = LiveTuneSource::None;
    CoroutineController::DoAfterFixedUpdate(Guarded(_self, [](TavGmLiveTune& self) { self.LoadConfig(); }),
                                            std::nullopt, true);
}

// Tries the stored quality, then the service's answer, then a measurement. Only a stored quality
// marks the tuning as completed; one from the service is a starting point that later snapshots may
// still change.
void TavGmLiveTune::LoadConfig() {
    const int stored = DeviceSettings::GetInt(QualitySettingKey, -1);
    if (stored >= 0) {
        _receivedQualitySetting = stored;
        _isTuningCompleted = true;
        _isConfigApplied = true;
        Log.Debug(fmt::format("Local Config will be applied. QualitySetting: {}", stored));
        ApplyConfig(stored);
        return;
    }
    if (!TavloUtils::InternetConnectionController::HasConnection()) {
        QuickTune();
        return;
    }
    TavGm::DoAfterInitialized(std::function<void()>(Guarded(_self, [](TavGmLiveTune& self) {
        const engine::Json* member = engine::JsonFind(TavGm::Parameters(), QualitySettingKey);
        if (member == nullptr) {
            self.Log.Debug("Server did NOT return any QualitySetting");
            self.QuickTune();
            return;
        }
        const std::optional<std::int32_t> quality = TavGmHelper::ParseInt32(*member);
        if (!quality) {
            self.Log.Error("Server returned MALFORMED QualitySetting");
            self.QuickTune();
            return;
        }
        self._source = LiveTuneSource::Remote;
        self._receivedQualitySetting = *quality;
        self._isConfigApplied = true;
        self.Log.Debug(fmt::format("Received QualitySetting from Server. QualitySetting: {}", *quality));
        self.ApplyConfig(*quality);
    })));
}

void TavGmLiveTune::ApplyConfig(int quality) {
    Log.Info(fmt::format("Config will be applied. QualitySetting: {}", quality));
    SetQualitySetting(quality);
}

bool TavGmLiveTune::IsTuningPossible() {
    if (!IsLiveTuneEnabled()) {
        Log.Debug("LiveTune is DISABLED");
        return false;
    }
    if (_isTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return false;
    }
    if (_waitingForApplyResult) {
        Log.Warning("There is unapplied results. Snapshot will NOT be taken");
        return false;
    }
    return true;
}

void TavGmLiveTune::QuickTune() {
    if (!IsTuningPossible())
        return;
    Log.Debug("QuickTune is started. Taking sample");
    _fpsSampler.TakeSample(
        30, 15.0f, Guarded(_self, [](TavGmLiveTune& self, float average) {
            self._previousSamples.emplace(self._currentQualitySetting, average);
            // Above three quarters of the target, more than 45 of 60 frames, the quality is left
            // alone. At exactly 45 the estimate is 7.75, rounded to 8, so a quick tune never asks
            // for more than 8.
            if (average / static_cast<float>(self._targetFps) > 0.75f) {
                self.Log.Debug(fmt::format("Average FPS: {}, No need to QuickTune!", average));
                return;
            }
            self._initialFps = static_cast<int>(average);
            const int quality = EstimateQuality(average, self._targetFps);
            self.Log.Debug(
                fmt::format("QuickTune is finished. Average FPS: {}, QualitySetting: {}", average, quality));
            self.SetQualitySetting(quality);
        }));
}

void TavGmLiveTune::TakeSnapshot(float durationSeconds) {
    if (!IsTuningPossible())
        return;
    Log.Debug("Taking Snapshot");
    // Three seconds at ten samples a second make 30 samples.
    const int count = static_cast<int>(durationSeconds * static_cast<float>(SampleRate));
    _fpsSampler.TakeSample(
        count, static_cast<float>(SampleRate), Guarded(_self, [](TavGmLiveTune& self, float average) {
            self.Log.Debug(fmt::format("## Average FPS: {}", average));
            if (!self._previousSamples.emplace(self._currentQualitySetting, average).second)
                self.Log.Warning("Sample is ALREADY recorded");
            // denorm_min is the smallest positive float, so the first test holds only while no
            // earlier snapshot gave a rate above zero; the second keeps a starting rate already
            // recorded by QuickTune.
            if (self._fpsOnlastSnapshot < std::numeric_limits<float>::denorm_min() &&
                self._initialFps == -1) {
                self._initialFps = static_cast<int>(average);
                self.Log.Debug(fmt::format("Initial FPS: {}", self._initialFps));
            }
            self._fpsOnPreviousSnapshot = self._fpsOnlastSnapshot;
            self._fpsOnlastSnapshot = average;
            self._waitingForApplyResult = true;
        }));
}

void TavGmLiveTune::ApplyResult() {
    if (_isTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return;
    }
    if (!_waitingForApplyResult) {
        Log.Debug("No Snapshot to Apply");
        return;
    }
    // A configured quality has nothing to be compared with on its first snapshot, which only
    // becomes the baseline. Clearing the flag lets the next snapshot be taken.
    if (_isConfigApplied && _fpsOnPreviousSnapshot < 0.0f) {
        Log.Debug("Config applied but previous snapshot is NOT available. Wait for next capture.");
        _waitingForApplyResult = false;
        return;
    }
    _waitingForApplyResult = false;
    const float last = _fpsOnlastSnapshot;
    const float previous = _fpsOnPreviousSnapshot;
    // A slow device aims for 30 instead of 60: at 20 frames or fewer on any quality, or at 40 or
    // fewer once the quality is 5 or below. This must be settled before the ratios below are
    // computed.
    if (last <= static_cast<float>(_minInitialFpsLimit) ||
        (_currentQualitySetting <= 5 && last <= static_cast<float>(2 * _minInitialFpsLimit)))
        _targetFps = 30;
    const float target = static_cast<float>(_targetFps);
    const float ratio = last / target;
    const float change = (last - previous) / target;
    Log.Debug(fmt::format(
        "FpsToTarget: {},\nIncreaseInLastTry: {},\nFpsOnPreviousSnapshot: {},\nCurrentQualitySetting: {}",
        ratio, change, previous, _currentQualitySetting));
    // Halfway between the last two qualities: 10 and 6 give 8, while 4 and 5 give 4.5, rounded to
    // 4.
    const int mid = RoundEven((_previousQualitySetting + _currentQualitySetting) * 0.5);
    // Suppose quality 10 gave 35 frames and 6 gives 58: the ratio is 0.97 and the change 0.38, so
    // 8 is tried next. Without the test on previous, the -1 of a first snapshot would count as a
    // huge gain.
    if (ratio > 0.9f && ratio > 0.95f && change > 0.3f && previous >= 0.0f) {
        Log.Debug("Target FPS is reached. But There was too big difference try higher value");
        SetQualitySetting(mid == _currentQualitySetting ? _currentQualitySetting + 1 : mid);
        return;
    }
    if (ratio > 0.9f) {
        Log.Debug("Target FPS is reached");
        Finish();
        return;
    }
    if (std::abs(change) < 0.05f) {
        Log.Debug(fmt::format("Nothing changed on last try, stay! targetFrameRate:{}", last));
        Finish();
        return;
    }
    // If 8 then falls from 58 to 40 frames, the change is -0.3 and 7, midway between 6 and 8, is
    // tried.
    if (change < -0.2f) {
        Log.Debug("Gone too bad, try lower value");
        SetQualitySetting(mid == _currentQualitySetting ? _currentQualitySetting - 1 : mid);
        return;
    }
    if (change < -0.05f) {
        Log.Debug("Gone a little bad, go back and stay");
        // If the previous quality has been measured, SetQualitySetting settles the search itself
        // and Finish does nothing; if not, Finish settles on it.
        SetQualitySetting(_previousQualitySetting);
        Finish();
        return;
    }
    Log.Debug("Got better");
    // Still short of the target, so at least one step less is requested. At quality 4 with 50 of
    // 60 frames the estimate is 8, which is no reduction, so 3 is used.
    const int estimate = EstimateQuality(last, _targetFps);
    SetQualitySetting(estimate < _currentQualitySetting ? estimate : _currentQualitySetting - 1);
}

// Going back to an already measured quality may already have settled the search; the final
// quality is set, stored and reported once.
void TavGmLiveTune::Finish() {
    if (_isTuningCompleted)
        return;
    SetFinalQuality(_currentQualitySetting);
}

void TavGmLiveTune::SetQualitySetting(int quality) {
    quality = std::clamp(quality, 1, 10);
    // Applied again even without a change, because ApplyResult may just have lowered the target
    // frame rate.
    if (quality == _currentQualitySetting) {
        Apply(quality);
        return;
    }
    bool settle = false;
    if (_previousSamples.count(quality) > 0) {
        Log.Debug("We are in a loop, choose best sample and continue");
        // The map runs in order of quality and only a strictly higher rate replaces the best, so
        // equal rates go to the lowest quality. If no sample is above zero, bestQuality stays 0
        // and the clamp below makes it 1.
        int bestQuality = 0;
        float bestFps = 0.0f;
        for (const auto& [tried, fps] : _previousSamples) {
            if (fps > bestFps) {
                bestQuality = tried;
                bestFps = fps;
            }
        }
        Log.Debug(fmt::format("## BEST SAMPLE: QualitySetting: {}, FPS: {}", bestQuality, bestFps));
        quality = std::clamp(bestQuality, 1, 10);
        // SetFinalQuality takes its final rate from this field, so it must belong to the chosen
        // quality, not to the latest snapshot.
        _fpsOnlastSnapshot = bestFps;
        settle = true;
    }
    if (quality != _currentQualitySetting) {
        Log.Debug(fmt::format("Set QualitySetting: {}", quality));
        _previousQualitySetting = _currentQualitySetting;
        _currentQualitySetting = quality;
    }
    // Has to come before SetFinalQuality: Apply requests _targetFps, which the final step then
    // replaces with the measured rate.
    Apply(quality);
    if (settle)
        SetFinalQuality(quality);
}

void TavGmLiveTune::Apply(int quality) {
    engine::Screen& screen = engine::Screen::Current();
    screen.SetTargetFrameRate(_targetFps);
    screen.SetVSyncCount(0);
    QualitySettingsApplied.Raise(quality);
}

// The quality stored here is what LoadConfig finds on the next start, so no measuring follows
// then. The frame rate is set to the measured one with its fraction cut off, 58.7 becoming 58.
// With nothing received, _receivedQualitySetting is 0, which no quality from 1 to 10 equals, so
// the source becomes Runtime.
void TavGmLiveTune::SetFinalQuality(int quality) {
    _isTuningCompleted = true;
    Log.Info(fmt::format("Best value for Quality Setting is: {}, best FPS available: {}", quality,
                         _fpsOnlastSnapshot));
    DeviceSettings::SetInt(QualitySettingKey, quality);
    engine::Screen::Current().SetTargetFrameRate(static_cast<int>(_fpsOnlastSnapshot));
    if (quality != _receivedQualitySetting)
        _source = LiveTuneSource::Runtime;
    const int finalFps = static_cast<int>(_fpsOnlastSnapshot);
    ReportPerformance(quality, _initialFps, finalFps);
    TuningCompleted.Raise(quality, finalFps, _source);
}

void TavGmLiveTune::ReportPerformance(int quality, int initialFps, int finalFps) {
    static unsigned long long counter = 0;
    CoroutineController::StartCoroutine(ReportPerformanceRoutine(quality, initialFps, finalFps),
                                        fmt::format("gmPerformanceReport{}", ++counter));
}

engine::Routine TavGmLiveTune::ReportPerformanceRoutine(int quality, int initialFps, int finalFps) {
    const std::weak_ptr<TavGmLiveTune*> weak = _self;
    const auto config = TavGm::Config();
    if (!TavGm::IsInitialized() || !config) {
        Log.Error("TavGm is NOT Initialized yet!");
        co_return;
    }
    Log.Debug(fmt::format("QualitySetting: {}, InitialFps: {}, FinalFps: {}", quality, initialFps, finalFps));
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("deviceModel", config->DeviceModel());
    form.emplace_back("deviceOs", config->DeviceOs());
    form.emplace_back("qualitySetting", std::to_string(quality));
    form.emplace_back("initialFps", std::to_string(initialFps));
    form.emplace_back("finalFps", std::to_string(finalFps));
    engine::net::RequestOptions options;
    options.noChunked = true;
    options.timeoutSeconds = PerformanceReportTimeoutSeconds;
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("performance"), std::move(form), options);
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    // The wait can outlast this object, so the weak pointer is tested before Log is touched.
    if (auto alive = weak.lock(); !alive || !*alive)
        co_return;
    const engine::net::HttpResponse& response = pending->response;
    std::optional<engine::Json> result;
    if (response.status == 200 && TavGmHelper::GetServerResult(response.body, result)) {
        Log.Debug("Performance report is sent!");
        co_return;
    }
    Log.Error(fmt::format("Performance report REJECTED! responseCode: {} errorCode: {}", response.status,
                          response.body));
}

}  // namespace TavloGM
