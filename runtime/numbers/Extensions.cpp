/*
 * Reads, randomly scales, rounds and displays ScientificFloat values. Both parsers return zero
 * when their checks fail and otherwise build the result through the constructor, which normalises
 * the prefix. Round and FloorToInt write through SetPrefix, so PropertyChanged listeners hear of a
 * changed prefix. Beautify joins a lead number from NumberText to a suffix from
 * PresentationPostFix, while Random and SeedRandom share one generator.
 */
#include "runtime/numbers/Extensions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/FloatChars.h"
#include "engine/log/Log.h"
#include "runtime/numbers/NumberText.h"

namespace TavloUtils {
namespace {

using NumberText::Pow10f;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The sign is taken off by hand because the character parser does not accept a leading plus. The
// digit-or-point test then rejects "inf", "nan" and a second sign, and the whole text must be
// consumed, so "1.5x" fails.
bool ReadFloat(std::string_view s, float& value) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
        return false;
    auto res = engine::FromChars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value))
        return false;
    if (negative)
        value = -value;
    return true;
}

bool ReadInt(std::string_view s, std::int32_t& value) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ScientificFloat Extensions::ParseScientificFloat(std::string_view s) {
    // Leading zeros would put the first digit below 1 and make the prefix unusable.
    const auto firstNonZero = s.find_first_not_of('0');
    // Text made only of zeros shrinks to a single "0", which the length test below recognises as
    // zero.
    if (!s.empty() && firstNonZero == std::string_view::npos)
        s = s.substr(s.size() - 1);
    else if (firstNonZero != std::string_view::npos)
        s = s.substr(firstNonZero);

    const std::string_view head = s.substr(0, 6);
    if (!AllDigits(head))
        return ScientificFloat::Zero();
    float f = 0.0f;
    engine::FromChars(head.data(), head.data() + head.size(), f);
    if (f == 0.0f && s.size() == 1)
        return ScientificFloat::Zero();
    const auto length = static_cast<std::int64_t>(s.size());
    // The head is divided down to one digit before the point. "1234567" has head 123456 and shift
    // 5, giving 1.23456 with power 6; "42" has shift 1, giving 4.2 with power 1.
    const std::int64_t shift = std::min<std::int64_t>(5, std::max<std::int64_t>(length - 1, 0));
    const auto power = static_cast<std::int32_t>(
        std::min<std::int64_t>(length - 1, std::numeric_limits<std::int32_t>::max()));
    return ScientificFloat(f / Pow10f(shift), power);
}

ScientificFloat Extensions::ParseScientificFloatString(std::string_view s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto e = lower.find('e');
    float prefix = 0.0f;
    std::int32_t power = 0;
    const std::string_view text(lower);
    // The npos test must come first: without it e + 1 would wrap to 0 and "15" would be read as
    // both prefix and power. A second 'e' is refused as well.
    if (e == std::string::npos || text.find('e', e + 1) != std::string::npos ||
        !ReadFloat(text.substr(0, e), prefix) || !ReadInt(text.substr(e + 1), power)) {
        engine::Log::Error("ScientificFloat: cannot read \"" + std::string(s) +
                           "\" as a scientific number (expected a form such as 1.5E+3)");
        return ScientificFloat::Zero();
    }
    if (prefix == 0.0f && power == 0)
        return ScientificFloat::Zero();
    // The constructor normalises, so "15E+2" becomes 1.5E+3.
    return ScientificFloat(prefix, power);
}

std::mt19937& Extensions::Generator() {
    // Seeded once from the random device on first use; SeedRandom later replaces that state.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Extensions::SeedRandom(std::uint32_t seed) {
    Generator().seed(seed);
}

ScientificFloat Extensions::Random(const ScientificFloat& value, float min, float max) {
    float low = 1.0f - min;
    float high = max + 1.0f;
    // The bounds cross when min + max is negative: min -0.5 and max 0 give 1.5 and 1. The
    // distribution needs them in ascending order.
    if (high < low)
        std::swap(low, high);
    float factor = low;
    if (high > low) {
        // Inclusive upper end: draw over [low, next float above high) and hold at high.
        std::uniform_real_distribution<float> dist(
            low, std::nextafter(high, std::numeric_limits<float>::infinity()));
        factor = std::min(dist(Generator()), high);
    }
    return value * ScientificFloat(factor);
}

ScientificFloat& Extensions::Round(ScientificFloat& value, int digits) {
    // Capping the decimals at |power| drops digits finer than a whole number for positive powers:
    // 1.23456E+2 keeps two decimals and becomes 1.23E+2, which is 123. The power is widened first
    // because the absolute value of the lowest 32-bit integer does not fit in 32 bits.
    const std::int64_t k = std::min<std::int64_t>(digits, std::abs(static_cast<std::int64_t>(value.Power())));
    const float scale = Pow10f(k);
    value.SetPrefix(std::nearbyint(value.Prefix() * scale) / scale);
    return value;
}

ScientificFloat& Extensions::FloorToInt(ScientificFloat& value, int digits) {
    const std::int64_t k = std::min<std::int64_t>(digits, std::abs(static_cast<std::int64_t>(value.Power())));
    const float scale = Pow10f(k);
    // Floor moves negative values away from zero: -1.25E+1 becomes -1.3E+1.
    value.SetPrefix(std::floor(value.Prefix() * scale) / scale);
    return value;
}

double Extensions::ToDouble(const ScientificFloat& value) {
    // Powers beyond the range of double give infinity.
    return std::pow(10.0, value.Power()) * static_cast<double>(value.Prefix());
}

std::string Extensions::Beautify(const ScientificFloat& data, int decimalPlaces) {
    // Negative powers also come here and show as whole numbers, so 2.5E-1 reads "0"; 9.999E+2
    // rounds up to "1,000".
    if (data.Power() < 3)
        return NumberText::Grouped(ToDouble(data));
    // The remainder of the power scales the prefix and the quotient picks the suffix: 1.5E+4 gives
    // 15 and group 1, hence "15k".
    const double lead = std::pow(10.0, data.Power() % 3) * static_cast<double>(data.Prefix());
    // Three decimals first, ties to even, then the display rounding to decimalPlaces.
    const double rounded = std::nearbyint(lead * 1000.0) / 1000.0;
    return NumberText::UpToDecimals(rounded, decimalPlaces) + PresentationPostFix(data.Power());
}

std::string Extensions::PresentationPostFix(std::int64_t power) {
    const std::int64_t n = power / 3;
    switch (n) {
        case 0:
            return "";
        case 1:
            return "k";
        case 2:
            return "m";
        case 3:
            return "b";
        case 4:
            return "t";
        default:
            break;
    }
    if (n < 0)
        return "";
    // Two letters cover 676 groups; after "zz" the suffixes grow to three letters, and so on.
    std::int64_t index = n - 5;
    std::size_t letters = 2;
    std::int64_t span = 26 * 26;
    // Each pass skips all suffixes of the current length, so index 676 becomes 0 with three
    // letters, "aaa".
    while (index >= span) {
        index -= span;
        span *= 26;
        ++letters;
    }
    std::string suffix(letters, 'a');
    // Base-26 digits are filled from the right: index 27 gives "bb".
    for (std::size_t i = letters; i > 0; --i) {
        suffix[i - 1] = static_cast<char>('a' + index % 26);
        index /= 26;
    }
    return suffix;
}

}  // namespace TavloUtils
