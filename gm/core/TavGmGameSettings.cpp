/*
 * Reads the service's settings record and merges it into the local settings. FromJson builds a
 * separate object, and CopyFrom then lays it over the values the constructor was given. The merge
 * relies on texts being optional, which keeps a missing one apart from an empty one; the switches
 * carry no such distinction.
 */
#include "gm/core/TavGmGameSettings.h"

#include <utility>

namespace TavloGM {
namespace {

// An empty string is still a value: CopyFrom lets it replace a local one, while a missing, null or
// non-text member leaves the local one alone.
std::optional<std::string> ReadText(const engine::Json& object, const char* name) {
    const engine::Json* member = engine::JsonFind(object, name);
    if (member == nullptr || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

// Accepts a boolean or a number, where anything but zero is on: 1 and true are on, 0 is off. The
// text "true" is neither and reads as off.
bool ReadSwitch(const engine::Json& object, const char* name) {
    const engine::Json* member = engine::JsonFind(object, name);
    if (member == nullptr)
        return false;
    if (member->is_boolean())
        return member->get<bool>();
    if (member->is_number())
        return member->get<double>() != 0.0;
    return false;
}

}  // namespace

// appStoreId holds a value from here on, even when the identifier is empty. The fields not listed
// keep their defaults until a merge.
TavGmGameSettings::TavGmGameSettings(std::string appStoreIdentifier, bool subscription, bool legacyMarketing,
                                     bool persistentProgress)
    : appStoreId(std::move(appStoreIdentifier)),
      subscriptionEnabled(subscription),
      legacyMarketingEnabled(legacyMarketing),
      PersistentProgressEnabled(persistentProgress) {}

TavGmGameSettings TavGmGameSettings::FromJson(const engine::Json& object) {
    TavGmGameSettings settings;
    settings.adjustFirstOpenEvent = ReadText(object, "adjustFirstOpenEvent");
    settings.adjustFirstLevelCompletedEvent = ReadText(object, "adjustFirstLevelCompletedEvent");
    settings.adjustInterstitialAttemptEvent = ReadText(object, "adjustInterstitialAttemptEvent");
    settings.adjustInterstitialShowEvent = ReadText(object, "adjustInterstitialShowEvent");
    settings.adjustRewardedShowEvent = ReadText(object, "adjustRewardedShowEvent");
    settings.adjustPaymentInitEvent = ReadText(object, "adjustPaymentInitEvent");
    settings.adjustGiftEvent = ReadText(object, "adjustGiftEvent");
    settings.minClientVersion = static_cast<float>(engine::JsonGetFloat(object, "minClientVersion", 0.0));
    settings.appStoreId = ReadText(object, "appStoreId");
    settings.trackProgress = ReadSwitch(object, "trackProgress");
    settings.pushEnabled = ReadSwitch(object, "pushEnabled");
    settings.liveTuneEnabled = ReadSwitch(object, "liveTuneEnabled");
    settings.subscriptionEnabled = ReadSwitch(object, "subscriptionEnabled");
    settings.leaderboardEnabled = ReadSwitch(object, "leaderboardEnabled");
    settings.legacyMarketingEnabled = ReadSwitch(object, "legacyMarketingEnabled");
    return settings;
}

void TavGmGameSettings::CopyFrom(const TavGmGameSettings& other) {
    // Replaces a text only when the other side has one, so a partial record keeps the local texts.
    auto take = [](std::optional<std::string>& mine, const std::optional<std::string>& theirs) {
        if (theirs)
            mine = theirs;
    };
    take(adjustFirstOpenEvent, other.adjustFirstOpenEvent);
    take(adjustFirstLevelCompletedEvent, other.adjustFirstLevelCompletedEvent);
    take(adjustInterstitialAttemptEvent, other.adjustInterstitialAttemptEvent);
    take(adjustInterstitialShowEvent, other.adjustInterstitialShowEvent);
    take(adjustRewardedShowEvent, other.adjustRewardedShowEvent);
    take(adjustPaymentInitEvent, other.adjustPaymentInitEvent);
    take(adjustGiftEvent, other.adjustGiftEvent);
    take(appStoreId, other.appStoreId);
    // Zero stands for "not sent", so a local minimum of 1.4 survives a record with 0 and cannot be
    // lowered to 0 by a merge.
    if (other.minClientVersion != 0.0f)
        minClientVersion = other.minClientVersion;
    // A switch missing from the record was read as false and is copied like any other, so it turns
    // off a local subscriptionEnabled of true.
    trackProgress = other.trackProgress;
    pushEnabled = other.pushEnabled;
    liveTuneEnabled = other.liveTuneEnabled;
    subscriptionEnabled = other.subscriptionEnabled;
    leaderboardEnabled = other.leaderboardEnabled;
    legacyMarketingEnabled = other.legacyMarketingEnabled;
}

}  // namespace TavloGM
