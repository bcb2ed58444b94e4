#pragma once
// A number far beyond the range of ordinary floating point: a decimal mantissa (the prefix, a 32-bit
// float with 1 <= |prefix| < 10, or exactly 0) times ten to a 32-bit exponent (the power).

#include <cstdint>
#include <string>

#include "engine/event/Event.h"
#include "runtime/numbers/ScientificErrors.h"

namespace TavloUtils {

class ScientificFloat {
public:
    // Raised when Prefix or Power is changed through its setter to a different value.
    engine::Event<> PropertyChanged;

    // Zero.
    ScientificFloat() = default;
    // prefix x 10^power, normalised so that 1 <= |prefix| < 10. A non-zero prefix that cannot be
    // brought to at least 1 fails with ScientificArgumentError; a power pushed beyond the 32-bit
    // range saturates at the largest magnitude (or becomes zero when it falls below the smallest).
    ScientificFloat(float prefix, std::int32_t power);

    // Conversions from ordinary numbers. The number is written in exponent notation with seven
    // significant digits and rebuilt from its mantissa and exponent; magnitudes at or below the
    // smallest denormal of the source type give zero, infinities and NaN fail with
    // ScientificArgumentError.
    ScientificFloat(std::int32_t value);   // NOLINT(google-explicit-constructor)
    ScientificFloat(std::uint64_t value);  // NOLINT(google-explicit-constructor)
    ScientificFloat(float value);          // NOLINT(google-explicit-constructor)
    ScientificFloat(double value);         // NOLINT(google-explicit-constructor)

    // Copies carry the value only; subscribers of PropertyChanged belong to the object they
    // subscribed to, and assignment does not raise it.
    ScientificFloat(const ScientificFloat& other) : _prefix(other._prefix), _power(other._power) {}
    ScientificFloat& operator=(const ScientificFloat& other) {
        _prefix = other._prefix;
        _power = other._power;
        return *this;
    }

    float Prefix() const { return _prefix; }
    void SetPrefix(float prefix);
    std::int32_t Power() const { return _power; }
    void SetPower(std::int32_t power);

    static ScientificFloat Zero() { return ScientificFloat(); }
    static ScientificFloat MaxValue();
    // The smallest positive magnitude (not the most negative number).
    static ScientificFloat MinValue();

    static ScientificFloat Max(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? a : b; }
    static ScientificFloat Min(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? b : a; }

    // "1.5E+3", "2E-7": the prefix in its shortest round-trip text, then the power.
    std::string ToString() const;

    explicit operator double() const;
    // Saturating: negative values give 0, values beyond the 64-bit range the largest value.
    explicit operator std::uint64_t() const;

    friend ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b);
    friend ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b);
    friend ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b);
    // Fails with ScientificDivideByZeroError when b is zero.
    friend ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b);
    friend ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b);

    // The ordering compares powers before prefixes (and so before signs): it orders magnitudes
    // correctly only for values of the same sign.
    friend bool operator>(const ScientificFloat& a, const ScientificFloat& b) {
        return a._power > b._power || (a._power == b._power && a._prefix > b._prefix);
    }
    friend bool operator<(const ScientificFloat& a, const ScientificFloat& b) {
        return a._power < b._power || (a._power == b._power && a._prefix < b._prefix);
    }
    // Every zero equals every other zero, whatever its power.
    friend bool operator==(const ScientificFloat& a, const ScientificFloat& b) {
        if (a._prefix == 0 && b._prefix == 0)
            return true;
        return a._prefix == b._prefix && a._power == b._power;
    }
    friend bool operator>=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a > b; }
    friend bool operator<=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a < b; }

private:
    struct Raw {};
    ScientificFloat(Raw, float prefix, std::int32_t power) : _prefix(prefix), _power(power) {}

    // The normalising construction over a wide power, shared by the constructor and the arithmetic.
    static ScientificFloat Build(float prefix, std::int64_t power);
    static ScientificFloat FromExponentText(const char* text, std::size_t length);

    float _prefix = 0.0f;
    std::int32_t _power = 0;
};

}  // namespace TavloUtils
