/*
 * Gives UTC time from a replaceable function kept in one static for the whole program, falling
 * back to the system clock while that function is empty.
 */
#include "engine/core/WallClock.h"

#include <utility>

namespace engine {

namespace {
std::function<WallClock::TimePoint()>& Source() {
    static std::function<WallClock::TimePoint()> source;
    return source;
}
}  // namespace

WallClock::TimePoint WallClock::UtcNow() {
    const auto& source = Source();
    return source ? source() : std::chrono::system_clock::now();
}

void WallClock::SetSource(std::function<TimePoint()> source) {
    Source() = std::move(source);
}

bool WallClock::HasOverride() {
    return static_cast<bool>(Source());
}

}  // namespace engine
