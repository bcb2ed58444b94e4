/*
 * Checks the conversion of Unix timestamps to calendar times at the edges of the supported range.
 * The argument type picks the unit: a 32-bit value counts seconds and a 64-bit value counts
 * milliseconds, so the tests spell out the type of each argument. Expected values are built from
 * calendar fields by one helper.
 */
#include "runtime/datetime/DateTimeExtensions.h"

#include <chrono>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"

namespace {

using namespace std::chrono;
using TavloUtils::DateTime;
using TavloUtils::DateTimeExtensions;
using TavloUtils::DateTimeMaxValue;
using TavloUtils::DateTimeMinValue;

DateTime At(int y, unsigned m, unsigned d, hours h = hours{0}, minutes mi = minutes{0},
            seconds s = seconds{0}, milliseconds ms = milliseconds{0}) {
    return DateTime(sys_days{year{y} / month{m} / day{d}} + h + mi + s + ms);
}

TEST(DateTimeLimits, SpanYearOneToTheEndOfYear9999) {
    EXPECT_EQ(DateTimeMinValue, At(1, 1, 1));
    // The maximum is the last tick before year 10000, so adding one tick lands exactly on that
    // year's first moment.
    EXPECT_EQ(DateTimeMaxValue + TavloUtils::Ticks{1}, At(10000, 1, 1));
    // The system clock converts without loss in the range it covers.
    const auto now = time_point_cast<TavloUtils::Ticks>(system_clock::now());
    EXPECT_GT(now, At(2020, 1, 1));
}

TEST(DateTimeExtensions, SecondsSinceTheEpoch) {
    // Zero and negative input gives the minimum value in year 1, not 1970 or an earlier date. The
    // first input that converts is 1.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int32_t{0}), DateTimeMinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int32_t{-5}), DateTimeMinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int32_t>::min()),
              DateTimeMinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int32_t{1}),
              At(1970, 1, 1, hours{0}, minutes{0}, seconds{1}));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int32_t{86400}), At(1970, 1, 2));
    // 1765990000 is 20439 whole days plus 60400 seconds, and 60400 s is 16 h 46 min 40 s.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int32_t{1765990000}),
              At(2025, 12, 17, hours{16}, minutes{46}, seconds{40}));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int32_t>::max()),
              At(2038, 1, 19, hours{3}, minutes{14}, seconds{7}));
}

TEST(DateTimeExtensions, MillisecondsSinceTheEpoch) {
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{0}), DateTimeMinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{-1}), DateTimeMinValue);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{1}),
              At(1970, 1, 1, hours{0}, minutes{0}, seconds{0}, milliseconds{1}));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{1500}),
              At(1970, 1, 1, hours{0}, minutes{0}, seconds{1}, milliseconds{500}));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{86400000}), At(1970, 1, 2));
}

TEST(DateTimeExtensions, MillisecondsPastYear9999AreRefused) {
    const std::int64_t last = 253402300799999;  // 9999-12-31 23:59:59.999
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(last),
              At(9999, 12, 31, hours{23}, minutes{59}, seconds{59}, milliseconds{999}));
    // One millisecond more would fall in year 10000, so it throws instead of being clamped. The
    // largest 64-bit value must be refused in the same way and not overflow into a plausible date.
    EXPECT_THROW(DateTimeExtensions::FromUnixTimestamp(last + 1), engine::ArgumentError);
    EXPECT_THROW(DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int64_t>::max()),
                 engine::ArgumentError);
}

}  // namespace
