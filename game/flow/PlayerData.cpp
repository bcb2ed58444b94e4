/*
 * Defines the game's stats and gives typed access to them by key. Seed fills a dictionary with
 * each stat's bounds and default; Stats hands out that one dictionary, which the stat store must
 * be initialized with before any accessor is used. The accessors keep no state: each forwards to
 * PlayerStats with a key from StatKeys and the type the stat was seeded with. Setters do not save
 * by themselves; Save does that for changed stats.
 */
#include "game/flow/PlayerData.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "game/flow/GameConfig.h"
#include "game/flow/StatKeys.h"
#include "game/stats/BoolStat.h"
#include "game/stats/BoundedStat.h"
#include "game/stats/PlayerStats.h"

namespace Game::Scripts::Models {

namespace {

using Orvane::Plugins::OrvStats::Models::BoolStat;
using Orvane::Plugins::OrvStats::Models::IntStat;
using Plugins::OrvStats::PlayerStats;

constexpr int IntMax = std::numeric_limits<int>::max();

// Argument order is lower bound, upper bound, starting value.
std::shared_ptr<IntStat> Int(int min, int max, int current) {
    return std::make_shared<IntStat>(min, max, current);
}
std::shared_ptr<BoolStat> Bool(bool current) {
    return std::make_shared<BoolStat>(current);
}

}  // namespace

PlayerData& PlayerData::Instance() {
    static PlayerData instance;
    return instance;
}

// Built on the first call by the lambda and kept in a function-local static, so it is ready
// whichever caller comes first and later calls do not seed it again.
Plugins::OrvStats::StatDictionary& PlayerData::Stats() {
    static Plugins::OrvStats::StatDictionary stats = [] {
        Plugins::OrvStats::StatDictionary seeded;
        Seed(seeded);
        return seeded;
    }();
    return stats;
}

// Empties and refills the same dictionary rather than replacing it, so references obtained from
// Stats() stay valid. Pointers to the former stat objects do not follow: Seed creates new ones.
void PlayerData::ResetStats() {
    auto& stats = Stats();
    stats.Clear();
    Seed(stats);
}

// Needs a dictionary without these keys, which is why ResetStats clears first. A new stat needs an
// entry here, a key in StatKeys and accessors whose type matches the Int or Bool used.
void PlayerData::Seed(Plugins::OrvStats::StatDictionary& stats) {
    stats.Add(std::string(StatKeys::CurrencyAmount), Int(0, IntMax, 0));
    stats.Add(std::string(StatKeys::PlayerLevel), Int(1, IntMax, 1));
    stats.Add(std::string(StatKeys::FirstLevelCompleted), Bool(false));
    stats.Add(std::string(StatKeys::Vibration), Bool(true));
    stats.Add(std::string(StatKeys::SoundEnabled), Bool(true));
    // Starts at its lower bound of -1, which keeps index 0 distinct from the default.
    stats.Add(std::string(StatKeys::LeaderboardLeagueTypeIndex), Int(-1, IntMax, -1));
    stats.Add(std::string(StatKeys::LeaderboardPosition), Int(1, IntMax, 1));
    // The upper bounds of the three levels come from the same GameConfig constants as the upgrade
    // buttons' limits, so raising one there moves both together.
    stats.Add(std::string(StatKeys::MouthUpgradeLevel), Int(1, GameConfig::MaxMouthUpgradeLevel, 1));
    stats.Add(std::string(StatKeys::SpeedUpgradeLevel), Int(1, GameConfig::MaxSpeedUpgradeLevel, 1));
    stats.Add(std::string(StatKeys::CapacityUpgradeLevel), Int(1, GameConfig::MaxCapacityUpgradeLevel, 1));
    stats.Add(std::string(StatKeys::IsReachedSufficientCurrency), Bool(false));
    stats.Add(std::string(StatKeys::TutorialPlayed), Bool(false));
}

// Writes changed stats only, so calling it when nothing has changed since the last save leaves the
// stored values alone.
void PlayerData::Save() {
    PlayerStats::SaveDirtyStats();
}

int PlayerData::CurrencyAmount() {
    return PlayerStats::Get<int>(StatKeys::CurrencyAmount);
}
void PlayerData::SetCurrencyAmount(int value) {
    PlayerStats::Set<int>(StatKeys::CurrencyAmount, value);
}
void PlayerData::AddCurrencyAmount(std::int64_t delta) {
    // The balance is within int range, so bringing delta into that range first keeps the 64-bit sum
    // from overflowing, and the result can be clamped to int range without changing what the stat does.
    constexpr std::int64_t IntMin = std::numeric_limits<int>::min();
    constexpr std::int64_t IntMaxWide = std::numeric_limits<int>::max();
    // Limits delta to the widest distance between two ints, 4,294,967,295 either way. For a
    // balance of 100 and a delta of 5,000,000,000, the step becomes 4,294,967,295, the sum
    // 4,294,967,395 and the result 2,147,483,647.
    const std::int64_t step = std::clamp(delta, IntMin - IntMaxWide, IntMaxWide - IntMin);
    const std::int64_t sum =
        std::clamp(static_cast<std::int64_t>(CurrencyAmount()) + step, IntMin, IntMaxWide);
    // A sum below zero is passed on as it is: 100 coins with a delta of -150 sends -50, and the
    // stat's lower bound of 0 takes over. Callers that must refuse an unaffordable purchase have
    // to compare the balance beforehand.
    SetCurrencyAmount(static_cast<int>(sum));
}

int PlayerData::PlayerLevel() {
    return PlayerStats::Get<int>(StatKeys::PlayerLevel);
}
void PlayerData::SetPlayerLevel(int value) {
    PlayerStats::Set<int>(StatKeys::PlayerLevel, value);
}

bool PlayerData::FirstLevelCompleted() {
    return PlayerStats::Get<bool>(StatKeys::FirstLevelCompleted);
}
void PlayerData::SetFirstLevelCompleted(bool value) {
    PlayerStats::Set<bool>(StatKeys::FirstLevelCompleted, value);
}

bool PlayerData::Vibration() {
    return PlayerStats::Get<bool>(StatKeys::Vibration);
}
void PlayerData::SetVibration(bool value) {
    PlayerStats::Set<bool>(StatKeys::Vibration, value);
}

bool PlayerData::SoundEnabled() {
    return PlayerStats::Get<bool>(StatKeys::SoundEnabled);
}
void PlayerData::SetSoundEnabled(bool value) {
    PlayerStats::Set<bool>(StatKeys::SoundEnabled, value);
}

// The accessor's name is shorter than its key, LeaderboardLeagueTypeIndex; search for the key when
// tracing the stored value.
int PlayerData::LeaderboardLeagueIndex() {
    return PlayerStats::Get<int>(StatKeys::LeaderboardLeagueTypeIndex);
}
void PlayerData::SetLeaderboardLeagueIndex(int value) {
    PlayerStats::Set<int>(StatKeys::LeaderboardLeagueTypeIndex, value);
}

int PlayerData::LeaderboardPosition() {
    return PlayerStats::Get<int>(StatKeys::LeaderboardPosition);
}
void PlayerData::SetLeaderboardPosition(int value) {
    PlayerStats::Set<int>(StatKeys::LeaderboardPosition, value);
}

int PlayerData::MouthUpgradeLevel() {
    return PlayerStats::Get<int>(StatKeys::MouthUpgradeLevel);
}
// Passes the level on unchecked; the upgrade button clamps it to 1..20 before calling, and the
// stat has the same bounds. The speed and capacity setters follow the same pattern.
void PlayerData::SetMouthUpgradeLevel(int value) {
    PlayerStats::Set<int>(StatKeys::MouthUpgradeLevel, value);
}

int PlayerData::SpeedUpgradeLevel() {
    return PlayerStats::Get<int>(StatKeys::SpeedUpgradeLevel);
}
void PlayerData::SetSpeedUpgradeLevel(int value) {
    PlayerStats::Set<int>(StatKeys::SpeedUpgradeLevel, value);
}

int PlayerData::CapacityUpgradeLevel() {
    return PlayerStats::Get<int>(StatKeys::CapacityUpgradeLevel);
}
void PlayerData::SetCapacityUpgradeLevel(int value) {
    PlayerStats::Set<int>(StatKeys::CapacityUpgradeLevel, value);
}

bool PlayerData::IsReachedSufficientCurrency() {
    return PlayerStats::Get<bool>(StatKeys::IsReachedSufficientCurrency);
}
// UpgradeController::CheckCurrency sets this to true once the first upgrade is affordable. Being a
// stored stat, it lets the cards stay available in later sessions even with a low balance.
void PlayerData::SetIsReachedSufficientCurrency(bool value) {
    PlayerStats::Set<bool>(StatKeys::IsReachedSufficientCurrency, value);
}

bool PlayerData::TutorialPlayed() {
    return PlayerStats::Get<bool>(StatKeys::TutorialPlayed);
}
void PlayerData::SetTutorialPlayed(bool value) {
    PlayerStats::Set<bool>(StatKeys::TutorialPlayed, value);
}

}  // namespace Game::Scripts::Models
