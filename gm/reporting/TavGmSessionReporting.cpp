#include "gm/reporting/TavGmSessionReporting.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/core/Guarded.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using Models::UpdateSession::ImpressionDataContainer;
using TavloCoroutine::CoroutineController;
using TavloUtils::Models::AdFormat;

constexpr const char* kEmpty = "{}";

}  // namespace

void TavGmSessionReporting::Stopwatch::Start() {
    if (_running)
        return;
    _running = true;
    _startedAt = engine::Time::RealtimeSinceStartup();
}

void TavGmSessionReporting::Stopwatch::Stop() {
    if (!_running)
        return;
    _accumulated += engine::Time::RealtimeSinceStartup() - _startedAt;
    _running = false;
}

void TavGmSessionReporting::Stopwatch::Reset() {
    _accumulated = 0.0;
    _startedAt = engine::Time::RealtimeSinceStartup();
}

double TavGmSessionReporting::Stopwatch::ElapsedSeconds() const {
    return _accumulated + (_running ? engine::Time::RealtimeSinceStartup() - _startedAt : 0.0);
}

int TavGmSessionReporting::RoundSeconds(double seconds) {
    return static_cast<int>(std::nearbyint(seconds));
}

TavGmSessionReporting::TavGmSessionReporting() : _self(std::make_shared<TavGmSessionReporting*>(this)) {
    RestoreImpressions();
    _nativeUiToken =
        TavGmIDFAController::IDFANativeUiAuthorizationInitiated.Add([this](bool atStart, bool, int) {
            if (atStart)
                _stopwatch.Stop();
        });
    _authorizationToken = TavGmIDFAController::AuthorizationStatusChanged.Add(
        [this](TavGmIDFAController::IDFAAuthorizationStatus) { ResumeTiming(); });
    TavGmControllerBase::DoAfterInitialized(Guarded(_self, [](TavGmSessionReporting& self) {
        self._pauseToken = TavGmControllerBase::PauseStateChanged.Add([&self](bool paused) {
            if (paused) {
                self.StopTimingAndReport();
            } else {
                self.ResumeTiming();
            }
        });
        self._focusToken = TavGmControllerBase::FocusStateChanged.Add([&self](bool focused) {
            if (focused) {
                self.ResumeTiming();
            } else {
                self.StopTimingAndReport();
            }
        });
        // Quitting without a pause first (a desktop window closed) ends the slice the same way, or
        // the seconds since the last report would be lost: it is queued on the device, and when
        // the process ends before the request goes out, the next start's report sends it.
        self._quitToken = TavGmControllerBase::ApplicationQuit.Add([&self] { self.StopTimingAndReport(); });
        self._subscribedToLifecycle = true;
        self._stopwatch.Reset();
        self._stopwatch.Start();
    }));
    TavGm::DoAfterInitialized(Guarded(_self, [](TavGmSessionReporting& self) {
        if (self.LegacyMode())
            return;
        self.ReportSession(0, false);
        self.StartPeriodicRoutine();
    }));
}

TavGmSessionReporting::~TavGmSessionReporting() {
    *_self = nullptr;
    TavGmIDFAController::IDFANativeUiAuthorizationInitiated.Remove(_nativeUiToken);
    TavGmIDFAController::AuthorizationStatusChanged.Remove(_authorizationToken);
    if (_subscribedToLifecycle) {
        TavGmControllerBase::PauseStateChanged.Remove(_pauseToken);
        TavGmControllerBase::FocusStateChanged.Remove(_focusToken);
        TavGmControllerBase::ApplicationQuit.Remove(_quitToken);
    }
    StopPeriodicRoutine();
}

bool TavGmSessionReporting::LegacyMode() const {
    return TavGm::GameSettings().LegacyMarketingEnabled();
}

std::string TavGmSessionReporting::RawImpressionData() const {
    return DeviceSettings::GetString(_rawImpressionDataKey, kEmpty);
}
void TavGmSessionReporting::SetRawImpressionData(const std::string& value) {
    DeviceSettings::SetString(_rawImpressionDataKey, value);
}
std::string TavGmSessionReporting::SentSessionData() const {
    return _queue.Text();
}
void TavGmSessionReporting::SetSentSessionData(const std::string& value) {
    _queue.SetText(value);
}
std::string TavGmSessionReporting::UpdatedSessionDataKeyString() const {
    return _queue.AcceptedKeys();
}
void TavGmSessionReporting::SetUpdatedSessionDataKeyString(const std::string& value) {
    _queue.SetAcceptedKeys(value);
}
int TavGmSessionReporting::Duration() const {
    return DeviceSettings::GetInt(_durationKey, 0);
}
void TavGmSessionReporting::SetDuration(int value) {
    DeviceSettings::SetInt(_durationKey, value);
}

// Pause, focus loss and quit move the measured seconds into storage. The stopwatch is reset as they
// move, so a periodic tick that comes while the game is away counts none of them again.
void TavGmSessionReporting::StopTimingAndReport() {
    if (!_stopwatch.IsRunning())
        return;
    _stopwatch.Stop();
    const int seconds = TakeMeasuredSeconds();
    ReportSession(seconds, true);
}

// Slices go out in whole seconds. The fraction a slice leaves out is carried into the next one,
// or the rounding of every slice (each periodic slice also holds the frames its report waited for
// an answer) would drift the total away from the time played.
int TavGmSessionReporting::TakeMeasuredSeconds() {
    const double measured = _stopwatch.ElapsedSeconds() + _carriedSeconds;
    const int seconds = RoundSeconds(measured);
    _carriedSeconds = measured - seconds;
    _stopwatch.Reset();
    return seconds;
}

void TavGmSessionReporting::ResumeTiming() {
    if (_stopwatch.IsRunning())
        return;
    _stopwatch.Reset();
    _stopwatch.Start();
}

bool TavGmSessionReporting::IsPeriodicRoutineRunning() const {
    return CoroutineController::IsCoroutineRunning(_sendSessionDataInIntervalKey);
}

void TavGmSessionReporting::StartPeriodicRoutine() {
    StopPeriodicRoutine();
    CoroutineController::StartCoroutine(SendSessionDataInInterval(),
                                        std::string(_sendSessionDataInIntervalKey), true);
}

void TavGmSessionReporting::StopPeriodicRoutine() {
    if (CoroutineController::IsCoroutineRunning(_sendSessionDataInIntervalKey))
        CoroutineController::StopCoroutine(_sendSessionDataInIntervalKey);
}

engine::Routine TavGmSessionReporting::SendSessionDataInInterval() {
    const std::weak_ptr<TavGmSessionReporting*> weak = _self;
    while (true) {
        co_yield engine::WaitForSeconds{static_cast<float>(_sendSessionDataInterval)};
        if (auto alive = weak.lock(); !alive || !*alive)
            co_return;
        _log.Debug("Interval arrived. Send Session Data!");
        // Only time that was running counts; a tick while the game is away adds nothing and
        // leaves the stopwatch stopped.
        const bool wasRunning = _stopwatch.IsRunning();
        _stopwatch.Stop();
        const int seconds = TakeMeasuredSeconds();
        if (wasRunning)
            _stopwatch.Start();
        ReportSession(seconds, true);
    }
}

void TavGmSessionReporting::ReportSession(int duration, bool updateDuration) {
    if (updateDuration)
        SetDuration(Duration() + duration);
    if (!TavGm::IsInitialized())
        return;
    if (LegacyMode()) {
        ReportSessionLegacy();
        return;
    }
    if (_queue.IsSending()) {
        _log.Error("Task Is Already Running!");
        return;
    }
    ReportSessionForNewMarketing(updateDuration);
}

void TavGmSessionReporting::ClearImpressions() {
    _impressionDataCollection.clear();
    _impressionOrder.clear();
    SetRawImpressionData(kEmpty);
    SetDuration(0);
}

void TavGmSessionReporting::ReportSessionForNewMarketing(bool updateDuration) {
    if (!TavGm::IsInitialized()) {
        _log.Error("Tavlo GM is NOT initialized yet!");
        return;
    }
    const int duration = Duration();
    if (updateDuration && duration <= 0) {
        _log.Error("Duration can NOT be lower than 1!");
        return;
    }
    const std::string raw = RawImpressionData();
    if (duration > 0 || raw != kEmpty) {
        _queue.Add(duration, raw);
        ClearImpressions();
    }
    // Nothing to send (a retry that an earlier report overtook): the periodic reports go on.
    if (!_queue.HasSendable())
        return;
    StopPeriodicRoutine();
    _queue.Send(Guarded(_self, [duration](TavGmSessionReporting& self, bool accepted) {
        if (accepted) {
            self.StartPeriodicRoutine();
            return;
        }
        // The periodic reports stay stopped until a report gets through.
        if (!CoroutineController::IsCoroutineRunning(_retrySessionDataKey)) {
            CoroutineController::DoAfterGivenTime(
                static_cast<float>(_retryInterval),
                Guarded(self._self,
                        [duration](TavGmSessionReporting& again) { again.ReportSession(duration, false); }),
                std::string(_retrySessionDataKey), false, true);
        }
    }));
}

void TavGmSessionReporting::NotifyServerWithKeys() {
    _queue.NotifyServerWithKeys();
}

void TavGmSessionReporting::ReportSessionLegacy() {
    if (!TavGm::IsInitialized()) {
        _log.Error("Tavlo GM is NOT initialized yet!");
        return;
    }
    const int duration = Duration();
    if (duration <= 0) {
        _log.Error("Duration can NOT be lower than 1!");
        return;
    }
    _legacy.Send(duration);
    ClearImpressions();
}

void TavGmSessionReporting::AddImpression(const ImpressionData& impressionData) {
    const std::string key = impressionData.n + "_" + impressionData.f;
    if (auto found = _impressionDataCollection.find(key); found != _impressionDataCollection.end()) {
        found->second.c += impressionData.c;
        found->second.r += impressionData.r;
    } else {
        _impressionDataCollection.emplace(key, impressionData);
        _impressionOrder.push_back(key);
    }
}

// Impressions stored by an earlier run that were never queued (the client did not get to report)
// are taken up again, so the next ad watched adds to them instead of writing over them.
void TavGmSessionReporting::RestoreImpressions() {
    const std::string text = RawImpressionData();
    const auto stored = ImpressionDataContainer::FromJsonText(text);
    if (!stored) {
        _log.Error("Stored impressions cannot be read; they are ignored: " + text);
        return;
    }
    for (const ImpressionData& impression : stored->impressionDataList)
        AddImpression(impression);
}

void TavGmSessionReporting::SaveAdWatched(const ImpressionData& impressionData) {
    AddImpression(impressionData);
    ImpressionDataContainer container;
    for (const std::string& name : _impressionOrder)
        container.impressionDataList.push_back(_impressionDataCollection.at(name));
    SetRawImpressionData(container.ToJsonText());
}

void TavGmSessionReporting::SaveAdWatched(AdFormat adFormat) {
    if (!_legacy.CountAd(adFormat)) {
        _log.Error("Enter a valid AdFormat! Current AdFormat: " + TavloUtils::Models::AdFormatName(adFormat));
        return;
    }
    ImpressionData record;
    record.n = "NaN";
    record.c = 1;
    record.r = 0.0;
    SaveAdWatched(record);
    _log.Debug("Ad Watch is count");
}

void TavGmSessionReporting::UpdateEstimatedAdRevenue(double revenue, AdFormat adFormat) {
    if (!LegacyMode()) {
        _log.Debug("Can not update estimated ad revenues because legacy marketing is not enabled!");
        return;
    }
    _legacy.AddEstimatedRevenue(revenue, adFormat);
    _log.Debug(fmt::format("Updated estimated ad revenue for {} by {}",
                           TavloUtils::Models::AdFormatName(adFormat), revenue));
}

}  // namespace TavloGM
