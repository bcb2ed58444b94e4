#include "runtime/numbers/ScientificFloat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/FloatChars.h"
#include "runtime/numbers/NumberText.h"

namespace TavloUtils {
namespace {

using NumberText::Pow10f;

constexpr std::int64_t kMaxPower = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinPower = std::numeric_limits<std::int32_t>::min();
// Operands whose powers lie further apart than this do not change each other under + and -.
constexpr std::int64_t kAdditivePowerGap = 30;

// A prefix at or beyond the float range is held at the edge of what the arithmetic accepts.
float Clamp(float prefix) {
    if (prefix >= std::numeric_limits<float>::max())
        return 9.99f;
    if (prefix <= -std::numeric_limits<float>::max())
        return -9.99f;
    return prefix;
}

// Whole decimal orders of magnitude, computed in double precision so that a float just below a
// power of ten is never taken for that power. A non-finite magnitude counts as order 0 and is
// clamped by the caller.
std::int64_t TruncLog10(float magnitude) {
    const double l = std::log10(static_cast<double>(magnitude));
    return std::isfinite(l) ? static_cast<std::int64_t>(std::trunc(l)) : 0;
}
std::int64_t FloorLog10(float magnitude) {
    const double l = std::log10(static_cast<double>(magnitude));
    return std::isfinite(l) ? static_cast<std::int64_t>(std::floor(l)) : 0;
}

std::int64_t PowerGap(std::int32_t a, std::int32_t b) {
    return std::abs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

}  // namespace

ScientificFloat::ScientificFloat(float prefix, std::int32_t power) {
    *this = Build(prefix, power);
}

ScientificFloat ScientificFloat::Build(float prefix, std::int64_t power) {
    if (prefix == 0.0f)
        return ScientificFloat();
    if (!std::isfinite(prefix)) {
        throw ScientificArgumentError("Prefix of a scientific expression should be a finite number!");
    }
    float a = std::fabs(prefix);
    if (a >= 10.0f || a < 1.0f) {
        const std::int64_t s = TruncLog10(a);
        power += s;
        a = a / Pow10f(s);
    }
    if (a < 1.0f)
        throw ScientificArgumentError("Prefix of a scientific expression should be higher than 1!");
    const float signedPrefix = std::copysign(a, prefix);
    // The 32-bit power saturates instead of wrapping round to the other end of the scale.
    if (power > kMaxPower)
        return ScientificFloat(Raw{}, std::copysign(9.99999f, prefix), MaxValue()._power);
    if (power < kMinPower)
        return ScientificFloat();
    return ScientificFloat(Raw{}, signedPrefix, static_cast<std::int32_t>(power));
}

ScientificFloat ScientificFloat::FromExponentText(const char* text, std::size_t length) {
    const std::string_view view(text, length);
    const auto e = view.find_first_of("eE");
    float mantissa = 0.0f;
    engine::FromChars(view.data(), view.data() + e, mantissa);
    auto exponentText = view.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::int32_t exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    return Build(mantissa, exponent);
}

namespace {
template <typename T>
std::to_chars_result ExponentText(char (&buf)[40], T value) {
    if (!std::isfinite(value)) {
        throw ScientificArgumentError(
            "A scientific expression cannot be made from an infinite or undefined number!");
    }
    return engine::ToChars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
}
}  // namespace

ScientificFloat::ScientificFloat(double value) {
    if (std::fabs(value) <= 5e-324)
        return;
    char buf[40];
    auto res = ExponentText(buf, value);
    *this = FromExponentText(buf, static_cast<std::size_t>(res.ptr - buf));
}

ScientificFloat::ScientificFloat(float value) {
    if (std::fabs(value) <= 1e-45f)
        return;
    char buf[40];
    auto res = ExponentText(buf, value);
    *this = FromExponentText(buf, static_cast<std::size_t>(res.ptr - buf));
}

ScientificFloat::ScientificFloat(std::int32_t value) : ScientificFloat(static_cast<double>(value)) {}

ScientificFloat::ScientificFloat(std::uint64_t value) : ScientificFloat(static_cast<double>(value)) {}

void ScientificFloat::SetPrefix(float prefix) {
    if (prefix == _prefix)
        return;
    _prefix = prefix;
    PropertyChanged.Raise();
}

void ScientificFloat::SetPower(std::int32_t power) {
    if (power == _power)
        return;
    _power = power;
    PropertyChanged.Raise();
}

ScientificFloat ScientificFloat::MaxValue() {
    return ScientificFloat(Raw{}, 9.99999f, std::numeric_limits<std::int32_t>::max());
}

ScientificFloat ScientificFloat::MinValue() {
    return ScientificFloat(Raw{}, 9.99999f, std::numeric_limits<std::int32_t>::min());
}

std::string ScientificFloat::ToString() const {
    return NumberText::ShortestFloat(_prefix) + (_power < 0 ? "E" : "E+") + std::to_string(_power);
}

ScientificFloat::operator double() const {
    return static_cast<double>(_prefix) * std::pow(10.0, _power);
}

ScientificFloat::operator std::uint64_t() const {
    const double value = static_cast<double>(*this);
    if (!(value > 0.0))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b) {
    if (PowerGap(a._power, b._power) > kAdditivePowerGap) {
        // Zero is written with power 0 although it lies below every other magnitude, so "the
        // greater" would let it swallow an operand below 1e-30. Adding zero changes nothing.
        if (a._prefix == 0.0f)
            return b;
        if (b._prefix == 0.0f)
            return a;
        return ScientificFloat::Max(a, b);
    }
    const std::int32_t m = std::min(a._power, b._power);
    const float s = Clamp(a._prefix * Pow10f(a._power - static_cast<std::int64_t>(m))) +
                    Clamp(b._prefix * Pow10f(b._power - static_cast<std::int64_t>(m)));
    if (s == 0.0f)
        return ScientificFloat::Zero();
    const std::int64_t e = FloorLog10(std::fabs(s));
    return ScientificFloat::Build(Clamp(s / Pow10f(e)), m + e);
}

ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b) {
    // Negating a zero prefix gives +0, so a zero result never reads as "-0".
    const ScientificFloat negated(ScientificFloat::Raw{}, -b._prefix + 0.0f, b._power);
    if (PowerGap(a._power, b._power) > kAdditivePowerGap) {
        // As for addition, a zero operand must not win the far-apart comparison.
        if (a._prefix == 0.0f || b._prefix == 0.0f)
            return a + negated;
        return a >= b ? a : negated;
    }
    return a + negated;
}

namespace {
// The product rule shared by multiplication and division, over wide powers.
ScientificFloat Product(float pa, std::int64_t powerA, float pb, std::int64_t powerB,
                        ScientificFloat (*build)(float, std::int64_t)) {
    const float p = pa * pb;
    const std::int64_t e = TruncLog10(std::fabs(p));
    return build(Clamp(p / Pow10f(e)), powerA + powerB + e);
}
}  // namespace

ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b) {
    if (a._prefix == 0.0f || b._prefix == 0.0f)
        return ScientificFloat::Zero();
    return Product(a._prefix, a._power, b._prefix, b._power, &ScientificFloat::Build);
}

ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b) {
    if (a._prefix == 0.0f)
        return ScientificFloat::Zero();
    if (b._prefix == 0.0f)
        throw ScientificDivideByZeroError();
    return Product(a._prefix, a._power, 10.0f / b._prefix, -static_cast<std::int64_t>(b._power) - 1,
                   &ScientificFloat::Build);
}

ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b) {
    ScientificFloat q = a / b;
    // Keep only the whole part of the quotient. From 10^7 on, a float prefix holds no fraction.
    if (q._power < 0) {
        q._prefix = 0.0f;
    } else if (q._power < 7) {
        const float scale = Pow10f(q._power);
        q._prefix = std::trunc(q._prefix * scale) / scale;
    }
    return a - b * q;
}

}  // namespace TavloUtils
