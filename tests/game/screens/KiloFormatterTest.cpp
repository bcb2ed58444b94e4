/*
 * Pins down how numbers are shortened to K, M, B and T text, and how a clamp treats swapped edges.
 * Many cases sit right at a step between units, where a changed threshold or rounding would show.
 */
#include "game/screens/KiloFormatter.h"

#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/screens/NumberExtensions.h"

namespace {

using Game::Scripts::UI::KiloFormatter;
using Game::Scripts::UI::NumberExtensions;

TEST(KiloFormatterTest, ThirtyTwoBitTable) {
    struct Case {
        std::int32_t n;
        const char* text;
    };
    // Digits past the first decimal are cut, not rounded: 999999 is 999.999 thousands and reads
    // 999.9K. A zero decimal is dropped, and below 10000 the whole number is written out.
    const Case cases[] = {
        {0, "0"},          {999, "999"},         {9999, "9.999"},    {10000, "10K"},
        {12345, "12.3K"},  {999999, "999.9K"},   {1000000, "1M"},    {1990000, "1.9M"},
        {1999999, "1.9M"}, {2147483647, "2.1B"}, {-12345, "-12.3K"}, {-5000, "-5.000"},
        {-9999, "-9.999"}, {-10000, "-10K"},     {INT_MIN, "-2.1B"}, {1234567, "1.2M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KiloFormatter::KiloFormat(c.n), c.text) << c.n;
}

TEST(KiloFormatterTest, SixtyFourBitAddsTrillions) {
    EXPECT_EQ(KiloFormatter::KiloFormat(std::int64_t{1000000000000}), "1T");
    EXPECT_EQ(KiloFormatter::KiloFormat(std::int64_t{999999999999}), "999.9B");
    EXPECT_EQ(KiloFormatter::KiloFormat(std::int64_t{12345}), "12.3K");
    // About 9223372.04 trillions, so the decimal is 0 and drops out. This value has no positive
    // counterpart in 64 bits.
    EXPECT_EQ(KiloFormatter::KiloFormat(INT64_MIN), "-9223372T");
    // The 32-bit form has no T step.
    EXPECT_EQ(KiloFormatter::KiloFormat(std::int32_t{2000000000}), "2B");
}

TEST(NumberExtensionsTest, ClampTakesEdgesInEitherOrder) {
    EXPECT_FLOAT_EQ(NumberExtensions::Clamp(5, 0, 2), 2);
    EXPECT_FLOAT_EQ(NumberExtensions::Clamp(5, 2, 0), 2);
    EXPECT_FLOAT_EQ(NumberExtensions::Clamp(-1, 2, 0), 0);
    EXPECT_FLOAT_EQ(NumberExtensions::Clamp(1, 2, 0), 1);
}

}  // namespace
