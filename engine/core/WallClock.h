#pragma once
// Calendar time in UTC, for deadlines and dates that must follow the wall clock (quit-on-double-back,
// time limits, stored dates). The running game reads the system clock; a world with a manual clock
// installs a source that moves with its simulated real time, so such code is tested without sleeping.

#include <chrono>
#include <functional>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();

    // Replaces the clock source; an empty function restores the system clock.
    static void SetSource(std::function<TimePoint()> source);
    static bool HasOverride();
};

}  // namespace engine
