#pragma once
// The game's persisted values: the twelve stats it registers with the stat store, with their bounds
// and defaults, and one read/write property per stat. Reads and writes go through PlayerStats, so
// PlayerStats::Initialize(PlayerData::Stats()) must run before the first use.

#include <cstdint>

#include "game/stats/StatDictionary.h"

namespace Game::Scripts::Models {

class PlayerData {
public:
    static PlayerData& Instance();

    // The twelve stats with their defaults, in registration order. The same dictionary object for
    // the whole run; the store replaces entries in it when it loads stored values.
    static Plugins::OrvStats::StatDictionary& Stats();
    // Puts every stat back to a fresh default object (for tests that start from a first run).
    static void ResetStats();
    // Writes every changed value to the device now: called right after the moments a player must not
    // lose (a level's reward, a purchase, a completed level) besides the store's periodic save.
    static void Save();

    static int CurrencyAmount();
    static void SetCurrencyAmount(int value);
    // Adds `delta` coins (negative to spend) without overflowing: the sum is taken in 64 bits and
    // the stat clamps it to its bounds.
    static void AddCurrencyAmount(std::int64_t delta);

    static int PlayerLevel();
    static void SetPlayerLevel(int value);
    static bool FirstLevelCompleted();
    static void SetFirstLevelCompleted(bool value);
    static bool Vibration();
    static void SetVibration(bool value);
    static bool SoundEnabled();
    static void SetSoundEnabled(bool value);
    static int LeaderboardLeagueIndex();
    static void SetLeaderboardLeagueIndex(int value);
    static int LeaderboardPosition();
    static void SetLeaderboardPosition(int value);
    static int MouthUpgradeLevel();
    static void SetMouthUpgradeLevel(int value);
    static int SpeedUpgradeLevel();
    static void SetSpeedUpgradeLevel(int value);
    static int CapacityUpgradeLevel();
    static void SetCapacityUpgradeLevel(int value);
    static bool IsReachedSufficientCurrency();
    static void SetIsReachedSufficientCurrency(bool value);
    static bool TutorialPlayed();
    static void SetTutorialPlayed(bool value);

private:
    PlayerData() = default;
    static void Seed(Plugins::OrvStats::StatDictionary& stats);
};

}  // namespace Game::Scripts::Models
