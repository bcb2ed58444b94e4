#pragma once
// Measures how long the player actively uses the game and which ads they watched, and reports
// both through one of two protocols, chosen by the service's legacyMarketingEnabled setting:
// impression-based (the normal mode, SessionDataQueue) or legacy (LegacySessionReport). The active
// seconds not yet reported and the impressions not yet queued are kept on the device.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "gm/reporting/AdFormat.h"
#include "gm/reporting/ImpressionData.h"
#include "gm/reporting/LegacySessionReport.h"
#include "gm/reporting/SessionDataQueue.h"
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

    static constexpr int _retryInterval = SessionDataQueue::RetryIntervalSeconds;
    static constexpr int _sendSessionDataInterval = 30;
    static constexpr std::string_view _rawImpressionDataKey = "gmRawImpressionData";
    static constexpr std::string_view _sentImpressionDataKey = SessionDataQueue::StoredQueueKey;
    static constexpr std::string_view _updatedSessionDataKeys = SessionDataQueue::AcceptedKeysKey;
    static constexpr std::string_view _durationKey = "gmSessionDuration";
    static constexpr std::string_view _retrySessionDataKey = "RetrySessionData";
    static constexpr std::string_view _retrySessionSuccessDataKey = SessionDataQueue::RetryConfirmationKey;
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

    bool IsSessionDataUpdateInProgress() const { return _queue.IsSending(); }
    bool IsPeriodicRoutineRunning() const;
    const Stopwatch& SessionStopwatch() const { return _stopwatch; }
    int RewardedCount() const { return _legacy.RewardedCount(); }
    int InterstitialCount() const { return _legacy.InterstitialCount(); }
    int BannerCount() const { return _legacy.BannerCount(); }
    double EstimatedBannerRevenue() const { return _legacy.EstimatedBannerRevenue(); }
    double EstimatedInterstitialRevenue() const { return _legacy.EstimatedInterstitialRevenue(); }
    double EstimatedRewardedRevenue() const { return _legacy.EstimatedRewardedRevenue(); }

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
    void ReportSessionLegacy();
    void AddImpression(const ImpressionData& impressionData);
    void RestoreImpressions();
    void ClearImpressions();
    bool LegacyMode() const;

    Stopwatch _stopwatch;
    double _carriedSeconds = 0.0;
    std::map<std::string, ImpressionData> _impressionDataCollection;
    std::vector<std::string> _impressionOrder;
    TavloLog::TavLog _log{"TavGmSessionReporting", TavloLog::DebugLevels::Debug};
    SessionDataQueue _queue{_log};
    LegacySessionReport _legacy;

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
