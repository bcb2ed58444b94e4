#pragma once
// Adapts rendering cost to the device: picks a quality setting from 1 (cheapest) to 10 (full) so
// the game reaches its target frame rate, remembers the final choice on the device and reports it
// to the service ("performance"). The quality comes from the stored choice, from the service's
// initialisation answer, or from measuring the frame rate. A quality takes effect through
// QualitySettingsApplied, on which the scene controller scales the screen resolution.
// Everything stays off unless the service's game settings enable it.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "gm/livetune/TavGmFpsSampler.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmLiveTune {
public:
    enum class LiveTuneSource : std::int32_t {
        None = 0,
        Remote = 1,
        Runtime = 2,
    };

    static constexpr int SampleRate = 10;
    static constexpr std::string_view QualitySettingKey = "qualitySetting";
    static constexpr std::string_view LiveTuneEnabledKey = "LiveTuneEnabled";
    // The performance report gives up after this long rather than holding its routine for ever.
    static inline float PerformanceReportTimeoutSeconds = 10.0f;

    engine::Event<int> QualitySettingsApplied;
    engine::Event<int, int, LiveTuneSource> TuningCompleted;

    TavloLog::TavLog Log{"TavGmLiveTune", TavloLog::DebugLevels::Debug};

    TavGmLiveTune();
    virtual ~TavGmLiveTune();
    TavGmLiveTune(const TavGmLiveTune&) = delete;
    TavGmLiveTune& operator=(const TavGmLiveTune&) = delete;

    void QuickTune();
    void TakeSnapshot(float durationSeconds);
    void ApplyResult();
    void ReportPerformance(int quality, int initialFps, int finalFps);

    bool IsLiveTuneEnabled();
    void SetIsLiveTuneEnabled(bool value);
    int InitialWidth() const { return _initialWidth; }
    int InitialHeight() const { return _initialHeight; }
    bool IsTuningCompleted() const { return _isTuningCompleted; }

    // Read-outs of the tuning state.
    int CurrentQualitySetting() const { return _currentQualitySetting; }
    int PreviousQualitySetting() const { return _previousQualitySetting; }
    int TargetFps() const { return _targetFps; }
    int InitialFps() const { return _initialFps; }
    LiveTuneSource Source() const { return _source; }
    bool WaitingForApplyResult() const { return _waitingForApplyResult; }
    const std::map<int, float>& PreviousSamples() const { return _previousSamples; }
    TavGmFpsSampler& FpsSampler() { return _fpsSampler; }

protected:
    virtual void SetQualitySetting(int quality);

    // Measured state, open to subclasses that drive or inspect a tuning.
    int _targetFps = 60;
    float _fpsOnPreviousSnapshot = -1.0f;
    float _fpsOnlastSnapshot = -1.0f;
    bool _waitingForApplyResult = false;
    bool _isConfigApplied = false;
    int _previousQualitySetting = 10;
    int _currentQualitySetting = 10;
    int _initialFps = -1;
    std::map<int, float> _previousSamples;

private:
    void Start(bool liveTuneEnabledFromGameSettings);
    void LoadConfig();
    void ApplyConfig(int quality);
    bool IsTuningPossible();
    void Apply(int quality);
    void SetFinalQuality(int quality);
    void Finish();
    engine::Routine ReportPerformanceRoutine(int quality, int initialFps, int finalFps);

    bool _isTuningCompleted = false;
    int _isLiveTuneEnabled = -1;
    bool _isLiveTuneEnabledFromGameSettings = false;
    LiveTuneSource _source = LiveTuneSource::None;
    int _receivedQualitySetting = 0;
    TavGmFpsSampler _fpsSampler;
    int _initialWidth = 0;
    int _initialHeight = 0;
    int _minInitialFpsLimit = 20;
    std::shared_ptr<TavGmLiveTune*> _self;
};

}  // namespace TavloGM
