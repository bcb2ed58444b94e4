#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/nomfare/GameApp.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "game/stats/PlayerStats.h"
#include "tests/app/FreshGameData.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

// The bot plays one level from the profile `--level N` gives a player arriving there, headless in
// simulated time, until the level is completed; a generous wall-clock bound stops a level it
// cannot finish.
class EveryLevelTest : public apptest::FreshGameData<::testing::TestWithParam<int>> {
protected:
};

TEST_P(EveryLevelTest, TheBotCompletesItFromAnArrivingPlayersProfile) {
    // Generous: only a level the bot cannot finish should reach it, never a slow machine.
    constexpr double WallClockLimitSeconds = 1200;
    nomfare::GameOptions options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.Path().string();
    options.startLevel = GetParam();
    options.levels = 1;
    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    bool outOfTime = false;
    options.onFrame = [&](engine::World& world, long long) {
        if (elapsed() > WallClockLimitSeconds) {
            outOfTime = true;
            world.RequestQuit();
        }
    };
    nomfare::GameSummary summary;
    const int status = nomfare::RunGame(options, &summary);
    ASSERT_FALSE(outOfTime) << "level " << GetParam() << " not completed in " << WallClockLimitSeconds
                            << " s";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(summary.levelsCompleted, 1);
    EXPECT_EQ(summary.playerLevel, GetParam() + 1);
    ASSERT_EQ(summary.levelSeconds.size(), 1u);
    std::printf("level %d: %.1f s of play, %.1f s on the clock\n", GetParam(), summary.levelSeconds[0],
                elapsed());
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryLevelTest, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
