#include <gtest/gtest.h>

#include "app/nomfare/GameApp.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using Game::Scripts::Models::PlayerData;

// The whole game booted headless in simulated time (a fixed 1/60 s a frame), with a fresh data
// folder and the game-management service started in-process.
class GameBootTest : public ::testing::Test {
protected:
    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        engine::DeviceSettings::Reset();
        engine::DataFolder::Reset();
    }
    nomfare::GameOptions Options() const {
        nomfare::GameOptions options;
        options.headless = true;
        options.dataDir = folder.Path().string();
        return options;
    }
    // The stored player data as the next start reads it.
    int StoredPlayerLevel() {
        engine::testing::TestWorld world{0.1};
        engine::DataFolder::Set(folder.Path());
        engine::DeviceSettings::Reset();
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        const int level = PlayerData::PlayerLevel();
        Plugins::OrvStats::PlayerStats::Reset();
        return level;
    }

    engine::testing::TempFolder folder;
};

TEST_F(GameBootTest, WithoutInputTheFirstLevelIsLoadedAndWaits) {
    nomfare::GameOptions options = Options();
    options.frames = 400;
    nomfare::GameSummary summary;
    ASSERT_EQ(nomfare::RunGame(options, &summary), 0);
    EXPECT_EQ(summary.frames, 400);
    EXPECT_EQ(summary.levelsStarted, 1) << "the readiness gate opened and level 1 was built";
    EXPECT_EQ(summary.levelsCompleted, 0);
    EXPECT_EQ(summary.playerLevel, 1);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "gm-service.db")) << "the local service's database";
}

TEST_F(GameBootTest, TheBotCompletesLevelOneAndLevelTwoLoadsAndIsStored) {
    nomfare::GameOptions options = Options();
    options.autoplay = true;
    options.levels = 1;
    options.frames = 20000;  // about 5.5 minutes of play at most
    nomfare::GameSummary summary;
    ASSERT_EQ(nomfare::RunGame(options, &summary), 0);
    EXPECT_LT(summary.frames, options.frames) << "stopped by the level bound, not the frame bound";
    EXPECT_EQ(summary.levelsCompleted, 1);
    EXPECT_EQ(summary.levelsStarted, 2) << "level 2 was loaded after level 1";
    EXPECT_EQ(summary.playerLevel, 2);
    EXPECT_GT(summary.coins, 0) << "the level-end reward was claimed";
    EXPECT_EQ(StoredPlayerLevel(), 2) << "the new level survives a restart";
}

}  // namespace
