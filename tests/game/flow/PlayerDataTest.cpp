/*
 * Checks the player's saved progress: defaults on a first start, limits on writes, change events,
 * and what survives a restart. PlayerData offers typed access to a shared table of stats,
 * PlayerStats loads that table from and saves it to DeviceSettings, and the tests compare the two
 * ends. Stats must be initialized before they are used, and a plain write stays in memory until
 * dirty stats are saved.
 */
#include "game/flow/PlayerData.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/DeviceSettings.h"
#include "game/flow/GameConfig.h"
#include "game/flow/StatKeys.h"
#include "game/stats/PlayerStats.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace {

using engine::DeviceSettings;
using Game::Scripts::Models::GameConfig;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::StatKeys;
using Plugins::OrvStats::PlayerStats;

// The stat table is class-level state, so it is reset for each test; otherwise values from one
// test would be seen by the next.
class PlayerDataTest : public game_testing::StatStoreFixture {
protected:
    void SetUp() override {
        StatStoreFixture::SetUp();
        PlayerData::ResetStats();
    }
    // Separate from SetUp so that a test can put values into DeviceSettings first and have them
    // loaded, as the coin counter test does.
    void Boot() { PlayerStats::Initialize(PlayerData::Stats()); }
    // Simulates closing and reopening the game: the in-memory stats are dropped and then
    // initialized again from storage. It does not save, so a test that expects progress to survive
    // must save beforehand.
    void Reboot() {
        Restart();
        PlayerData::ResetStats();
        Boot();
    }
};

TEST_F(PlayerDataTest, FreshInstallStoresTheTwelveDefaultsInRegistrationOrder) {
    Boot();
    const std::vector<std::string> keys = {
        "CurrencyAmount",
        "PlayerLevel",
        "FirstLevelCompleted",
        "Vibration",
        "SoundEnabled",
        "LeaderboardLeagueTypeIndex",
        "LeaderboardPosition",
        "MouthUpgradeLevel",
        "SpeedUpgradeLevel",
        "CapacityUpgradeLevel",
        "IsReachedSufficientCurrency",
        "TutorialPlayed",
    };
    // An assertion rather than an expectation, since the loop below indexes the table by position
    // and must not run past its end.
    ASSERT_EQ(PlayerData::Stats().Count(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(PlayerData::Stats().EntryAt(i).first, keys[i]);
        EXPECT_TRUE(DeviceSettings::HasKey(keys[i])) << keys[i];
    }
    // Integer entries hold the number, boolean entries 0 or 1.
    const std::vector<std::pair<std::string, int>> stored = {
        {"CurrencyAmount", 0},
        {"PlayerLevel", 1},
        {"FirstLevelCompleted", 0},
        {"Vibration", 1},
        {"SoundEnabled", 1},
        {"LeaderboardLeagueTypeIndex", -1},
        {"LeaderboardPosition", 1},
        {"MouthUpgradeLevel", 1},
        {"SpeedUpgradeLevel", 1},
        {"CapacityUpgradeLevel", 1},
        {"IsReachedSufficientCurrency", 0},
        {"TutorialPlayed", 0},
    };
    // The fallback -99 differs from every expected value, including the league default of -1, so a
    // missing key cannot pass as a stored default.
    for (const auto& [key, value] : stored)
        EXPECT_EQ(DeviceSettings::GetInt(key, -99), value) << key;

    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
    EXPECT_EQ(PlayerData::PlayerLevel(), 1);
    EXPECT_FALSE(PlayerData::FirstLevelCompleted());
    EXPECT_TRUE(PlayerData::Vibration());
    EXPECT_TRUE(PlayerData::SoundEnabled());
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), -1);
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 1);
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 1);
    EXPECT_EQ(PlayerData::SpeedUpgradeLevel(), 1);
    EXPECT_EQ(PlayerData::CapacityUpgradeLevel(), 1);
    EXPECT_FALSE(PlayerData::IsReachedSufficientCurrency());
    EXPECT_FALSE(PlayerData::TutorialPlayed());
}

// One write and the value that must be read back. The name appears in the failure message, because
// the setters and getters themselves cannot be printed.
struct ClampCase {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> get;
    int written;
    int expected;
};

TEST_F(PlayerDataTest, WritesAreClampedToEachStatsBounds) {
    Boot();
    // Both sides of the ranges are covered: -5 coins become 0 and mouth level 25 becomes 20, while
    // INT_MAX coins pass unchanged. The league's lower limit of -1 is also its default.
    const std::vector<ClampCase> cases = {
        {"coins below zero", PlayerData::SetCurrencyAmount, PlayerData::CurrencyAmount, -5, 0},
        {"coins", PlayerData::SetCurrencyAmount, PlayerData::CurrencyAmount, INT_MAX, INT_MAX},
        {"level zero", PlayerData::SetPlayerLevel, PlayerData::PlayerLevel, 0, 1},
        {"league", PlayerData::SetLeaderboardLeagueIndex, PlayerData::LeaderboardLeagueIndex, -3, -1},
        {"position", PlayerData::SetLeaderboardPosition, PlayerData::LeaderboardPosition, -7, 1},
        {"mouth", PlayerData::SetMouthUpgradeLevel, PlayerData::MouthUpgradeLevel, 25, 20},
        {"speed", PlayerData::SetSpeedUpgradeLevel, PlayerData::SpeedUpgradeLevel, 21, 20},
        {"capacity", PlayerData::SetCapacityUpgradeLevel, PlayerData::CapacityUpgradeLevel, 99, 20},
    };
    for (const auto& c : cases) {
        c.set(c.written);
        EXPECT_EQ(c.get(), c.expected) << c.name;
    }
    // Ties the constant used by the game to the maximum registered with the stat, so changing one
    // without the other fails here.
    EXPECT_EQ(GameConfig::MaxMouthUpgradeLevel, PlayerStats::GetMax<int>(StatKeys::MouthUpgradeLevel));
}

TEST_F(PlayerDataTest, AddingCoinsNeverOverflowsTheBalance) {
    Boot();
    PlayerData::SetCurrencyAmount(INT_MAX - 10);
    // The true sum is 90 above INT_MAX. Plain int addition would overflow, so the limit has to be
    // applied without it.
    PlayerData::AddCurrencyAmount(100);
    EXPECT_EQ(PlayerData::CurrencyAmount(), INT_MAX);
    // Here even a 64-bit sum would overflow, since the balance is already INT_MAX. Widening the
    // addition is therefore not enough.
    PlayerData::AddCurrencyAmount(INT64_MAX);
    EXPECT_EQ(PlayerData::CurrencyAmount(), INT_MAX);
    PlayerData::SetCurrencyAmount(40);
    PlayerData::AddCurrencyAmount(-36);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 4);
    // 4 - 50 gives -46, which is held at 0 instead of leaving a debt.
    PlayerData::AddCurrencyAmount(-50);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
}

TEST_F(PlayerDataTest, CoinCounterFollowsTheChangedEventOfTheLoadedStat) {
    DeviceSettings::SetInt("CurrencyAmount", 250);
    Boot();
    int raised = 0;
    // Subscribed after Boot, so loading the 250 coins is not counted; the counter sees later
    // writes alone.
    PlayerData::Stats().At(StatKeys::CurrencyAmount).Changed.Add([&] { ++raised; });
    EXPECT_EQ(PlayerData::CurrencyAmount(), 250);
    PlayerData::SetCurrencyAmount(250);
    EXPECT_EQ(raised, 0);  // the value it already holds
    PlayerData::SetCurrencyAmount(260);
    EXPECT_EQ(raised, 1);
}

TEST_F(PlayerDataTest, ProgressSurvivesARestartAfterAPauseSave) {
    Boot();
    PlayerData::SetCurrencyAmount(1234);
    PlayerData::SetPlayerLevel(4);
    PlayerData::SetSoundEnabled(false);
    PlayerData::SetTutorialPlayed(true);
    PlayerData::SetMouthUpgradeLevel(3);
    PlayerData::SetLeaderboardLeagueIndex(2);
    PlayerStats::SaveDirtyStats();  // what pausing the application does
    // Saving must clear the dirty mark on the whole table, including stats this test never wrote.
    for (const auto& [key, stat] : PlayerData::Stats())
        EXPECT_FALSE(stat->IsDirty()) << key;

    Reboot();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 1234);
    EXPECT_EQ(PlayerData::PlayerLevel(), 4);
    EXPECT_FALSE(PlayerData::SoundEnabled());
    EXPECT_TRUE(PlayerData::TutorialPlayed());
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 3);
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), 2);
    // Never changed in this test, so it must come back with its default of true.
    EXPECT_TRUE(PlayerData::Vibration());
}

TEST_F(PlayerDataTest, UnsavedChangesAreLostButTheBoundsComeBackWithTheStats) {
    Boot();
    PlayerData::SetCurrencyAmount(80);
    Reboot();  // no save in between
    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
    // The limits come from registering the stats, not from the stored number, so a rebuilt table
    // must clamp 30 to 20 just as before.
    PlayerData::SetCapacityUpgradeLevel(30);
    EXPECT_EQ(PlayerData::CapacityUpgradeLevel(), 20);
}

}  // namespace
