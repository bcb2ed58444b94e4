/*
 * Names each persisted stat once, so that seeding and the PlayerData accessors look up the same
 * entry. The strings identify values already saved on devices: changing one would leave the old
 * value unread and start that stat from its default.
 */
#pragma once
// The stored keys of the game's persisted values.

#include <string_view>

namespace Game::Scripts::Models {

// The constants can be renamed freely, as their text is what gets stored. Each string must stay
// unique, or two stats would share one entry.
struct StatKeys {
    static constexpr std::string_view CurrencyAmount = "CurrencyAmount";
    static constexpr std::string_view PlayerLevel = "PlayerLevel";
    static constexpr std::string_view Vibration = "Vibration";
    static constexpr std::string_view SoundEnabled = "SoundEnabled";
    static constexpr std::string_view FirstLevelCompleted = "FirstLevelCompleted";
    static constexpr std::string_view LeaderboardLeagueTypeIndex = "LeaderboardLeagueTypeIndex";
    static constexpr std::string_view LeaderboardPosition = "LeaderboardPosition";
    static constexpr std::string_view TutorialPlayed = "TutorialPlayed";
    static constexpr std::string_view CapacityUpgradeLevel = "CapacityUpgradeLevel";
    static constexpr std::string_view MouthUpgradeLevel = "MouthUpgradeLevel";
    static constexpr std::string_view SpeedUpgradeLevel = "SpeedUpgradeLevel";
    static constexpr std::string_view IsReachedSufficientCurrency = "IsReachedSufficientCurrency";
};

}  // namespace Game::Scripts::Models
