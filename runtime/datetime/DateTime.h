#pragma once
// A UTC calendar date-time from 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999, counted in
// 100-nanosecond ticks on the system clock's epoch, so it converts directly to and from
// std::chrono::system_clock time points (engine::WallClock) while still reaching year 1.

#include <chrono>
#include <cstdint>
#include <ratio>

namespace TavloUtils {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

inline constexpr DateTime DateTimeMinValue{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};
inline constexpr DateTime DateTimeMaxValue{std::chrono::sys_days{std::chrono::year{9999} / 12 / 31} +
                                           std::chrono::days{1} - Ticks{1}};
inline constexpr DateTime UnixEpoch{std::chrono::sys_days{std::chrono::year{1970} / 1 / 1}};

}  // namespace TavloUtils
