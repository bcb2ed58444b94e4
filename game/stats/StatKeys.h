/*
 * Constants for reserved stat key texts, gathered in one struct so that code can name a key
 * without repeating its text.
 */
#pragma once
// Key names the store reserves for common data of the maker's games; the game registers no stat
// under them, but keys of its own must not collide with them.

#include <string_view>

namespace Plugins::OrvStats::Models {

// A key is matched by its exact text, and PlayerStats stores a stat under that same text. Changing
// a string here therefore leaves a value stored under the old one unread.
struct StatKeys {
    static constexpr std::string_view IsVip = "IsVip";
    // Constant name and text differ for several keys, such as this one, IsAdsActive and
    // SubscriptionEndDate, so search for the text as well as the name.
    static constexpr std::string_view IsFirstSession = "FirstSession";
    static constexpr std::string_view IsAdsActive = "Ads";
    static constexpr std::string_view InitialLaunchTime = "InitialLaunchTime";
    static constexpr std::string_view SubscriptionEndDate = "SubsEndDate";
    static constexpr std::string_view LastActiveAt = "LastActiveAt";
    static constexpr std::string_view TotalPlayCount = "TotalPlayCount";
    static constexpr std::string_view TotalInterstitialCount = "TotalInterstitialCount";
    static constexpr std::string_view AdjustIdUpdated = "AdjustIdUpdated";
    static constexpr std::string_view GameStart = "GameStart";
    static constexpr std::string_view PushRegistered = "PushRegistered";
    static constexpr std::string_view PushSubscribed = "PushSubscribed";
    static constexpr std::string_view PushAsked = "PushAsked";
    static constexpr std::string_view PushToken = "PushToken";
    static constexpr std::string_view OneSignalId = "OneSignalId";
    static constexpr std::string_view PushTokenSent = "PushTokenSent";
    static constexpr std::string_view UnclaimedRewards = "UnclaimedRewards";
    // The text is "Receipt"; the PrefKey ending is not part of it.
    static constexpr std::string_view ReceiptPrefKey = "Receipt";
    static constexpr std::string_view AdjustIdKey = "AdjustId";
    static constexpr std::string_view RateUsGiftExpireKey = "RateUsGift";
    static constexpr std::string_view AbTestId = "AbTestId";
    static constexpr std::string_view AbTestGroup = "AbTestGroup";
    static constexpr std::string_view RateUsShown = "RateUsShown";
    static constexpr std::string_view Vibration = "Vibration";
};

}  // namespace Plugins::OrvStats::Models
