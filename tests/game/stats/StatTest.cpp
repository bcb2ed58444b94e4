/*
 * Tests the stat classes on their own, in memory, with no settings store or PlayerStats behind
 * them. The scalar stats share one path: Set checks the type, clamps if the stat has bounds,
 * compares with the held value, and only on a difference marks the stat dirty and raises Changed.
 * The collection stats work the other way round, since a change to their live object rewrites the
 * JSON text in Current. Reconstruct goes from text back to the live object.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/stats/BoolStat.h"
#include "game/stats/BoundedStat.h"
#include "game/stats/CollectionStats.h"
#include "game/stats/DateStat.h"
#include "game/stats/StringStat.h"

namespace {

using namespace Orvane::Plugins::OrvStats::Models;

// One row: min, max and start build the stat and set is written to it. The changed field is the
// expected result of Set, and also gives the expected dirty flag and number of notifications;
// expected is the value held afterwards.
struct IntCase {
    int min, max, start, set;
    bool changed;
    int expected;
};

// The comparison comes after clamping. Writing -5 to a stat on [0, 100] that holds 0 gives 0
// again, so nothing changed; from 10 the same write is a change.
TEST(StatTest, IntStatClampsWritesAndReportsOnlyEffectiveChanges) {
    const std::vector<IntCase> cases = {
        {0, 100, 0, 40, true, 40},    // in range
        {0, 100, 0, -5, false, 0},    // clamped to the minimum it already holds
        {0, 100, 10, -5, true, 0},    // clamped to the minimum
        {1, 20, 1, 25, true, 20},     // clamped to the maximum
        {1, 20, 7, 7, false, 7},      // same value
        {-1, 50, -1, -3, false, -1},  // below a negative minimum
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(testing::Message() << "start " << c.start << " set " << c.set);
        IntStat stat(c.min, c.max, c.start);
        int raised = 0;
        stat.Changed.Add([&] { ++raised; });
        EXPECT_EQ(stat.Set<int>(c.set), c.changed);
        EXPECT_EQ(stat.Get<int>(), c.expected);
        EXPECT_EQ(stat.IsDirty(), c.changed);
        EXPECT_EQ(raised, c.changed ? 1 : 0);
    }
}

// Without a start value the minimum is used. A given one is taken as it is, so 42 stays 42 on [3,
// 9]; the bounds apply to Set, not to construction.
TEST(StatTest, ConstructionTakesMinimumOrGivenValueUnclamped) {
    EXPECT_EQ(IntStat(3, 9).Current, 3);
    EXPECT_EQ(IntStat(3, 9, 42).Current, 42);
    EXPECT_EQ(LongStat(-2, 2).Current, -2);
    EXPECT_FLOAT_EQ(FloatStat(0.5f, 1.0f).Current, 0.5f);
    EXPECT_EQ(DateStat().Current, 0);
}

TEST(StatTest, ClearingTheDirtyFlagRaisesNoChange) {
    BoolStat stat(false);
    int raised = 0;
    stat.Changed.Add([&] { ++raised; });
    EXPECT_TRUE(stat.Set<bool>(true));
    stat.SetIsDirty(false);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(stat.IsDirty());
    // The flag was cleared but the value is still true, so writing true again is no change and
    // must not mark the stat dirty.
    EXPECT_FALSE(stat.Set<bool>(true));
    EXPECT_FALSE(stat.IsDirty());
    stat.SetIsDirty(true);  // marking dirty by hand also notifies
    EXPECT_EQ(raised, 2);
}

TEST(StatTest, WrongValueTypeIsAnInvalidCast) {
    IntStat number(0, 10);
    BoolStat flag(true);
    StringStat text("a");
    EXPECT_THROW(number.Get<float>(), InvalidCastError);
    // The type must match exactly. A 64-bit 3 would fit in the int stat and is still refused.
    EXPECT_THROW(number.Set<std::int64_t>(3), InvalidCastError);
    EXPECT_THROW(flag.Get<int>(), InvalidCastError);
    EXPECT_THROW(text.Set<bool>(true), InvalidCastError);
    // A refused write leaves both the value and the flag as they were.
    EXPECT_EQ(number.Get<int>(), 0);
    EXPECT_FALSE(number.IsDirty());
}

TEST(StatTest, FloatLongStringAndDateStatsFollowTheSameRules) {
    FloatStat ratio(0.0f, 1.0f, 0.25f);
    // 2 is clamped to 1, which still differs from 0.25, so this reports a change.
    EXPECT_TRUE(ratio.Set<float>(2.0f));
    EXPECT_FLOAT_EQ(ratio.Get<float>(), 1.0f);

    LongStat big(0, INT64_MAX);
    EXPECT_TRUE(big.Set<std::int64_t>(5'000'000'000));
    EXPECT_EQ(big.Get<std::int64_t>(), 5'000'000'000);

    StringStat name("first");
    EXPECT_FALSE(name.Set<std::string>("first"));
    EXPECT_TRUE(name.Set<std::string>("second"));
    EXPECT_EQ(name.Get<std::string>(), "second");

    DateStat date(DateStat::ToTicks(TavloUtils::UnixEpoch));
    EXPECT_EQ(date.Get<TavloUtils::DateTime>(), TavloUtils::UnixEpoch);
    EXPECT_EQ(date.ValueText(), "01/01/1970 00:00:00");
    // 36 hours is a day and a half, so both the date and the time of day move.
    const auto later = TavloUtils::UnixEpoch + std::chrono::hours(36);
    EXPECT_TRUE(date.Set<TavloUtils::DateTime>(later));
    EXPECT_EQ(date.Get<TavloUtils::DateTime>(), later);
    EXPECT_EQ(date.Current, DateStat::ToTicks(later));
    EXPECT_TRUE(date.IsDirty());
}

// The binary form carries bit 62 on top of the ticks. It is out of range as a plain tick count,
// yet FromBinary accepts it and returns the ticks without the flag.
TEST(StatTest, BinaryDatesDecodeToTheirTicks) {
    const std::int64_t ticks = DateStat::ToTicks(TavloUtils::UnixEpoch);
    std::int64_t decoded = 0;
    const std::int64_t utcBinary =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | (1ull << 62));
    ASSERT_TRUE(DateStat::FromBinary(utcBinary, decoded));
    EXPECT_EQ(decoded, ticks);
    EXPECT_FALSE(DateStat::IsValidTicks(utcBinary));
    // The top two bits are clear here, so no flag is involved: the remaining 62 bits, all ones,
    // are themselves refused as a tick count.
    EXPECT_FALSE(DateStat::FromBinary(0x3FFF'FFFF'FFFF'FFFFll, decoded));
}

// A model must call NotifyChanged after a change for its stat to follow. Assigning Wins directly
// would leave the stat's JSON text and dirty flag untouched.
struct Profile : Plugins::OrvStats::Models::ObservableModel {
    std::string Name;
    int Wins = 0;
    void SetWins(int wins) {
        Wins = wins;
        NotifyChanged();
    }
};
// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of Profile. The ordered type keeps Name before Wins, which the exact text comparisons
// below rely on.
void to_json(nlohmann::ordered_json& json, const Profile& p) {
    json = {{"Name", p.Name}, {"Wins", p.Wins}};
}
// The at calls throw when a key is missing, so incomplete text does not yield a half-filled
// profile without notice.
void from_json(const nlohmann::ordered_json& json, Profile& p) {
    json.at("Name").get_to(p.Name);
    json.at("Wins").get_to(p.Wins);
}

TEST(StatTest, CollectionStatsMirrorTheirLiveObjectAsJson) {
    Plugins::OrvStats::Models::ListStat<int> list("[1,2]");
    int raised = 0;
    list.Changed.Add([&] { ++raised; });
    EXPECT_EQ(list.List().Count(), 2u);
    list.List().Add(3);
    EXPECT_EQ(list.Current, "[1,2,3]");
    EXPECT_TRUE(list.IsDirty());
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(list.IsObservable());

    // Rebuilding from stored text keeps the change handler working on the new contents.
    list.SetIsDirty(false);
    // The flag was cleared first, so this shows that Reconstruct itself does not mark the stat
    // dirty. The RemoveAt that follows must do so.
    ASSERT_TRUE(list.Reconstruct("[9]"));
    EXPECT_FALSE(list.IsDirty());
    EXPECT_EQ(list.List()[0], 9);
    list.List().RemoveAt(0);
    EXPECT_EQ(list.Current, "[]");
    EXPECT_TRUE(list.IsDirty());

    // Unreadable text is refused and the contents kept.
    list.List().Add(4);
    EXPECT_FALSE(list.Reconstruct("{not json"));
    EXPECT_EQ(list.Current, "[4]");

    Plugins::OrvStats::Models::DictStat<std::string, int> dict("{}");
    dict.ObservableDict().Set("gold", 3);
    EXPECT_EQ(dict.Current, R"({"gold":3})");
    using Dict = Plugins::OrvStats::Models::ObservableDictionary<std::string, int>;
    // Get hands out the live dictionary under its exact type. Asking for the JSON text as a string
    // is an invalid cast, although Current holds such text.
    EXPECT_EQ(dict.Get<Dict>().At("gold"), 3);
    EXPECT_THROW(dict.Get<std::string>(), InvalidCastError);

    Plugins::OrvStats::Models::ObjectStat<Profile> profile(R"({"Name":"Zorbel","Wins":1})");
    EXPECT_EQ(profile.ObjectModel().Name, "Zorbel");
    profile.ObjectModel().SetWins(4);
    EXPECT_EQ(profile.Current, R"({"Name":"Zorbel","Wins":4})");
    EXPECT_TRUE(profile.IsDirty());
}

}  // namespace
