/*
 * Measures the time played and collects ad impressions, and delivers both to the service in
 * slices. Seconds and impressions gather in the device settings; a report cuts them into a slice
 * with its own key, puts it in a stored queue and posts the whole queue. Once the service answers
 * 200, those slices leave the queue and their keys are confirmed by a second request. A failed
 * request of either kind is tried again after an interval. Two in-progress marks keep one of each
 * kind under way. Legacy mode skips the queue and posts a single form.
 */
#include "gm/TavGmSessionReporting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/TavGm.h"
#include "gm/TavGmControllerBase.h"
#include "gm/TavGmIDFAController.h"
#include "gm/TavGmNetwork.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using Models::UpdateSession::ImpressionDataContainer;
using Models::UpdateSession::SentSessionDataContainer;
using TavloCoroutine::CoroutineController;
using TavloUtils::Models::AdFormat;

// Stands for nothing stored. Reports compare the raw text with it, so clearing has to write
// exactly this; an empty container written by ToJsonText would still carry its list member and
// count as impressions to send.
constexpr const char* kEmpty = "{}";

// Wraps an action for a callback that may come after the reporter is gone. The shared cell holds
// the reporter's address; the destructor sets it to null and then releases it, so a late call
// finds either no cell or a null and does nothing.
template <typename Action>
auto Guarded(const std::shared_ptr<TavGmSessionReporting*>& self, Action action) {
    return [weak = std::weak_ptr<TavGmSessionReporting*>(self), action]() {
        if (auto alive = weak.lock(); alive && *alive)
            action(**alive);
    };
}

// "a,b" + "c,d": the stored keys followed by the new ones.
std::string JoinKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        if (!text.empty())
            text += ",";
        text += key;
    }
    return text;
}

// Empty parts are skipped: "a,,b" gives a and b, and empty text gives no keys.
std::vector<std::string> SplitKeys(const std::string& text) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            keys.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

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

// Leaves the running state alone: a running stopwatch measures on from now, a stopped one stays
// stopped at zero.
void TavGmSessionReporting::Stopwatch::Reset() {
    _accumulated = 0.0;
    _startedAt = engine::Time::RealtimeSinceStartup();
}

double TavGmSessionReporting::Stopwatch::ElapsedSeconds() const {
    return _accumulated + (_running ? engine::Time::RealtimeSinceStartup() - _startedAt : 0.0);
}

// In the default rounding mode halves go to the even second: 2.5 becomes 2 and 3.5 becomes 4.
int TavGmSessionReporting::RoundSeconds(double seconds) {
    return static_cast<int>(std::nearbyint(seconds));
}

TavGmSessionReporting::TavGmSessionReporting() : _self(std::make_shared<TavGmSessionReporting*>(this)) {
    // Comes first, so impressions left from an earlier run are in memory before a new ad is saved.
    RestoreImpressions();
    // The two authorization handlers capture this directly, which holds because the destructor
    // removes them.
    _nativeUiToken =
        TavGmIDFAController::IDFANativeUiAuthorizationInitiated.Add([this](bool atStart, bool, int) {
            if (atStart)
                _stopwatch.Stop();
        });
    _authorizationToken = TavGmIDFAController::AuthorizationStatusChanged.Add(
        [this](TavGmIDFAController::IDFAAuthorizationStatus) { ResumeTiming(); });
    // Subscribed once the controller is ready, which may be after this object is destroyed, hence
    // the guard.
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
        // Tells the destructor that the three tokens above are set and have to be removed.
        self._subscribedToLifecycle = true;
        self._stopwatch.Reset();
        self._stopwatch.Start();
    }));
    TavGm::DoAfterInitialized(Guarded(_self, [](TavGmSessionReporting& self) {
        if (self.LegacyMode())
            return;
        // Sends what an earlier run left behind: no seconds are added, and false lets a total of 0
        // pass the duration check. The routine starts afterwards, because a report that sends
        // stops it, and one with nothing to send does not start it.
        self.ReportSession(0, false);
        self.StartPeriodicRoutine();
    }));
}

// The cell is cleared first, so guarded callbacks and routines waiting for an answer see that the
// reporter is gone. The request routines are not stopped here; they end by themselves at the check
// after their wait.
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
    return DeviceSettings::GetString(_sentImpressionDataKey, kEmpty);
}
void TavGmSessionReporting::SetSentSessionData(const std::string& value) {
    DeviceSettings::SetString(_sentImpressionDataKey, value);
}
std::string TavGmSessionReporting::UpdatedSessionDataKeyString() const {
    return DeviceSettings::GetString(_updatedSessionDataKeys, "");
}
void TavGmSessionReporting::SetUpdatedSessionDataKeyString(const std::string& value) {
    DeviceSettings::SetString(_updatedSessionDataKeys, value);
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
    // Losing focus and then pausing reports once: the second event finds the stopwatch stopped.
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
    // For example, 14.6 measured gives a slice of 15 and carries -0.4; the next 15.3 makes 14.9,
    // again 15, and carries -0.1. Both slices together hold 30 for 29.9 played.
    const double measured = _stopwatch.ElapsedSeconds() + _carriedSeconds;
    const int seconds = RoundSeconds(measured);
    _carriedSeconds = measured - seconds;
    _stopwatch.Reset();
    return seconds;
}

void TavGmSessionReporting::ResumeTiming() {
    // Regaining focus while the time already runs must not reset it, or the seconds of the current
    // slice would be lost.
    if (_stopwatch.IsRunning())
        return;
    _stopwatch.Reset();
    _stopwatch.Start();
}

bool TavGmSessionReporting::IsPeriodicRoutineRunning() const {
    return CoroutineController::IsCoroutineRunning(_sendSessionDataInIntervalKey);
}

void TavGmSessionReporting::StartPeriodicRoutine() {
    // Stops an earlier routine first, so the interval starts anew and there are not two ticking
    // side by side.
    StopPeriodicRoutine();
    CoroutineController::StartCoroutine(SendSessionDataInInterval(),
                                        std::string(_sendSessionDataInIntervalKey), true);
}

void TavGmSessionReporting::StopPeriodicRoutine() {
    if (CoroutineController::IsCoroutineRunning(_sendSessionDataInIntervalKey))
        CoroutineController::StopCoroutine(_sendSessionDataInIntervalKey);
}

engine::Routine TavGmSessionReporting::SendSessionDataInInterval() {
    // Kept in the routine's own frame, because after a wait the reporter and its members may be
    // gone.
    const std::weak_ptr<TavGmSessionReporting*> weak = _self;
    while (true) {
        engine::WaitForSeconds interval{static_cast<float>(_sendSessionDataInterval)};
        co_yield std::move(interval);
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
        // A report that sends stops this very routine; a successful answer starts a new one, so
        // the interval is then counted from the answer.
        ReportSession(seconds, true);
    }
}

void TavGmSessionReporting::ReportSession(int duration, bool updateDuration) {
    // Stored before the checks below, so the seconds are kept when the client is not ready or a
    // report is under way: 12 stored and 15 measured make 27 for a later report. Without
    // updateDuration the duration passed is ignored.
    if (updateDuration)
        SetDuration(Duration() + duration);
    if (!TavGm::IsInitialized())
        return;
    if (LegacyMode()) {
        ReportSessionLegacy();
        return;
    }
    if (_isSessionDataUpdateInProgress) {
        _log.Error("Task Is Already Running!");
        return;
    }
    // From here each way out has to clear the mark, or later reports would be turned away as
    // already running.
    _isSessionDataUpdateInProgress = true;
    ReportSessionForNewMarketing(updateDuration);
}

SentSessionDataContainer TavGmSessionReporting::ReadQueue() const {
    const std::string text = SentSessionData();
    if (auto queue = SentSessionDataContainer::FromJsonText(text))
        return *queue;
    _log.Error("Stored session queue cannot be read; it is started again: " + text);
    return {};
}

// player id + "_" + the service clock's Unix seconds. Two slices queued within one second would
// share a key and the service would take the second for a repeat of the first, so a key's second
// is moved on past the last one handed out in this run.
std::string TavGmSessionReporting::NewKey() {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(TavGm::ServerTimeNow() - TavloUtils::UnixEpoch)
            .count();
    std::int64_t seconds = static_cast<std::int64_t>(now);
    // Three keys asked for within second 1000 get 1000, 1001 and 1002. A clock set back is covered
    // too, as the number only grows.
    if (seconds <= _lastKeySeconds)
        seconds = _lastKeySeconds + 1;
    _lastKeySeconds = seconds;
    return fmt::format("{}_{}", TavGm::PlayerId(), seconds);
}

// Memory and storage are cleared together: impressions left in memory would be written back by the
// next SaveAdWatched and sent a second time.
void TavGmSessionReporting::ClearImpressions() {
    _impressionDataCollection.clear();
    _impressionOrder.clear();
    SetRawImpressionData(kEmpty);
    SetDuration(0);
}

void TavGmSessionReporting::ReportSessionForNewMarketing(bool updateDuration) {
    if (!TavGm::IsInitialized()) {
        _log.Error("Tavlo GM is NOT initialized yet!");
        _isSessionDataUpdateInProgress = false;
        return;
    }
    const int duration = Duration();
    // A timed report with a total of 0 seconds sends nothing, not even older slices; a retry and
    // the first report are exempt.
    if (updateDuration && duration <= 0) {
        _log.Error("Duration can NOT be lower than 1!");
        _isSessionDataUpdateInProgress = false;
        return;
    }
    SentSessionDataContainer queue = ReadQueue();
    const std::string raw = RawImpressionData();
    // Impressions alone are enough for a slice, with a duration of 0. If neither is there, the
    // queue goes out as it is.
    if (duration > 0 || raw != kEmpty) {
        Models::UpdateSession::SentSessionData slice;
        slice.k = NewKey();
        slice.d = duration;
        slice.i = raw;
        queue.impressionDataList.push_back(slice);
        _log.Debug(fmt::format("NewSessionData: Duration: {}, ImpressionData: {} ", duration, raw));
        // The slice is in the stored queue before its source is cleared, so it is not lost if the
        // process ends in between.
        SetSentSessionData(queue.ToJsonText());
        ClearImpressions();
    }
    std::vector<std::string> keys;
    for (const auto& slice : queue.impressionDataList)
        keys.push_back(slice.k);
    // Nothing to send (a retry that an earlier report overtook): the periodic reports go on.
    if (keys.empty()) {
        _isSessionDataUpdateInProgress = false;
        return;
    }
    // No ticks while the request is out. A 200 starts the routine again; after a failure the retry
    // takes over.
    StopPeriodicRoutine();
    const std::string text = queue.ToJsonText();
    _log.Debug(fmt::format("Sending Session Data:\n{}", text));
    // The in-progress mark is cleared by the routine on every way out.
    CoroutineController::StartCoroutine(SendSessionData(text, std::move(keys), duration),
                                        std::string("gmSendSessionData"), true);
}

// The arguments are taken by value: the routine lives on after the caller's variables are gone, so
// references would dangle.
engine::Routine TavGmSessionReporting::SendSessionData(std::string text, std::vector<std::string> keys,
                                                       int duration) {
    // Clears the in-progress mark however the routine ends, unless the reporter is gone.
    struct ClearMark {
        std::weak_ptr<TavGmSessionReporting*> self;
        ~ClearMark() {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->_isSessionDataUpdateInProgress = false;
        }
    } clearMark{_self};
    const std::weak_ptr<TavGmSessionReporting*> weak = _self;

    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("sessionData", text);
    engine::net::RequestOptions options;
    options.timeoutSeconds = 10;
    auto pending =
        TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSessionData"), std::move(form), options);
    const TavGmNetwork::Pending* answer = pending.get();
    // A named wait: g++ 12 destroys a braced temporary in a yield expression twice.
    engine::WaitUntil wait{[answer] { return answer->Done(); }};
    co_yield std::move(wait);
    if (auto alive = weak.lock(); !alive || !*alive)
        co_return;

    const engine::net::HttpResponse& response = pending->response;
    if (response.status == 200) {
        SentSessionDataContainer queue = ReadQueue();
        auto& list = queue.impressionDataList;
        for (const std::string& key : keys) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (it->k == key) {
                    // A reverse iterator's base is the element after it, so the step forward is
                    // needed to erase the match itself: for the last of three, base is the end and
                    // next(it).base is the third. Erasing invalidates the iterator, hence the
                    // break.
                    list.erase(std::next(it).base());
                    break;
                }
            }
        }
        SetSentSessionData(list.empty() ? std::string(kEmpty) : queue.ToJsonText());
        const std::string stored = UpdatedSessionDataKeyString();
        const std::string sent = JoinKeys(keys);
        // Keys wait here until confirmed: "a,b" stored and "c" sent make "a,b,c".
        SetUpdatedSessionDataKeyString(stored.empty() ? sent : stored + "," + sent);
        NotifyServerWithKeys();
        StartPeriodicRoutine();
        co_return;
    }
    _log.Error(fmt::format("ReportSessionForNewMarketing FAILED!\nresponseCode: {}\nerror: {}\ntext: {}",
                           response.status, response.error, response.body));
    // One retry is scheduled at a time. It passes false, since the seconds are already in a queued
    // slice and must not be added again.
    if (!CoroutineController::IsCoroutineRunning(_retrySessionDataKey)) {
        CoroutineController::DoAfterGivenTime(
            static_cast<float>(_retryInterval),
            Guarded(_self, [duration](TavGmSessionReporting& self) { self.ReportSession(duration, false); }),
            std::string(_retrySessionDataKey), false, true);
    }
}

void TavGmSessionReporting::NotifyServerWithKeys() {
    const std::string keys = UpdatedSessionDataKeyString();
    if (keys.empty()) {
        _log.Error("No keys to notify server!", "NotifyServer");
        return;
    }
    // One confirmation at a time: a second one sent meanwhile would confirm the same keys again.
    if (_isNotifyInProgress) {
        _notifyAgain = true;
        return;
    }
    _isNotifyInProgress = true;
    CoroutineController::StartCoroutine(NotifyServerRoutine(keys), std::string("gmNotifySessionDataSuccess"),
                                        true);
}

engine::Routine TavGmSessionReporting::NotifyServerRoutine(std::string keys) {
    const std::weak_ptr<TavGmSessionReporting*> weak = _self;
    if (!TavGm::IsInitialized()) {
        _log.Error("Tavlo GM is NOT initialized yet!");
        // Cleared by hand in this routine, which has no guard object like the one in
        // SendSessionData; left set, it would keep later confirmations from starting.
        _isNotifyInProgress = false;
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("keys", keys);
    _log.Debug("Sending UpdateSessionDataSuccess with: " + keys);
    engine::net::RequestOptions options;
    options.timeoutSeconds = 10;
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSessionDataSuccess"),
                                                std::move(form), options);
    const TavGmNetwork::Pending* answer = pending.get();
    // A named wait: g++ 12 destroys a braced temporary in a yield expression twice.
    engine::WaitUntil wait{[answer] { return answer->Done(); }};
    co_yield std::move(wait);
    if (auto alive = weak.lock(); !alive || !*alive)
        co_return;
    // Both marks are settled before the answer is judged. After a failure again is not needed, as
    // the retry sends the stored keys, including the newer ones.
    _isNotifyInProgress = false;
    const bool again = std::exchange(_notifyAgain, false);

    const engine::net::HttpResponse& response = pending->response;
    if (response.status == 200) {
        _log.Debug("UpdateSessionDataSuccess successful");
        // Keys accepted while this confirmation was on its way stay for the next one.
        const std::vector<std::string> confirmed = SplitKeys(keys);
        std::vector<std::string> remaining;
        // With "a,b" confirmed and "a,b,c" stored by now, c is left.
        for (const std::string& key : SplitKeys(UpdatedSessionDataKeyString())) {
            if (std::find(confirmed.begin(), confirmed.end(), key) == confirmed.end())
                remaining.push_back(key);
        }
        SetUpdatedSessionDataKeyString(JoinKeys(remaining));
        if (again && !remaining.empty()) {
            CoroutineController::DoAfterFixedUpdate(
                Guarded(_self, [](TavGmSessionReporting& self) { self.NotifyServerWithKeys(); }));
        }
        co_return;
    }
    _log.Error(fmt::format("NotifyServer FAILED!\nresponseCode: {}\nerror: {}\ntext: {}", response.status,
                           response.error, response.body));
    if (!CoroutineController::IsCoroutineRunning(_retrySessionSuccessDataKey)) {
        CoroutineController::DoAfterGivenTime(
            static_cast<float>(_retryInterval),
            Guarded(_self, [](TavGmSessionReporting& self) { self.NotifyServerWithKeys(); }),
            std::string(_retrySessionSuccessDataKey), false, true);
    }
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
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("duration", std::to_string(duration));
    form.emplace_back("rewardedWatched", std::to_string(_rewardedCountInCurrentSession));
    form.emplace_back("interstitialWatched", std::to_string(_interstitialCountInCurrentSession));
    form.emplace_back("bannerWatched", std::to_string(_bannerCountInCurrentSession));
    // The cast cuts the fraction off: an estimate of 2.9 goes out as 2.
    form.emplace_back("estBannerRevenue", std::to_string(static_cast<long long>(_estimatedBannerRevenue)));
    form.emplace_back("estInterstitialRevenue",
                      std::to_string(static_cast<long long>(_estimatedInterstitialRevenue)));
    form.emplace_back("estRewardedRevenue",
                      std::to_string(static_cast<long long>(_estimatedRewardedRevenue)));
    // The answer is neither awaited nor judged.
    TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSession"), std::move(form), {});
    // Counters and estimates start again at once, whatever the answer will be, so the next form
    // holds just what came after this one.
    _rewardedCountInCurrentSession = 0;
    _interstitialCountInCurrentSession = 0;
    _bannerCountInCurrentSession = 0;
    _estimatedBannerRevenue = 0.0;
    _estimatedInterstitialRevenue = 0.0;
    _estimatedRewardedRevenue = 0.0;
    // Also sets the stored duration to 0, so seconds are not sent twice, and drops the stored
    // impressions, which this form does not carry.
    ClearImpressions();
}

void TavGmSessionReporting::AddImpression(const ImpressionData& impressionData) {
    // Records with the same n and f share an entry: c 1, r 0.5 and c 2, r 0.25 become c 3, r 0.75,
    // while g stays that of the first.
    const std::string key = impressionData.n + "_" + impressionData.f;
    if (auto found = _impressionDataCollection.find(key); found != _impressionDataCollection.end()) {
        found->second.c += impressionData.c;
        found->second.r += impressionData.r;
    } else {
        _impressionDataCollection.emplace(key, impressionData);
        // Added just for a new key, so the list matches the map one to one and the lookup by at in
        // SaveAdWatched finds each name.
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
    // The whole list is written for each ad, so storage holds what memory holds if the process
    // ends.
    for (const std::string& name : _impressionOrder)
        container.impressionDataList.push_back(_impressionDataCollection.at(name));
    SetRawImpressionData(container.ToJsonText());
}

void TavGmSessionReporting::SaveAdWatched(AdFormat adFormat) {
    switch (adFormat) {
        case AdFormat::Banner:
            ++_bannerCountInCurrentSession;
            break;
        case AdFormat::RewardedVideo:
            ++_rewardedCountInCurrentSession;
            break;
        case AdFormat::Interstitial:
            ++_interstitialCountInCurrentSession;
            break;
        default:
            _log.Error("Enter a valid AdFormat! Current AdFormat: " +
                       TavloUtils::Models::AdFormatName(adFormat));
            return;
    }
    ImpressionData record;
    // Plain text, not a number. f is left as constructed, so these records share one key and add
    // up in a single entry's c.
    record.n = "NaN";
    record.c = 1;
    record.r = 0.0;
    SaveAdWatched(record);
    _log.Debug("Ad Watch is count");
}

void TavGmSessionReporting::UpdateEstimatedAdRevenue(double revenue, AdFormat adFormat) {
    // Only the legacy form carries these totals, so outside legacy mode nothing would send or
    // reset them.
    if (!LegacyMode()) {
        _log.Debug("Can not update estimated ad revenues because legacy marketing is not enabled!");
        return;
    }
    switch (adFormat) {
        case AdFormat::RewardedVideo:
            _estimatedRewardedRevenue += revenue;
            break;
        case AdFormat::Interstitial:
            _estimatedInterstitialRevenue += revenue;
            break;
        case AdFormat::Banner:
            _estimatedBannerRevenue += revenue;
            break;
        default:
            break;
    }
    _log.Debug(fmt::format("Updated estimated ad revenue for {} by {}",
                           TavloUtils::Models::AdFormatName(adFormat), revenue));
}

}  // namespace TavloGM
