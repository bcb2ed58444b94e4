#include "game/screens/KiloFormatter.h"

#include <string>

namespace Game::Scripts::UI {

namespace {

// The magnitude of a signed amount, exact even for the most negative value.
std::uint64_t Magnitude(std::int64_t n) {
    return n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1u : static_cast<std::uint64_t>(n);
}

// Digits grouped by three with '.' between groups (the number format's ',' group separator,
// replaced by '.' as every amount on screen shows it).
std::string Grouped(std::uint64_t magnitude) {
    const std::string digits = std::to_string(magnitude);
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    std::string out(digits, 0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) {
        out.push_back('.');
        out.append(digits, i, 3);
    }
    return out;
}

// 10,000 and above: one decimal, truncated (never rounded up), no trailing ".0".
std::string Suffixed(std::uint64_t m, bool withTrillions) {
    std::uint64_t divisor = 1000;
    const char* suffix = "K";
    if (withTrillions && m >= 1000000000000ull) {
        divisor = 1000000000000ull;
        suffix = "T";
    } else if (m >= 1000000000ull) {
        divisor = 1000000000ull;
        suffix = "B";
    } else if (m >= 1000000ull) {
        divisor = 1000000ull;
        suffix = "M";
    }
    const std::uint64_t tenths = m / (divisor / 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + suffix;
}

std::string Format(std::int64_t n, bool withTrillions) {
    if (n <= -10000)
        return "-" + Suffixed(Magnitude(n), withTrillions);
    if (n <= 9999)
        return (n < 0 ? "-" : "") + Grouped(Magnitude(n));
    return Suffixed(Magnitude(n), withTrillions);
}

}  // namespace

std::string KiloFormatter::KiloFormat(std::int32_t num) {
    return Format(num, false);
}

std::string KiloFormatter::KiloFormat(std::int64_t num) {
    return Format(num, true);
}

}  // namespace Game::Scripts::UI
