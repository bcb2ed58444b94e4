/*
 * Holds the engine's own float-to-text and text-to-float functions against the standard library's.
 * One test writes values both ways and compares the text; the other parses the same inputs both
 * ways and compares error code, characters consumed and, on success, the value.
 */
#include "engine/core/FloatChars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fc = engine::floatchars;

template <typename T>
std::string Shortest(T value) {
    // ToChars writes no terminating zero, so the string is built from the range up to result.ptr.
    char buffer[64];
    const auto result = fc::ToChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string StandardShortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The fallback writes what the standard library writes, for the values a game shows and stores.
TEST(FloatChars, TheFallbackWritesTheShortestTextLikeTheStandardLibrary) {
    // Negative zero is listed beside zero because the two compare equal as numbers but must differ
    // as text, by the sign.
    for (float value : {0.0f, -0.0f, 1.0f, 100.0f, 0.1f, 1.5f, -2.25f, 3.14159274f, 1e10f, 1.5e-7f, 123456.7f,
                        16777216.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Shortest(value), StandardShortest(value));
    }
    for (double value : {0.3, 1e100, 2.5e-300, 123456789.125, -7.0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Shortest(value), StandardShortest(value));
    }
    EXPECT_EQ(Shortest(std::numeric_limits<float>::infinity()), "inf");
    char buffer[64];
    const auto scientific =
        fc::ToChars(buffer, buffer + sizeof buffer, 1234.5f, std::chars_format::scientific, 6);
    // 1234.5 is 1.2345 times ten cubed; a precision of 6 pads the fraction to 234500.
    EXPECT_EQ(std::string(buffer, scientific.ptr), "1.234500e+03");
    char tiny[3];
    // "1234.5" takes six characters and three are offered, so the call must report the overflow.
    EXPECT_EQ(fc::ToChars(tiny, tiny + sizeof tiny, 1234.5f).ec, std::errc::value_too_large);
}

TEST(FloatChars, TheFallbackReadsLikeTheStandardLibrary) {
    const struct {
        const char* text;
        std::chars_format format;
    } cases[] = {
        {"1.5", std::chars_format::general},  {"-0.25x", std::chars_format::general},
        {"1e3", std::chars_format::general},  {"1e3", std::chars_format::fixed},
        {"2.5e", std::chars_format::general}, {".5", std::chars_format::general},
        {"5.", std::chars_format::general},   {"+1", std::chars_format::general},
        {" 1", std::chars_format::general},   {"", std::chars_format::general},
        {"-", std::chars_format::general},    {".", std::chars_format::general},
        {"inf", std::chars_format::general},  {"1e99", std::chars_format::general},
        {"0x10", std::chars_format::general}, {"3.40282347e+38", std::chars_format::general},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // The values are compared on success alone. Otherwise error and end position must agree:
        // "2.5e" stops after three characters because the exponent has no digits, and "1e3" in
        // fixed format stops after the 1.
        float mine = -1.0f, standard = -1.0f;
        const auto a = fc::FromChars(text.data(), text.data() + text.size(), mine, c.format);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), standard, c.format);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data());
        if (b.ec == std::errc()) {
            EXPECT_EQ(mine, standard);
        }
    }
}

}  // namespace
