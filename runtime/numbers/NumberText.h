#pragma once
// Number helpers shared by the big-number classes: exact float powers of ten, and number text in
// the invariant culture ("," between thousands, "." before decimals), independent of the locale.

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace TavloUtils::NumberText {

// 10^k as the nearest 32-bit float; 0 below the smallest denormal, infinity above the largest float.
inline float Pow10f(std::int64_t k) {
    static constexpr std::array<float, 84> kTable = {
        1e-45f, 1e-44f, 1e-43f, 1e-42f, 1e-41f, 1e-40f, 1e-39f, 1e-38f, 1e-37f, 1e-36f, 1e-35f, 1e-34f,
        1e-33f, 1e-32f, 1e-31f, 1e-30f, 1e-29f, 1e-28f, 1e-27f, 1e-26f, 1e-25f, 1e-24f, 1e-23f, 1e-22f,
        1e-21f, 1e-20f, 1e-19f, 1e-18f, 1e-17f, 1e-16f, 1e-15f, 1e-14f, 1e-13f, 1e-12f, 1e-11f, 1e-10f,
        1e-9f,  1e-8f,  1e-7f,  1e-6f,  1e-5f,  1e-4f,  1e-3f,  1e-2f,  1e-1f,  1e0f,   1e1f,   1e2f,
        1e3f,   1e4f,   1e5f,   1e6f,   1e7f,   1e8f,   1e9f,   1e10f,  1e11f,  1e12f,  1e13f,  1e14f,
        1e15f,  1e16f,  1e17f,  1e18f,  1e19f,  1e20f,  1e21f,  1e22f,  1e23f,  1e24f,  1e25f,  1e26f,
        1e27f,  1e28f,  1e29f,  1e30f,  1e31f,  1e32f,  1e33f,  1e34f,  1e35f,  1e36f,  1e37f,  1e38f};
    if (k < -45)
        return 0.0f;
    if (k > 38)
        return std::numeric_limits<float>::infinity();
    return kTable[static_cast<std::size_t>(k + 45)];
}

// The value rounded half away from zero to a whole number, with "," between groups of three
// digits ("1,234"). Rounding works on the value's 15 significant digits.
std::string Grouped(double value);

// The value rounded half away from zero to at most maxDecimals decimals, trailing zeros of the
// decimals dropped, no group separators ("15", "1.25").
std::string UpToDecimals(double value, int maxDecimals);

// The shortest text that reads back as the same float ("1.5", "9.99999", "1e+20").
std::string ShortestFloat(float value);

}  // namespace TavloUtils::NumberText
