/*
 * Formats floating-point numbers without using the locale, by rounding decimal digits as
 * characters. Round prints the magnitude, splits it at the decimal point and carries through the
 * digits; Grouped and UpToDecimals then add the sign and either separators or a trimmed fraction.
 * Both divert non-finite values to NonFinite first, because Round expects digits and an exponent.
 */
#include "runtime/numbers/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/FloatChars.h"

namespace TavloUtils::NumberText {
namespace {

struct Decimal {
    bool negative = false;
    std::string whole;     // digits before the point, no leading zeros ("0" for none)
    std::string decimals;  // digits after the point, exactly as many as asked for
};

// Splits |value| at 15 significant digits into whole and decimal digits, then rounds half away
// from zero to the requested number of decimals.
Decimal Round(double value, int decimals) {
    Decimal out;
    // The sign is kept apart and only the magnitude is rounded, so halves move away from zero on
    // both sides.
    out.negative = std::signbit(value);
    char buf[40];
    // One digit before the point and 14 after make 15 significant digits. This hides binary error:
    // 1.005, stored slightly lower, prints as 1.00500000000000 and rounds to 1.01 at two decimals.
    auto res = engine::ToChars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    auto expText = text.substr(e + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    const int point = exponent + 1;  // digits before the decimal point
    std::string whole;
    std::string fraction;
    // For 0.05 the exponent is -2 and point is -1, so one zero goes before the digits and the
    // fraction starts "05".
    if (point <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        whole = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    }

    const auto keep = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    // The first dropped digit alone decides the rounding; resize then cuts the fraction or pads it
    // with zeros.
    bool carry = fraction.size() > keep && fraction[keep] >= '5';
    fraction.resize(keep, '0');
    for (std::size_t i = fraction.size(); carry && i > 0; --i) {
        if (fraction[i - 1] == '9') {
            fraction[i - 1] = '0';
        } else {
            ++fraction[i - 1];
            carry = false;
        }
    }
    for (std::size_t i = whole.size(); carry && i > 0; --i) {
        if (whole[i - 1] == '9') {
            whole[i - 1] = '0';
        } else {
            ++whole[i - 1];
            carry = false;
        }
    }
    // A carry left over here means every digit was 9: 9.996 at two decimals turns into "0" and
    // "00", and the inserted 1 makes it 10.00.
    if (carry)
        whole.insert(whole.begin(), '1');

    const auto firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
    // A value that rounds to zero is written without a sign.
    if (whole == "0" && fraction.find_first_not_of('0') == std::string::npos)
        out.negative = false;
    out.whole = std::move(whole);
    out.decimals = std::move(fraction);
    return out;
}

const char* NonFinite(double value) {
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string Grouped(double value) {
    if (!std::isfinite(value))
        return NonFinite(value);
    const Decimal d = Round(value, 0);
    std::string out = d.negative ? "-" : "";
    for (std::size_t i = 0; i < d.whole.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: in 1234 that is before
        // the 2.
        if (i > 0 && (d.whole.size() - i) % 3 == 0)
            out += ',';
        out += d.whole[i];
    }
    return out;
}

std::string UpToDecimals(double value, int maxDecimals) {
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = Round(value, maxDecimals);
    // An all-zero fraction shrinks to nothing, which also drops the point, so 15.00 becomes "15".
    const auto lastDigit = d.decimals.find_last_not_of('0');
    d.decimals.resize(lastDigit == std::string::npos ? 0 : lastDigit + 1);
    std::string out = d.negative ? "-" : "";
    out += d.whole;
    if (!d.decimals.empty())
        out += "." + d.decimals;
    return out;
}

std::string ShortestFloat(float value) {
    char buf[32];
    auto res = engine::ToChars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace TavloUtils::NumberText
