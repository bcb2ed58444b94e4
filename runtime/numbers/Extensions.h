#pragma once
// Conversions, parsing, rounding and the short display form ("15k", "2.5m", "1aa") of big numbers.
// Number text uses the invariant culture: "," between thousands and "." before decimals, whatever
// the process locale.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "runtime/numbers/ScientificFloat.h"
#include "runtime/numbers/ScientificFloatFormatter.h"

namespace TavloUtils {

class Extensions {
public:
    static ScientificFloat Scientify(float value) { return ScientificFloat(value); }
    static ScientificFloat Scientify(double value) { return ScientificFloat(value); }

    // A string of decimal digits: its first (up to) six digits give the prefix and its length the
    // power ("1234567" is 1.23456E+6). Anything that is not a digit string gives zero. Leading
    // zeros are skipped, so "0042" reads as 42.
    static ScientificFloat ParseScientificFloat(std::string_view s);

    // The text form "1.5E+3" (case-insensitive, "." before decimals). Text that is not of this
    // form is logged as an error and gives zero.
    static ScientificFloat ParseScientificFloatString(std::string_view s);

    // value times a uniformly random factor in [1 - min, max + 1].
    static ScientificFloat Random(const ScientificFloat& value, float min, float max);
    // Reseeds the generator behind Random, so a run (or a test) can be repeated exactly.
    static void SeedRandom(std::uint32_t seed);

    // Rounds (or floors) the prefix in place to min(digits, |power|) decimals; returns value itself.
    static ScientificFloat& Round(ScientificFloat& value, int digits = 3);
    static ScientificFloat& FloorToInt(ScientificFloat& value, int digits = 3);

    static double ToDouble(const ScientificFloat& value);

    // Below 1000 the whole number with group separators ("500"); from 1000 on the leading group
    // with up to decimalPlaces decimals and its suffix ("15k", "1.25m", "1aa").
    static std::string Beautify(const ScientificFloat& data, int decimalPlaces = 2);

    // Beautify with a fixed number of decimal places, as a formatter callback.
    static ScientificFloatFormatter BeautifyFormatter(int decimalPlaces = 2) {
        return [decimalPlaces](const ScientificFloat& value) { return Beautify(value, decimalPlaces); };
    }

private:
    // The suffix of the power's group of three: "", "k", "m", "b", "t", then "aa", "ab" ... "zz",
    // then three letters "aaa" ... and so on, so every power has a suffix.
    static std::string PresentationPostFix(std::int64_t power);
    static std::mt19937& Generator();
};

}  // namespace TavloUtils
