/*
 * Pins down the behaviour of ScientificFloat, a number held as a float prefix and a 32-bit power
 * of ten. The tests cover normalising at construction, arithmetic with saturation, ordering, text,
 * conversions and change events. Nonzero results are expected with a prefix of size 1 up to 10,
 * and zero has power 0 unless a setter changes it. Where exactness matters, ExpectValue is called
 * with a tolerance of 0.
 */
#include "runtime/numbers/ScientificFloat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using TavloUtils::ScientificArgumentError;
using TavloUtils::ScientificDivideByZeroError;
using TavloUtils::ScientificFloat;

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// A tolerance of 0 demands the very same float and is used where an operand or limit must come
// back untouched. The power has no tolerance.
void ExpectValue(const ScientificFloat& value, float prefix, std::int32_t power, const std::string& what,
                 float tolerance = 1e-5f) {
    EXPECT_NEAR(value.Prefix(), prefix, tolerance) << what;
    EXPECT_EQ(value.Power(), power) << what;
}

TEST(ScientificFloatConstruction, NormalisesThePrefix) {
    struct Case {
        float prefix;
        std::int32_t power;
        float wantPrefix;
        std::int32_t wantPower;
    };
    // Moving the decimal point is balanced by the power: 12345e-3 moves four places and becomes
    // 1.2345e1. A zero prefix loses its power, so 0e7 is plain zero.
    const Case cases[] = {
        {25.0f, 0, 2.5f, 1}, {-250.0f, 2, -2.5f, 4}, {1.0f, 5, 1.0f, 5},         {9.99f, 0, 9.99f, 0},
        {0.0f, 7, 0.0f, 0},  {0.01f, 0, 1.0f, -2},   {12345.0f, -3, 1.2345f, 1},
    };
    for (const auto& c : cases) {
        ExpectValue(ScientificFloat(c.prefix, c.power), c.wantPrefix, c.wantPower,
                    std::to_string(c.prefix) + "e" + std::to_string(c.power));
    }
}

TEST(ScientificFloatConstruction, RejectsPrefixesThatStayBelowOne) {
    // 0.01 is accepted above because it normalises to exactly 1, but these values end up below 1
    // and are refused. The one-argument conversion differs: there 0.25 becomes 2.5e-1.
    for (float prefix : {0.5f, -0.5f, 0.05f}) {
        try {
            ScientificFloat value(prefix, 0);
            ADD_FAILURE() << "no error for " << prefix;
        } catch (const ScientificArgumentError& error) {
            EXPECT_STREQ(error.what(), "Prefix of a scientific expression should be higher than 1!");
        }
    }
    EXPECT_THROW(ScientificFloat(std::numeric_limits<float>::infinity(), 0), std::invalid_argument);
    EXPECT_THROW(ScientificFloat(std::nanf(""), 0), std::invalid_argument);
}

TEST(ScientificFloatConstruction, PowerSaturatesInsteadOfWrapping) {
    // 100 needs two powers more than an int32 can hold, so the result stays at the largest
    // magnitude and keeps its sign. At the other end, a power below the minimum turns the value
    // into zero.
    ExpectValue(ScientificFloat(100.0f, kMaxInt), 9.99999f, kMaxInt, "past the top");
    ExpectValue(ScientificFloat(-100.0f, kMaxInt), -9.99999f, kMaxInt, "past the top, negative");
    EXPECT_EQ(ScientificFloat(0.01f, kMinInt), ScientificFloat::Zero());
}

TEST(ScientificFloatConstruction, SpecialValuesAreFreshObjects) {
    ExpectValue(ScientificFloat::Zero(), 0.0f, 0, "zero", 0.0f);
    ExpectValue(ScientificFloat::MaxValue(), 9.99999f, kMaxInt, "max", 0.0f);
    ExpectValue(ScientificFloat::MinValue(), 9.99999f, kMinInt, "min", 0.0f);
    ScientificFloat max = ScientificFloat::MaxValue();
    // Changing one returned object must not alter what the next call returns.
    max.SetPower(3);
    EXPECT_EQ(ScientificFloat::MaxValue().Power(), kMaxInt);
    // The smallest positive magnitude lies below zero in the power-first ordering.
    EXPECT_LT(ScientificFloat::MinValue(), ScientificFloat::Zero());
}

// When the powers differ by more than 30, the operand with the greater power is returned as it is.
// At a gap of exactly 30 the sum is computed, although a float prefix is too coarse to show the
// difference.
TEST(ScientificFloatArithmetic, Addition) {
    const ScientificFloat big(1.0f, 40);
    const ScientificFloat small(1.0f, 5);
    ExpectValue(big + small, 1.0f, 40, "far apart keeps the greater", 0.0f);
    ExpectValue(small + big, 1.0f, 40, "far apart, other order", 0.0f);
    // The smaller operand is brought to the greater power first: 2.5e2 becomes 0.25e3, and 1.5 +
    // 0.25 is 1.75.
    ExpectValue(ScientificFloat(1.5f, 3) + ScientificFloat(2.5f, 2), 1.75f, 3, "1500 + 250");
    ExpectValue(ScientificFloat(5.0f, 0) + ScientificFloat(5.0f, 0), 1.0f, 1, "carry into the power");
    ExpectValue(ScientificFloat(1.0f, 30) + ScientificFloat(1.0f, 0), 1.0f, 30, "gap of exactly 30 is added");
    // Full cancellation must give zero with power 0.
    EXPECT_EQ(ScientificFloat(1.0f, 0) + ScientificFloat(-1.0f, 0), ScientificFloat::Zero());
    // 1.5 - 1.4 leaves about 0.1, which has to be normalised up to 1e-1.
    ExpectValue(ScientificFloat(1.5f, 0) + ScientificFloat(-1.4f, 0), 1.0f, -1, "cancellation", 1e-5f);
    ExpectValue(ScientificFloat(-2.0f, 3) + ScientificFloat(-3.0f, 3), -5.0f, 3, "negatives");
    ExpectValue(ScientificFloat::MaxValue() + ScientificFloat::MaxValue(), 9.99999f, kMaxInt, "saturates",
                0.0f);
}

TEST(ScientificFloatArithmetic, Subtraction) {
    const ScientificFloat big(1.0f, 40);
    const ScientificFloat small(1.0f, 5);
    ExpectValue(big - small, 1.0f, 40, "far apart keeps the first", 0.0f);
    // The powers are 35 apart, so the first operand drops out, and the second must change its
    // sign.
    ExpectValue(small - big, -1.0f, 40, "far apart gives the negated second", 0.0f);
    ExpectValue(ScientificFloat(3.0f, 2) - ScientificFloat(1.0f, 2), 2.0f, 2, "300 - 100");
    // 10 is 0.01e3, so the prefix drops to 0.99 and is normalised to 9.9 with power 2.
    ExpectValue(ScientificFloat(1.0f, 3) - ScientificFloat(1.0f, 1), 9.9f, 2, "1000 - 10");
    const ScientificFloat none = ScientificFloat(4.0f, 1) - ScientificFloat(4.0f, 1);
    EXPECT_EQ(none, ScientificFloat::Zero());
    EXPECT_EQ(none.ToString(), "0E+0");
}

TEST(ScientificFloatArithmetic, ZeroLeavesTheOtherOperandUnchanged) {
    // Zero's power is 0, so values far below 1 lie more than 30 powers away from it.
    const ScientificFloat zero = ScientificFloat::Zero();
    // Comparing powers alone would pick zero over 5e-40, since 0 is greater than -40, and the
    // value would be lost. The list covers gaps on both sides of 30, and the zero tolerance
    // requires x back unchanged apart from the sign in 0 - x.
    for (const ScientificFloat& x : {ScientificFloat(5.0f, -40), ScientificFloat(-2.5f, -31),
                                     ScientificFloat(5.0f, 40), ScientificFloat(-3.0f, -5)}) {
        const std::string what = x.ToString();
        ExpectValue(x + zero, x.Prefix(), x.Power(), what + " + 0", 0.0f);
        ExpectValue(zero + x, x.Prefix(), x.Power(), "0 + " + what, 0.0f);
        ExpectValue(x - zero, x.Prefix(), x.Power(), what + " - 0", 0.0f);
        ExpectValue(zero - x, -x.Prefix(), x.Power(), "0 - " + what, 0.0f);
    }
    // A quotient below 1 keeps no whole part, so the remainder is the dividend itself.
    ExpectValue(ScientificFloat(5.0f, -40) % ScientificFloat(1.0f, 0), 5.0f, -40, "tiny % 1", 0.0f);
}

TEST(ScientificFloatArithmetic, MultiplicationAndDivision) {
    // The prefixes multiply to 10 and the powers add to 7, so the extra ten carries into the
    // power: 1e8.
    ExpectValue(ScientificFloat(2.0f, 3) * ScientificFloat(5.0f, 4), 1.0f, 8, "2e3 * 5e4");
    ExpectValue(ScientificFloat(3.0f, 1) * ScientificFloat(4.0f, 1), 1.2f, 3, "30 * 40");
    ExpectValue(ScientificFloat(-3.0f, 1) * ScientificFloat(4.0f, -5), -1.2f, -3, "sign and negative power");
    EXPECT_EQ(ScientificFloat::Zero() * ScientificFloat(4.0f, 9), ScientificFloat::Zero());
    ExpectValue(ScientificFloat::MaxValue() * ScientificFloat(2.0f, 0), 9.99999f, kMaxInt, "saturates", 0.0f);
    // The sum of the two powers lies far below the int32 minimum, so the product becomes zero and
    // the power does not wrap around.
    EXPECT_EQ(ScientificFloat::MinValue() * ScientificFloat::MinValue(), ScientificFloat::Zero());

    // 1 / 5 is 0.2 and 8 - 4 is 4, so 0.2e4 is normalised to 2e3.
    ExpectValue(ScientificFloat(1.0f, 8) / ScientificFloat(5.0f, 4), 2.0f, 3, "1e8 / 5e4");
    ExpectValue(ScientificFloat(1.0f, 0) / ScientificFloat(3.0f, 0), 3.333333f, -1, "1 / 3");
    ExpectValue(ScientificFloat(9.0f, 2) / ScientificFloat(-3.0f, 0), -3.0f, 2, "sign");
    // Subtracting the smallest int32 from 0 gives 2147483648, one more than the largest, so the
    // power must be clamped.
    ExpectValue(ScientificFloat(1.0f, 0) / ScientificFloat(1.0f, kMinInt), 9.99999f, kMaxInt, "saturates",
                0.0f);
    // Zero divided by zero gives zero and does not throw, while a nonzero dividend over zero
    // throws below.
    EXPECT_EQ(ScientificFloat::Zero() / ScientificFloat::Zero(), ScientificFloat::Zero());
    try {
        // The result is not needed, so the cast to void discards it. The division is there for its
        // exception.
        static_cast<void>(ScientificFloat(1.0f, 0) / ScientificFloat::Zero());
        ADD_FAILURE() << "no error on division by zero";
    } catch (const ScientificDivideByZeroError& error) {
        EXPECT_STREQ(error.what(), "Attempted to divide by zero.");
    }
}

TEST(ScientificFloatArithmetic, Remainder) {
    struct Case {
        float a;
        float b;
        float want;
    };
    // The quotient is cut towards zero, so the remainder takes the sign of the dividend: -7 / 2
    // gives -3, leaving -1. 12345 / 100 gives 123, leaving 45.
    const Case cases[] = {{7, 2, 1},   {100, 7, 2},      {5, 7, 5}, {1, 3, 1},
                          {-7, 2, -1}, {12345, 100, 45}, {9, 3, 0}};
    for (const auto& c : cases) {
        const double got = static_cast<double>(ScientificFloat(c.a) % ScientificFloat(c.b));
        // The tolerance grows with the dividend, because a float prefix loses absolute precision
        // as the number gets larger.
        EXPECT_NEAR(got, c.want, 1e-3 * std::max(1.0, std::fabs(static_cast<double>(c.a))))
            << c.a << " % " << c.b;
    }
    EXPECT_THROW(static_cast<void>(ScientificFloat(1.0f) % ScientificFloat::Zero()),
                 ScientificDivideByZeroError);
}

TEST(ScientificFloatOrdering, ComparesPowerThenPrefix) {
    // The values are 2000, 500 and 3000. b has the larger prefix but the smaller power, so a
    // against b tests the power, and a against c, with equal powers, tests the prefix.
    const ScientificFloat a(2.0f, 3);
    const ScientificFloat b(5.0f, 2);
    const ScientificFloat c(3.0f, 3);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(c > a);
    EXPECT_FALSE(a > a);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= b);
    EXPECT_FALSE(a <= b);
    EXPECT_TRUE(a == ScientificFloat(2.0f, 3));
    EXPECT_TRUE(a != c);
    // Power before sign: a large negative number ranks above a small positive one.
    EXPECT_TRUE(ScientificFloat(-1.0f, 5) > ScientificFloat(1.0f, 2));

    ScientificFloat zeroWithPower;
    // A setter can leave a zero prefix with a nonzero power. Such a value must still compare as
    // zero, though its power is greater.
    zeroWithPower.SetPower(9);
    EXPECT_TRUE(zeroWithPower == ScientificFloat::Zero());
    EXPECT_TRUE(zeroWithPower >= ScientificFloat::Zero());

    // Both argument orders are tried, so a version that returned a fixed side would fail.
    EXPECT_EQ(ScientificFloat::Max(a, b), a);
    EXPECT_EQ(ScientificFloat::Max(b, a), a);
    EXPECT_EQ(ScientificFloat::Min(a, b), b);
    EXPECT_EQ(ScientificFloat::Min(b, a), b);
}

TEST(ScientificFloatText, ToStringShowsPrefixAndSignedPower) {
    // The sign of the power is written even when it is plus or the power is 0, and the prefix has
    // no trailing zeros.
    EXPECT_EQ(ScientificFloat(1.5f, 3).ToString(), "1.5E+3");
    EXPECT_EQ(ScientificFloat(2.0f, -7).ToString(), "2E-7");
    EXPECT_EQ(ScientificFloat(-9.99999f, 0).ToString(), "-9.99999E+0");
    EXPECT_EQ(ScientificFloat::Zero().ToString(), "0E+0");
}

TEST(ScientificFloatConversion, FromOrdinaryNumbers) {
    ExpectValue(ScientificFloat(1500), 1.5f, 3, "int");
    ExpectValue(ScientificFloat(-42), -4.2f, 1, "negative int");
    // The number has 20 digits, so its power is 19, and the prefix is close to the limit of float
    // precision.
    ExpectValue(ScientificFloat(std::uint64_t{12345678901234567890u}), 1.234568f, 19, "uint64");
    ExpectValue(ScientificFloat(0.25f), 2.5f, -1, "float");
    ExpectValue(ScientificFloat(1e300), 1.0f, 300, "double");
    ExpectValue(ScientificFloat(-2.5), -2.5f, 0, "negative double");
    // Rounding to seven digits turns 9.9999999 into 10, which must carry into the power and not
    // leave a prefix of 10.
    ExpectValue(ScientificFloat(9.9999999), 1.0f, 1, "rounded to seven digits");
    EXPECT_EQ(ScientificFloat(0), ScientificFloat::Zero());
    // The smallest positive double and the smallest positive float both convert to zero.
    EXPECT_EQ(ScientificFloat(5e-324), ScientificFloat::Zero());
    EXPECT_EQ(ScientificFloat(1e-45f), ScientificFloat::Zero());
    // A float cannot hold 1e-44 exactly. The nearest value is seven times the smallest denormal,
    // about 9.809089e-45, and that stored value is what gets converted.
    ExpectValue(ScientificFloat(1e-44f), 9.809089f, -45, "denormal float");
    EXPECT_THROW(ScientificFloat(std::numeric_limits<double>::infinity()), ScientificArgumentError);
    EXPECT_THROW(ScientificFloat(std::nan("")), ScientificArgumentError);
    // Implicit conversion lets plain numbers take part in the arithmetic.
    ExpectValue(ScientificFloat(2.0f, 3) * 3, 6.0f, 3, "times int");
}

TEST(ScientificFloatConversion, ToOrdinaryNumbers) {
    EXPECT_DOUBLE_EQ(static_cast<double>(ScientificFloat(1.5f, 3)), 1500.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(ScientificFloat(2.0f, -2)), 0.02);
    // Conversion to an unsigned integer clamps at both ends: -100 gives 0, and 1e30, beyond the
    // range of 64 bits, gives the maximum.
    EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(1.5f, 3)), 1500u);
    EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(-1.0f, 2)), 0u);
    EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(1.0f, 30)),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(ScientificFloatEvents, SettersRaisePropertyChangedOnRealChanges) {
    ScientificFloat value(1.5f, 3);
    int raised = 0;
    value.PropertyChanged.Add([&] { ++raised; });
    // Setting the value already held raises nothing, so the count stays 0 until a setter makes a
    // real change.
    value.SetPrefix(1.5f);
    value.SetPower(3);
    EXPECT_EQ(raised, 0);
    value.SetPrefix(2.5f);
    value.SetPower(4);
    EXPECT_EQ(raised, 2);
    ExpectValue(value, 2.5f, 4, "set", 0.0f);

    // Copies carry the value, not the subscribers; assignment is not a setter.
    ScientificFloat copy = value;
    // The copy's power really changes from 4 to 9, yet the counter stays at 2, so the subscriber
    // did not travel with the copy.
    copy.SetPower(9);
    value = ScientificFloat(7.0f, 1);
    EXPECT_EQ(raised, 2);
    ExpectValue(value, 7.0f, 1, "assigned", 0.0f);
}

}  // namespace
