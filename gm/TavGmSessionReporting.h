#pragma once
// Measures how long the player actively uses the game and which ads they watched, and reports
// both. Impression-based (the normal mode): every slice of active time becomes a queued record
// with a unique key, kept on the device until "updateSessionData" accepted it; the accepted keys
// are then confirmed to "updateSessionDataSuccess". Legacy mode: the stored duration, ad counts
// and estimated revenues go to "updateSession" and are forgotten.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "gm/AdFormat.h"
#include "gm/ImpressionData.h"
#include "gm/SentSessionData.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmSessionReporting {
public:
    using ImpressionData = Models::UpdateSession::ImpressionData;
    using AdFormat = TavloUtils::Models::AdFormat;

    // Active time measured on the monotonic real-time clock of the frame loop.
    class Stopwatch {
    public:
        void Start();
        void Stop();
        void Reset();
        bool IsRunning() const { return _running; }
        double ElapsedSeconds() const;

    private:
        bool _running = false;
        double _startedAt = 0.0;
        double _accumulated = 0.0;
    };

    static constexpr int _retryInterval = 10;
    static constexpr int _sendSessionDataInterval = 30;
    static constexpr std::string_view _rawImpressionDataKey = "gmRawImpressionData";
    static constexpr std::string_view _sentImpressionDataKey = "gmSentImpressionData";
    static constexpr std::string_view _updatedSessionDataKeys = "gmUpdatedSessionDataKeys";
    static constexpr std::string_view _durationKey = "gmSessionDuration";
    static constexpr std::string_view _retrySessionDataKey = "RetrySessionData";
    static constexpr std::string_view _retrySessionSuccessDataKey = "RetrySessionSuccess";
    // Scheduler key of the periodic routine.
    static constexpr std::string_view _sendSessionDataInIntervalKey = "gmSendSessionDataInInterval";

    TavGmSessionReporting();
    ~TavGmSessionReporting();
    TavGmSessionReporting(const TavGmSessionReporting&) = delete;
    TavGmSessionReporting& operator=(const TavGmSessionReporting&) = delete;

    void SaveAdWatched(const ImpressionData& impressionData);
    void SaveAdWatched(AdFormat adFormat);
    void UpdateEstimatedAdRevenue(double revenue, AdFormat adFormat);
    void ReportSession(int duration, bool updateDuration);
    void NotifyServerWithKeys();

    // Stored values.
    std::string RawImpressionData() const;
    void SetRawImpressionData(const std::string& value);
    std::string SentSessionData() const;
    void SetSentSessionData(const std::string& value);
    std::string UpdatedSessionDataKeyString() const;
    void SetUpdatedSessionDataKeyString(const std::string& value);
    int Duration() const;
    void SetDuration(int value);

    bool IsSessionDataUpdateInProgress() const { return _isSessionDataUpdateInProgress; }
    bool IsPeriodicRoutineRunning() const;
    const Stopwatch& SessionStopwatch() const { return _stopwatch; }
    int RewardedCount() const { return _rewardedCountInCurrentSession; }
    int InterstitialCount() const { return _interstitialCountInCurrentSession; }
    int BannerCount() const { return _bannerCountInCurrentSession; }
    double EstimatedBannerRevenue() const { return _estimatedBannerRevenue; }
    double EstimatedInterstitialRevenue() const { return _estimatedInterstitialRevenue; }
    double EstimatedRewardedRevenue() const { return _estimatedRewardedRevenue; }

    // Rounds to the nearest integer, halves to even.
    static int RoundSeconds(double seconds);

private:
    void StopTimingAndReport();
    // The stopwatch's seconds as a whole number, the fraction kept for the next slice; resets it.
    int TakeMeasuredSeconds();
    void ResumeTiming();
    void StartPeriodicRoutine();
    void StopPeriodicRoutine();
    engine::Routine SendSessionDataInInterval();
    void ReportSessionForNewMarketing(bool updateDuration);
    engine::Routine SendSessionData(std::string text, std::vector<std::string> keys, int duration);
    engine::Routine NotifyServerRoutine(std::string keys);
    void ReportSessionLegacy();
    void AddImpression(const ImpressionData& impressionData);
    void RestoreImpressions();
    void ClearImpressions();
    Models::UpdateSession::SentSessionDataContainer ReadQueue() const;
    std::string NewKey();
    bool LegacyMode() const;

    bool _isSessionDataUpdateInProgress = false;
    bool _isNotifyInProgress = false;
    bool _notifyAgain = false;
    int _rewardedCountInCurrentSession = 0;
    int _interstitialCountInCurrentSession = 0;
    int _bannerCountInCurrentSession = 0;
    double _estimatedBannerRevenue = 0.0;
    double _estimatedInterstitialRevenue = 0.0;
    double _estimatedRewardedRevenue = 0.0;
    std::int64_t _lastKeySeconds = 0;
    Stopwatch _stopwatch;
    double _carriedSeconds = 0.0;
    std::map<std::string, ImpressionData> _impressionDataCollection;
    std::vector<std::string> _impressionOrder;
    TavloLog::TavLog _log{"TavGmSessionReporting", TavloLog::DebugLevels::Debug};

    engine::EventToken _nativeUiToken;
    engine::EventToken _authorizationToken;
    engine::EventToken _pauseToken;
    engine::EventToken _focusToken;
    engine::EventToken _quitToken;
    bool _subscribedToLifecycle = false;
    // Scheduled work checks it, so nothing runs on a reporter that is gone.
    std::shared_ptr<TavGmSessionReporting*> _self;
};

}  // namespace TavloGM
