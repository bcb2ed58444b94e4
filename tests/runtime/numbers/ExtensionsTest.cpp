/*
 * Tests the helpers around ScientificFloat: parsing digit strings and exponent text, rounding in
 * place, conversion, short display text and random scaling. Most tests run tables of a prefix and
 * a power through one helper and compare both parts. The exponent parser reports bad text through
 * the engine log, so its tests use a fixture that captures log entries and silences the terminal.
 */
#include "runtime/numbers/Extensions.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/Log.h"

namespace {

using TavloUtils::Extensions;
using TavloUtils::ScientificFloat;

// The prefix is a float and gets a small tolerance, while the power must match exactly.
void ExpectValue(const ScientificFloat& value, float prefix, std::int32_t power, const std::string& what) {
    EXPECT_NEAR(value.Prefix(), prefix, 1e-5f) << what;
    EXPECT_EQ(value.Power(), power) << what;
}

// Both the sink and the terminal setting are global state, so TearDown undoes them in reverse
// order.
class CapturedLog : public ::testing::Test {
protected:
    void SetUp() override {
        _terminal = engine::Log::TerminalEnabled();
        engine::Log::SetTerminalEnabled(false);
        engine::Log::AddSink(_sink);
    }
    void TearDown() override {
        engine::Log::RemoveSink(_sink);
        engine::Log::SetTerminalEnabled(_terminal);
    }
    std::shared_ptr<engine::CaptureSink> _sink = std::make_shared<engine::CaptureSink>();
    bool _terminal = true;
};

TEST(ExtensionsParse, DigitStrings) {
    struct Case {
        const char* text;
        float prefix;
        std::int32_t power;
    };
    // The first six digits form the prefix and the length less one gives the power, after leading
    // zeros are dropped: "0042" is 4.2e1. Characters past the sixth count towards the length but
    // are not read as digits, so "123456abc" has power 8. A non-digit among the first six gives
    // zero.
    const Case cases[] = {
        {"1234567", 1.23456f, 6}, {"5", 5.0f, 0},    {"99999", 9.9999f, 4},
        {"10", 1.0f, 1},          {"0042", 4.2f, 1}, {"123456abc", 1.23456f, 8},
        {"0", 0.0f, 0},           {"000", 0.0f, 0},  {"", 0.0f, 0},
        {"12a", 0.0f, 0},         {"-12", 0.0f, 0},  {"1.5", 0.0f, 0},
    };
    for (const auto& c : cases)
        ExpectValue(Extensions::ParseScientificFloat(c.text), c.prefix, c.power, c.text);
}

TEST_F(CapturedLog, ParseScientificFloatStringReadsTheTextForm) {
    struct Case {
        const char* text;
        float prefix;
        std::int32_t power;
    };
    // The result is normalised, so "25e1" becomes 2.5e2, and a zero prefix discards its power.
    const Case cases[] = {
        {"1.5E+3", 1.5f, 3},       {"2e-7", 2.0f, -7}, {"25e1", 2.5f, 2},
        {"-4.25E+12", -4.25f, 12}, {"0e0", 0.0f, 0},   {"0E+5", 0.0f, 0},
    };
    for (const auto& c : cases)
        ExpectValue(Extensions::ParseScientificFloatString(c.text), c.prefix, c.power, c.text);
    // The text from ToString must read back as an equal value, for large, negative and zero
    // powers.
    for (const ScientificFloat& value :
         {ScientificFloat(1.25f, 40), ScientificFloat(-9.5f, -3), ScientificFloat(7.0f, 0)}) {
        EXPECT_EQ(Extensions::ParseScientificFloatString(value.ToString()), value) << value.ToString();
    }
    EXPECT_TRUE(_sink->Entries().empty());
}

TEST_F(CapturedLog, ParseScientificFloatStringLogsMalformedText) {
    for (const char* text : {"abc", "1.5", "1.5E", "E+3", "1e2e3", "1,5E+3", "infE+1"}) {
        _sink->Clear();
        EXPECT_EQ(Extensions::ParseScientificFloatString(text), ScientificFloat::Zero()) << text;
        // Each malformed text yields zero and exactly one matching error, so a caller sees zero
        // and the cause is in the log.
        EXPECT_EQ(_sink->Count(engine::LogType::Error, text), 1u) << text;
    }
}

TEST(ExtensionsRounding, RoundAndFloorChangeThePrefixInPlace) {
    struct Case {
        float prefix;
        std::int32_t power;
        int digits;
        float rounded;
        float floored;
    };
    // In these cases the prefix keeps as many decimals as the smaller of the digit argument and
    // the size of the power. 1.23456e5 with 3 digits gives 1.235 rounded and 1.234 floored, while
    // 1.23456e1 keeps one decimal. Ties go to the even digit: 1.5 and 2.5 both round to 2.
    const Case cases[] = {
        {1.23456f, 1, 3, 1.2f, 1.2f}, {1.23456f, 5, 3, 1.235f, 1.234f}, {1.5f, 0, 3, 2.0f, 1.0f},
        {2.5f, 0, 3, 2.0f, 2.0f},     {1.99f, -1, 3, 2.0f, 1.9f},       {1.23456f, 8, 1, 1.2f, 1.2f},
    };
    for (const auto& c : cases) {
        ScientificFloat value(c.prefix, c.power);
        ScientificFloat& same = Extensions::Round(value, c.digits);
        // The helper returns a reference to its argument, so the caller's value is changed and no
        // copy is made.
        EXPECT_EQ(&same, &value);
        ExpectValue(value, c.rounded, c.power, "round " + std::to_string(c.prefix));
        ScientificFloat other(c.prefix, c.power);
        EXPECT_EQ(&Extensions::FloorToInt(other, c.digits), &other);
        ExpectValue(other, c.floored, c.power, "floor " + std::to_string(c.prefix));
    }
    ScientificFloat value(1.23456f, 5);
    int raised = 0;
    value.PropertyChanged.Add([&] { ++raised; });
    Extensions::Round(value);
    // Rounding changes the prefix but not the power, so subscribers are told once.
    EXPECT_EQ(raised, 1);
}

TEST(ExtensionsConversion, ScientifyAndToDouble) {
    ExpectValue(Extensions::Scientify(2500.0f), 2.5f, 3, "float");
    ExpectValue(Extensions::Scientify(-0.004), -4.0f, -3, "double");
    EXPECT_DOUBLE_EQ(Extensions::ToDouble(ScientificFloat(1.5f, 3)), 1500.0);
}

TEST(ExtensionsBeautify, ShortDisplayForms) {
    struct Case {
        float prefix;
        std::int32_t power;
        int decimals;
        const char* text;
    };
    // Each three powers move to the next suffix: k, m, b, t, then aa from 1e15 on. For 1e93, (93 -
    // 15) / 3 is 26 steps past aa, which is ba. 1e2040 is 675 steps on, the last two-letter pair,
    // so 1e2043 needs three letters. Values without a suffix show no decimals, 999.99 rounds up to
    // "1,000" and does not become 1k, and a small negative value shows as "0" without a sign.
    const Case cases[] = {
        {1.5f, 4, 2, "15k"},    {5.0f, 2, 2, "500"},     {1.0f, 15, 2, "1aa"},
        {1.0f, 93, 2, "1ba"},   {1.234f, 3, 2, "1.23k"}, {9.87654f, 5, 2, "987.65k"},
        {1.5f, 3, 0, "2k"},     {1.2345f, 2, 2, "123"},  {9.9999f, 2, 2, "1,000"},
        {-1.5f, 4, 2, "-15k"},  {1.0f, 6, 2, "1m"},      {1.0f, 9, 2, "1b"},
        {1.0f, 12, 2, "1t"},    {1.0f, 18, 2, "1ab"},    {1.0f, 90, 2, "1az"},
        {1.0f, 2040, 2, "1zz"}, {1.0f, 2043, 2, "1aaa"}, {2.5f, 0, 2, "3"},
        {1.0f, -3, 2, "0"},     {-1.0f, -1, 2, "0"},     {1.23456f, 7, 4, "12.346m"},
        {0.0f, 0, 2, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extensions::Beautify(ScientificFloat(c.prefix, c.power), c.decimals), c.text)
            << c.prefix << "e" << c.power;
    }
    // The largest power must still give a letter suffix, here checked to end in at least four
    // lowercase letters.
    const std::string max = Extensions::Beautify(ScientificFloat::MaxValue());
    EXPECT_TRUE(max.size() > 4 &&
                std::all_of(max.end() - 4, max.end(), [](char ch) { return std::islower(ch); }))
        << max;
    // The formatter remembers the number of decimals. 1.25 becomes 1.3, so ties round up here,
    // unlike in Round.
    EXPECT_EQ(Extensions::BeautifyFormatter(1)(ScientificFloat(1.25f, 6)), "1.3m");
}

TEST(ExtensionsRandom, ScalesByAFactorInTheRange) {
    // The two arguments are the reach below and above 1: factors run from 0.5 to 1.25, so 2e10
    // gives 1e10 to 2.5e10. The bounds below have a little slack for float rounding.
    const ScientificFloat value(2.0f, 10);
    Extensions::SeedRandom(7);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 200; ++i) {
        const double got = static_cast<double>(Extensions::Random(value, 0.5f, 0.25f));
        EXPECT_GE(got, 1.0e10 * 0.99999);
        EXPECT_LE(got, 2.5e10 * 1.00001);
        sawLow = sawLow || got < 1.5e10;
        sawHigh = sawHigh || got > 2.1e10;
    }
    // Draws must come from both ends of the range, so a constant factor or a one-sided range would
    // fail.
    EXPECT_TRUE(sawLow && sawHigh);

    Extensions::SeedRandom(42);
    const ScientificFloat first = Extensions::Random(value, 0.5f, 0.5f);
    Extensions::SeedRandom(42);
    EXPECT_EQ(Extensions::Random(value, 0.5f, 0.5f), first);
    // With no reach on either side the factor is 1 and the value comes back unchanged.
    EXPECT_EQ(Extensions::Random(value, 0.0f, 0.0f), value);
}

}  // namespace
