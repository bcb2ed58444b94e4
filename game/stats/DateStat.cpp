/*
 * Decodes stored dates, prints them and writes them within bounds. A date is held both as ticks
 * and as a DateTime, and SetValue updates the two together.
 */
#include "game/stats/DateStat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Orvane::Plugins::OrvStats::Models {

bool DateStat::FromBinary(std::int64_t binary, std::int64_t& ticks) {
    constexpr std::uint64_t TicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
    constexpr std::uint64_t LocalFlag = 0x8000'0000'0000'0000ull;
    constexpr std::int64_t TicksCeiling = 0x4000'0000'0000'0000ll;
    const auto bits = static_cast<std::uint64_t>(binary);
    std::int64_t candidate = static_cast<std::int64_t>(bits & TicksMask);
    if ((bits & LocalFlag) != 0 && candidate > MaxTicks)
        candidate -= TicksCeiling;  // a local date near year 1 wrapped below zero
    // On refusal the caller's `ticks` is left untouched.
    if (!IsValidTicks(candidate))
        return false;
    ticks = candidate;
    return true;
}

std::string DateStat::ValueText() const {
    using namespace std::chrono;
    // Floor, not truncation, keeps dates before 1970 on the right day: 1969-12-31 18:00 is day -1
    // plus 18 hours, not day 0 minus 6.
    const auto day = floor<days>(_current);
    const year_month_day date{day};
    const hh_mm_ss<TavloUtils::Ticks> time{floor<seconds>(_current - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

bool DateStat::SetValue(const void* value, std::type_index type) {
    ValidateType(type);
    const auto date = *static_cast<const TavloUtils::DateTime*>(value);
    const std::int64_t ticks = std::clamp(ToTicks(date), Min, Max);
    // Compared after clamping, so a date beyond Max written while already at Max counts as no
    // change.
    if (ticks == Current)
        return false;
    Current = ticks;
    // Get reads this copy, so it must follow Current before SetIsDirty notifies listeners.
    _current = ToDateTime(Current);
    SetIsDirty(true);
    return true;
}

}  // namespace Orvane::Plugins::OrvStats::Models
