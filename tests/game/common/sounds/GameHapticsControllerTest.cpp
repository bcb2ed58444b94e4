/*
 * Checks that game events turn into vibrations of the right length, and that they stop when the
 * player's setting is off or the controller is disabled. An observer stands between the game and
 * the device and records the requested milliseconds in order.
 */
#include "game/common/sounds/GameHapticsController.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ClassState.h"
#include "engine/log/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterController.h"
#include "game/character/PlayerController.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"

namespace {

using Game::Scripts::Audio::GameHapticsController;
using Game::Scripts::Models::PlayerData;

class GameHapticsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalEnabled(false);
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        // Installed before the controller exists, so a vibration during its start would be
        // recorded too.
        engine::Haptics::SetObserver([this](int milliseconds) { vibrations.push_back(milliseconds); });
        haptics = world.Create("Haptics")->AddComponent<GameHapticsController>();
        world.Step();
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        engine::Haptics::Reset();
        Plugins::OrvStats::PlayerStats::Reset();
        engine::Log::SetTerminalEnabled(true);
    }
    // What the game asks for on a swallow, an upgrade and the level's end.
    void Play(Protokit::Game::Scripts::Controllers::CharacterController* character) {
        // The eaten item is null because these tests need just the event itself. This one belongs
        // to a single character, while the other two are static.
        character->ItemEaten.Raise(nullptr);
        Game::Scripts::Economy::UpgradeController::MouthUpgraded.Raise(2);
        Protokit::Game::Scripts::Controllers::PlayerController::Complete.Raise();
    }

    engine::testing::TestWorld world;
    GameHapticsController* haptics = nullptr;
    std::vector<int> vibrations;
};

TEST_F(GameHapticsControllerTest, PlayVibratesOnlyWhileTheSettingIsOn) {
    auto* character =
        world.Create("Player")->AddComponent<Protokit::Game::Scripts::Controllers::CharacterController>();
    // The swallow event sits on the character, so the controller has to be pointed at one before
    // it can hear it.
    haptics->ListenTo(character);
    ASSERT_TRUE(PlayerData::Vibration());  // on for a new player
    Play(character);
    // Comparing whole vectors checks the order and the number of vibrations along with their
    // lengths.
    EXPECT_EQ(vibrations, (std::vector<int>{GameHapticsController::SwallowMilliseconds,
                                            GameHapticsController::UpgradeMilliseconds,
                                            GameHapticsController::LevelCompleteMilliseconds}));

    vibrations.clear();
    PlayerData::SetVibration(false);
    Play(character);
    EXPECT_TRUE(vibrations.empty());

    PlayerData::SetVibration(true);
    // The setting is turned on again first, so the silence that follows can come only from the
    // inactive object.
    haptics->GetGameObject()->SetActive(false);
    Play(character);
    EXPECT_TRUE(vibrations.empty()) << "a disabled controller no longer listens";
}

}  // namespace
