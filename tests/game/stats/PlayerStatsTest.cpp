/*
 * Drives the static PlayerStats interface against device settings kept in a real database in a
 * temporary folder. A test usually seeds raw entries first, then builds a dictionary of default
 * stats and passes it to Initialize, which loads, corrects or writes each entry. After that,
 * values move by key through Get and Set, and reach storage only when SaveDirtyStats or the timed
 * save pass runs. Restart drops the PlayerStats state and closes the database but keeps the folder
 * and the world, so stored values and earlier log lines both survive it.
 */
#include "game/stats/PlayerStats.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/storage/DeviceSettings.h"
#include "game/stats/BoolStat.h"
#include "game/stats/BoundedStat.h"
#include "game/stats/CollectionStats.h"
#include "game/stats/DateStat.h"
#include "game/stats/StringStat.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace {

using engine::DeviceSettings;
using engine::LogType;
using Orvane::Plugins::OrvStats::Models::BoolStat;
using Orvane::Plugins::OrvStats::Models::DateStat;
using Orvane::Plugins::OrvStats::Models::FloatStat;
using Orvane::Plugins::OrvStats::Models::IntStat;
using Orvane::Plugins::OrvStats::Models::InvalidCastError;
using Orvane::Plugins::OrvStats::Models::LongStat;
using Orvane::Plugins::OrvStats::Models::StringStat;
using Plugins::OrvStats::CustomStatException;
using Plugins::OrvStats::PlayerStats;
using Plugins::OrvStats::StatDictionary;
using Plugins::OrvStats::Models::ListStat;

// A dictionary of every kind of stat, as a fresh process would build it.
StatDictionary MakeStats() {
    // The numeric stats take minimum, maximum and starting value, so Volume runs from 0 to 1 and
    // starts at 0.5. Each call makes new objects, so a value seen after a restart can only have
    // come from storage.
    return StatDictionary{
        {"Coins", std::make_shared<IntStat>(0, 1000, 0)},
        {"Music", std::make_shared<BoolStat>(true)},
        {"Volume", std::make_shared<FloatStat>(0.0f, 1.0f, 0.5f)},
        {"Score", std::make_shared<LongStat>(0, INT64_MAX, 0)},
        {"Name", std::make_shared<StringStat>("guest")},
        {"Seen", std::make_shared<DateStat>()},
        {"Levels", std::make_shared<ListStat<int>>("[]")},
    };
}

class PlayerStatsTest : public game_testing::StatStoreFixture {};

// Covers the whole round trip for each kind of stat: defaults written on an empty store, changes
// saved, then read back into a second dictionary that starts from the defaults again.
TEST_F(PlayerStatsTest, FirstRunWritesEveryDefaultAndTheNextRunReadsThemBack) {
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    // Writing a missing default also leaves the stat clean, otherwise the next save would write it
    // all again.
    for (const auto& [key, stat] : stats) {
        EXPECT_TRUE(DeviceSettings::HasKey(key)) << key;
        EXPECT_FALSE(stat->IsDirty()) << key;
    }
    // The fallback -1 differs from both expected numbers, so a missing entry cannot pass for a
    // stored default. The bool is stored as the int 1.
    EXPECT_EQ(DeviceSettings::GetInt("Coins", -1), 0);
    EXPECT_EQ(DeviceSettings::GetInt("Music", -1), 1);
    EXPECT_EQ(DeviceSettings::GetString("Name"), "guest");

    PlayerStats::Set<int>("Coins", 70);
    PlayerStats::Set<bool>("Music", false);
    PlayerStats::Set<float>("Volume", 0.75f);
    // Nine billion does not fit in 32 bits, so a value narrowed anywhere on the way to storage and
    // back would fail the comparison below.
    PlayerStats::Set<std::int64_t>("Score", 9'000'000'000);
    PlayerStats::Set<std::string>("Name", "chef");
    const auto when = TavloUtils::UnixEpoch + std::chrono::days(20000);
    PlayerStats::Set<TavloUtils::DateTime>("Seen", when);
    // This change goes through the live list and not through Set, so it is saved only if the list
    // itself marks its stat dirty. The stat is looked up after Initialize because loading can
    // replace the objects in the dictionary.
    dynamic_cast<ListStat<int>&>(stats.At("Levels")).List().Add(7);
    PlayerStats::SaveDirtyStats();

    Restart();
    StatDictionary reloaded = MakeStats();
    PlayerStats::Initialize(reloaded);
    EXPECT_EQ(PlayerStats::Get<int>("Coins"), 70);
    EXPECT_FALSE(PlayerStats::Get<bool>("Music"));
    EXPECT_FLOAT_EQ(PlayerStats::Get<float>("Volume"), 0.75f);
    EXPECT_EQ(PlayerStats::Get<std::int64_t>("Score"), 9'000'000'000);
    EXPECT_EQ(PlayerStats::Get<std::string>("Name"), "chef");
    EXPECT_EQ(PlayerStats::Get<TavloUtils::DateTime>("Seen"), when);
    EXPECT_EQ(dynamic_cast<ListStat<int>&>(reloaded.At("Levels")).Current, "[7]");
    // Loaded stats keep the bounds they were registered with.
    EXPECT_EQ(PlayerStats::GetMax<int>("Coins"), 1000);
    // Taking a value from storage must not count as a change.
    for (const auto& [key, stat] : reloaded)
        EXPECT_FALSE(stat->IsDirty()) << key;
}

// A stored value no write could have produced is brought within the stat's bounds on load, with a
// warning naming the key and the value found, and the corrected value is stored.
TEST_F(PlayerStatsTest, StoredValuesOutsideTheBoundsAreClampedOnLoadWithAWarning) {
    // These entries are seeded before Initialize and bypass the stats, which would have clamped
    // them. Score is seeded as text because long values are stored as strings.
    DeviceSettings::SetInt("Coins", 5000);
    DeviceSettings::SetFloat("Volume", 2.5f);
    DeviceSettings::SetString("Score", "-5");
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_EQ(PlayerStats::Get<int>("Coins"), 1000);
    EXPECT_FLOAT_EQ(PlayerStats::Get<float>("Volume"), 1.0f);
    EXPECT_EQ(PlayerStats::Get<std::int64_t>("Score"), 0);
    EXPECT_TRUE(world.Logs().Contains("Stored value of Coins is 5000, outside [0, 1000]; 1000 is used."));
    EXPECT_TRUE(world.Logs().Contains("Stored value of Volume is 2.5, outside [0, 1]; 1 is used."));
    EXPECT_TRUE(
        world.Logs().Contains("Stored value of Score is -5, outside [0, 9223372036854775807]; 0 is used."));
    // Matching on the common prefix shows that the three clamped stats warned once each and the
    // other four did not warn.
    EXPECT_EQ(world.Logs().Count(LogType::Warning, "[PlayerStats] : Stored value of "), 3u);
    EXPECT_EQ(DeviceSettings::GetInt("Coins"), 1000);
    EXPECT_FLOAT_EQ(DeviceSettings::GetFloat("Volume"), 1.0f);
    EXPECT_EQ(DeviceSettings::GetString("Score"), "0");

    // The second load finds 1000 for Coins, which lies inside [0, 1000]. The world and its log
    // outlive Restart, so an unchanged count of 3 means that nothing new was reported.
    Restart();
    StatDictionary again = MakeStats();
    PlayerStats::Initialize(again);
    EXPECT_EQ(PlayerStats::Get<int>("Coins"), 1000);
    EXPECT_EQ(world.Logs().Count(LogType::Warning, "[PlayerStats] : Stored value of "), 3u)
        << "no new warning";
}

// A stat found before Initialize goes stale: the dictionary then holds a new object with the
// stored 12, while the earlier one still reads its default 0. Look stats up again after loading.
TEST_F(PlayerStatsTest, LoadingReplacesStatObjectsInTheCallersDictionary) {
    DeviceSettings::SetInt("Coins", 12);
    StatDictionary stats = MakeStats();
    const auto before = stats.Find("Coins");
    PlayerStats::Initialize(stats);
    EXPECT_NE(stats.Find("Coins"), before);
    EXPECT_EQ(stats.At("Coins").Get<int>(), 12);
    EXPECT_EQ(before->Get<int>(), 0);
}

TEST_F(PlayerStatsTest, DirtyStatsAreWrittenEveryFifteenSecondsOfRealTime) {
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    // Without this step the immediate first pass would come after the Set and store 30 at once,
    // and the check at 14.5 seconds would fail.
    world.Step();  // the first pass runs at once
    PlayerStats::Set<int>("Coins", 30);
    EXPECT_TRUE(stats.At("Coins").IsDirty());

    world.AdvanceRealtime(14.5);
    EXPECT_EQ(DeviceSettings::GetInt("Coins"), 0);  // a Set alone never touches storage
    // 14.5 + 0.7 = 15.2 seconds, just past the interval.
    world.AdvanceRealtime(0.7);
    EXPECT_EQ(DeviceSettings::GetInt("Coins"), 30);
    EXPECT_FALSE(stats.At("Coins").IsDirty());

    // Changed and changed back is still written: the first change marked it dirty.
    PlayerStats::Set<int>("Coins", 31);
    // The value is back at the stored 30, but the flag set by the change to 31 stays up. Dirtiness
    // records that a change happened, not that the value differs from storage.
    PlayerStats::Set<int>("Coins", 30);
    DeviceSettings::SetInt("Coins", 99);  // so the write is visible
    world.AdvanceRealtime(15.1);
    EXPECT_EQ(DeviceSettings::GetInt("Coins"), 30);
    // The save routine is still registered under its key after its passes, so it repeats and does
    // not end after one write.
    EXPECT_TRUE(TavloCoroutine::CoroutineController::IsCoroutineRunning(PlayerStats::SaveRoutineKey));
}

TEST_F(PlayerStatsTest, SaveWritesOnlyDirtyStats) {
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    // Written behind the stat's back, so the Name stat stays clean and still holds "guest". A save
    // that wrote every stat would overwrite "outside".
    DeviceSettings::SetString("Name", "outside");
    PlayerStats::Set<int>("Coins", 5);
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(DeviceSettings::GetInt("Coins"), 5);
    EXPECT_EQ(DeviceSettings::GetString("Name"), "outside");
}

TEST_F(PlayerStatsTest, UnknownKeyIsLoggedAndTheFailureReachesTheCaller) {
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_THROW(PlayerStats::Get<int>("Gems"), engine::KeyNotFoundError);
    EXPECT_THROW(PlayerStats::Set<int>("Gems", 1), engine::KeyNotFoundError);
    // One error line for each of the two failed calls; the exception does not replace the log
    // entry.
    EXPECT_EQ(
        world.Logs().Count(LogType::Error, "[PlayerStats] : Gems does NOT exist in DefaultPlayerStats."), 2u);
    EXPECT_FALSE(PlayerStats::HasStat("Gems"));
    EXPECT_TRUE(PlayerStats::HasStat("Coins"));
}

TEST_F(PlayerStatsTest, BoundsAreOnlyForNumericStats) {
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_EQ(PlayerStats::GetMin<int>("Coins"), 0);
    EXPECT_EQ(PlayerStats::GetMax<int>("Coins"), 1000);
    EXPECT_FLOAT_EQ(PlayerStats::GetMax<float>("Volume"), 1.0f);
    EXPECT_EQ(PlayerStats::GetMax<std::int64_t>("Score"), INT64_MAX);
    // The requested type must match the stat's own type: an int bound is not converted to float.
    EXPECT_THROW(PlayerStats::GetMin<float>("Coins"), InvalidCastError);
    // EXPECT_THROW checks only the exception type, so the message is checked by hand. Music really
    // holds a bool, so the refusal is about bounds and not about a mismatched type.
    try {
        PlayerStats::GetMin<bool>("Music");
        FAIL() << "no exception";
    } catch (const CustomStatException& error) {
        EXPECT_STREQ(error.what(), "Given Type: bool is NOT numerical");
    }
    EXPECT_THROW(PlayerStats::GetMax<std::string>("Name"), CustomStatException);
}

// Unlike an out-of-range number, which moves to the nearest bound, an unreadable entry gives way
// to the default. One bad entry does not stop the others from loading.
TEST_F(PlayerStatsTest, UnreadableStoredEntriesAreLoggedAndReplacedByTheDefault) {
    DeviceSettings::SetString("Coins", "lots");   // wrong kind of entry
    DeviceSettings::SetFloat("Music", 0.5f);      // wrong kind of entry
    DeviceSettings::SetString("Score", "12abc");  // not a number
    DeviceSettings::SetString("Levels", "[1,");   // broken JSON
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_EQ(PlayerStats::Get<int>("Coins"), 0);
    EXPECT_TRUE(PlayerStats::Get<bool>("Music"));
    EXPECT_EQ(PlayerStats::Get<std::int64_t>("Score"), 0);
    // The 1 before the break is not kept: broken text is refused as a whole.
    EXPECT_EQ(dynamic_cast<ListStat<int>&>(stats.At("Levels")).Current, "[]");
    EXPECT_EQ(world.Logs().Count(LogType::Warning, "[PlayerStats] : Stored value of "), 4u);
    EXPECT_TRUE(world.Logs().Contains(
        "Stored value of Coins is not a readable int (found the text \"lots\"); the default 0 is used."));
    EXPECT_TRUE(world.Logs().Contains("(found the number 0.500000)"));
    EXPECT_TRUE(world.Logs().Contains("(found the text \"[1,\")"));
    // The defaults were written back, so the next run reads good entries.
    EXPECT_EQ(DeviceSettings::GetInt("Coins", -1), 0);
    EXPECT_EQ(DeviceSettings::GetInt("Music", -1), 1);
    EXPECT_EQ(DeviceSettings::GetString("Score"), "0");
    EXPECT_EQ(DeviceSettings::GetString("Levels"), "[]");
}

// A stored list nested past the readers' limit is refused with the reason, and the default replaces it.
TEST_F(PlayerStatsTest, AStoredListNestedTooDeepIsRefusedWithTheReason) {
    // The brackets balance, so this is well-formed JSON and only its depth of 100, above the limit
    // of 64, can cause the refusal.
    DeviceSettings::SetString("Levels", std::string(100, '[') + std::string(100, ']'));
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_EQ(dynamic_cast<ListStat<int>&>(stats.At("Levels")).Current, "[]");
    // Two lines are expected: an error giving the reason, with the path shortened after four
    // indexes, and the usual warning naming the key.
    EXPECT_EQ(world.Logs().Count(LogType::Error, "field '[0][0][0][0]...' nests deeper than 64 levels"), 1u);
    EXPECT_EQ(world.Logs().Count(LogType::Warning, "Stored value of Levels is not a readable "), 1u);
    EXPECT_EQ(DeviceSettings::GetString("Levels"), "[]");
}

// The value itself contains placeholder text. A formatter that scanned its own output again would
// replace the {1} inside the value as well.
TEST_F(PlayerStatsTest, LogLinesFillEachPlaceholderOnceWhateverTheValueHolds) {
    // The log level is class-level state, so it is put back before the checks to keep other tests
    // unaffected. It is lowered before Initialize because loading already writes one of the
    // expected lines.
    const auto threshold = PlayerStats::Log.DebugLevel;
    PlayerStats::Log.DebugLevel = TavloLog::DebugLevels::Debug;
    DeviceSettings::SetString("Name", "{1} and {0}");
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    PlayerStats::Set<std::string>("Name", "chef {1}");
    PlayerStats::SaveDirtyStats();
    PlayerStats::Log.DebugLevel = threshold;
    EXPECT_TRUE(world.Logs().Contains("Value {1} and {0} with Key Name Loaded"));
    EXPECT_TRUE(world.Logs().Contains("Value chef {1} with Key Name Saved"));
}

TEST_F(PlayerStatsTest, DateStoredInBinaryFormIsDecoded) {
    const std::int64_t ticks = DateStat::ToTicks(TavloUtils::UnixEpoch + std::chrono::hours(5));
    // Sets bit 62 on top of the tick count, working unsigned and converting back. Decoding must
    // strip that bit, so Current is expected to equal the plain ticks.
    const auto binary = static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | (1ull << 62));
    DeviceSettings::SetString("Seen", std::to_string(binary));
    StatDictionary stats = MakeStats();
    PlayerStats::Initialize(stats);
    EXPECT_EQ(dynamic_cast<DateStat&>(stats.At("Seen")).Current, ticks);
}

}  // namespace
