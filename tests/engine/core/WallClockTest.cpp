/*
 * Checks that the wall clock reads a test world's simulated real time while that world exists,
 * even at time scale zero, and the system clock once it is gone.
 */
#include "engine/core/WallClock.h"

#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace std::chrono;

TEST(WallClock, FollowsTheTestWorldsRealTimeAndFallsBackToTheSystemClock) {
    {
        engine::testing::TestWorld world(0.1);
        const auto start = engine::WallClock::UtcNow();
        EXPECT_EQ(duration_cast<seconds>(start.time_since_epoch()).count(),
                  engine::testing::TestWorld::kEpochSeconds);
        engine::Time::SetTimeScale(0);  // a paused game still has a moving wall clock
        world.AdvanceRealtime(1.5);
        engine::Time::SetTimeScale(1);
        const auto elapsed = duration_cast<milliseconds>(engine::WallClock::UtcNow() - start).count();
        EXPECT_NEAR(static_cast<double>(elapsed), 1500.0, 1.0);
    }
    // Leaving the block destroyed the world, which must take its override with it; five seconds of
    // slack absorb a slow machine.
    EXPECT_FALSE(engine::WallClock::HasOverride());
    const auto system = system_clock::now();
    EXPECT_LT(abs(duration_cast<seconds>(engine::WallClock::UtcNow() - system).count()), 5);
}

}  // namespace
