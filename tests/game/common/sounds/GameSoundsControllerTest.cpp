/*
 * Checks which sound effect follows which game event, without playing audio. A replaceable static
 * player function is swapped for one that records effects in order. Coins, upgrades and level
 * completion arrive through static events, while swallowing comes from one character at a time,
 * chosen by ListenTo or by the start of a level.
 */
#include "game/common/sounds/GameSoundsController.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterController.h"
#include "game/character/PlayerController.h"
#include "game/economy/CollectableCoinBehaviour.h"
#include "game/economy/UpgradeController.h"
#include "game/loop/LevelBehaviour.h"

namespace {

using engine::audio::SoundEffect;
using Game::Scripts::Audio::GameSoundsController;

class GameSoundsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalEnabled(false);
        // Set before the controller is created, so no effect can reach the real player.
        GameSoundsController::Player = [this](SoundEffect effect) { played.push_back(effect); };
        sounds = world.Create("Sounds")->AddComponent<GameSoundsController>();
        world.Step();
    }
    void TearDown() override {
        // The function is static and captures this fixture, so leaving it set would let a later
        // test call into a destroyed object.
        GameSoundsController::Player = nullptr;
        engine::Log::SetTerminalEnabled(true);
    }

    engine::testing::TestWorld world;
    GameSoundsController* sounds = nullptr;
    std::vector<SoundEffect> played;
};

TEST_F(GameSoundsControllerTest, GameEventsPlayTheirEffectsUntilDisabled) {
    Game::Scripts::Economy::CollectableCoinBehaviour::OnMoneyEarned.Raise();
    Game::Scripts::Economy::UpgradeController::MouthUpgraded.Raise(2);
    Game::Scripts::Economy::UpgradeController::SpeedUpgraded.Raise(3);
    Game::Scripts::Economy::UpgradeController::CapacityUpgraded.Raise(4);
    Protokit::Game::Scripts::Controllers::PlayerController::Complete.Raise();
    // The three kinds of upgrade share one effect, and the levels 2, 3 and 4 passed with them make
    // no difference.
    EXPECT_EQ(played, (std::vector<SoundEffect>{SoundEffect::Coin, SoundEffect::Upgrade, SoundEffect::Upgrade,
                                                SoundEffect::Upgrade, SoundEffect::LevelComplete}));

    sounds->GetGameObject()->SetActive(false);
    // Cleared after disabling, so an effect played by the deactivation itself does not count
    // against the check below.
    played.clear();
    Game::Scripts::Economy::CollectableCoinBehaviour::OnMoneyEarned.Raise();
    Protokit::Game::Scripts::Controllers::PlayerController::Complete.Raise();
    EXPECT_TRUE(played.empty());
}

TEST_F(GameSoundsControllerTest, EatingPlaysTheSwallowOfTheCharacterListenedTo) {
    auto* first =
        world.Create("First")->AddComponent<Protokit::Game::Scripts::Controllers::CharacterController>();
    auto* second =
        world.Create("Second")->AddComponent<Protokit::Game::Scripts::Controllers::CharacterController>();
    sounds->ListenTo(first);
    first->ItemEaten.Raise(nullptr);
    sounds->ListenTo(second);  // a new level's player replaces the old one
    first->ItemEaten.Raise(nullptr);
    second->ItemEaten.Raise(nullptr);
    // Three swallow events were raised but two are heard: the first character's second one came
    // after the switch to the other character.
    EXPECT_EQ(played, (std::vector<SoundEffect>{SoundEffect::Swallow, SoundEffect::Swallow}));
}

}  // namespace

namespace {

// ListenTo is never called here, so the link to the player has to come from the level's start
// event.
TEST_F(GameSoundsControllerTest, ALevelStartListensToThatLevelsPlayer) {
    auto* player =
        world.Create("Player")->AddComponent<Protokit::Game::Scripts::Controllers::PlayerController>();
    // The player already exists when the event is raised, which lets the controller find it at
    // that moment.
    Game::Scripts::Behaviours::LevelBehaviour::Started.Raise();
    player->ItemEaten.Raise(nullptr);
    EXPECT_EQ(played, std::vector<SoundEffect>{SoundEffect::Swallow});
}

}  // namespace
