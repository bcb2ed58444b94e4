#pragma once
// The game settings the client works with: the local values merged with the ones the service sends
// in its initialisation answer. Member names are the JSON member names of the service's record.

#include <optional>
#include <string>

#include "engine/json/Json.h"

namespace TavloGM {

class TavGmGameSettings {
public:
    std::optional<std::string> adjustFirstOpenEvent;
    std::optional<std::string> adjustFirstLevelCompletedEvent;
    std::optional<std::string> adjustInterstitialAttemptEvent;
    std::optional<std::string> adjustInterstitialShowEvent;
    std::optional<std::string> adjustRewardedShowEvent;
    std::optional<std::string> adjustPaymentInitEvent;
    std::optional<std::string> adjustGiftEvent;
    float minClientVersion = 0.0f;
    std::optional<std::string> appStoreId;
    bool trackProgress = false;
    bool pushEnabled = false;
    bool liveTuneEnabled = false;
    bool subscriptionEnabled = false;
    bool leaderboardEnabled = false;
    bool legacyMarketingEnabled = false;
    // Local only: never read from the service.
    bool PersistentProgressEnabled = false;

    TavGmGameSettings() = default;
    TavGmGameSettings(std::string appStoreIdentifier, bool subscription, bool legacyMarketing,
                      bool persistentProgress);

    // The service's record, from the JSON object in the answer's "gameSettings" text. Members that
    // are missing, null or of another type read as absent (strings), 0 (the version) or false.
    static TavGmGameSettings FromJson(const engine::Json& object);

    // Merges the service's record: event strings and appStoreId only when present, the version only
    // when not zero, the six switches always; PersistentProgressEnabled never.
    void CopyFrom(const TavGmGameSettings& other);

    std::string AdjustFirstOpenEventToken() const { return adjustFirstOpenEvent.value_or(""); }
    std::string AdjustFirstLevelCompletedEvent() const { return adjustFirstLevelCompletedEvent.value_or(""); }
    std::string AdjustInterstitialAttemptEvent() const { return adjustInterstitialAttemptEvent.value_or(""); }
    std::string AdjustInterstitialShowEvent() const { return adjustInterstitialShowEvent.value_or(""); }
    std::string AdjustRewardedShowEvent() const { return adjustRewardedShowEvent.value_or(""); }
    std::string AdjustPaymentInitEventToken() const { return adjustPaymentInitEvent.value_or(""); }
    std::string AdjustGiftEventToken() const { return adjustGiftEvent.value_or(""); }
    float MinClientVersion() const { return minClientVersion; }
    std::string AppStoreId() const { return appStoreId.value_or(""); }
    bool TrackProgress() const { return trackProgress; }
    bool PushEnabled() const { return pushEnabled; }
    bool LiveTuneEnabled() const { return liveTuneEnabled; }
    bool SubscriptionEnabled() const { return subscriptionEnabled; }
    bool LeaderboardEnabled() const { return leaderboardEnabled; }
    bool LegacyMarketingEnabled() const { return legacyMarketingEnabled; }
};

}  // namespace TavloGM
