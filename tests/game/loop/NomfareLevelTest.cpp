/*
 * Builds a level from the registered character and area prefabs and follows it from Initialize
 * through completion to Dispose. The level finds its player and areas by itself; the test only
 * places them under the level's root. Completion travels from the static PlayerController event to
 * the level, which passes it on through the static LevelBehaviour::Completed event a little later.
 * The fixture clears the level events after each test because handlers hold references to test
 * locals.
 */
#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/PlayerController.h"
#include "game/economy/AreaPrefabs.h"
#include "game/flow/PlayerData.h"
#include "game/loop/NomfareLevelBehaviour.h"
#include "game/stats/PlayerStats.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Behaviours::NomfareLevelBehaviour;
using Game::Scripts::Models::PlayerData;
using Protokit::Game::Scripts::Controllers::PlayerController;

// A layout with the three areas well apart: exchange at x = -6, upgrade at x = 6 and the
// next-level area between them at z = 12.
engine::LevelAreas Areas() {
    engine::LevelAreas areas;
    areas.exchange.position = {-6, 0, 10};
    areas.exchange.size = {4, 4};
    areas.exchange.enterPoint.position = {-6, 0, 10};
    areas.exchange.navigationTarget = {-6, 1.5f, 10};
    areas.exchange.coinStartPoint = {-6, 1, 10};
    areas.exchange.pointLabel = {-6, 2.5f, 10};
    areas.exchange.coinSlots.push_back({-7, 0.2f, 12});
    areas.upgrade.position = {6, 0, 10};
    areas.upgrade.size = {4, 4};
    areas.upgrade.enterPoint.position = {6, 0, 10};
    areas.upgrade.navigationTarget = {6, 1.5f, 10};
    areas.nextLevel.position = {0, 0, 12};
    areas.nextLevel.size = {4, 3};
    areas.nextLevel.enterPoint.position = {0, 0, 12};
    areas.nextLevel.navigationTarget = {0, 1.5f, 12};
    // Eight units further along z than the area itself, so the walk leads out beyond it.
    areas.nextLevel.walkTarget = glm::vec3(0, 0, 20);
    return areas;
}

class NomfareLevelTest : public game_testing::StatStoreFixture {
protected:
    // The stats are reset and initialised first, then the prefabs are registered, because placing
    // the areas and loading the player rely on them.
    void SetUp() override {
        StatStoreFixture::SetUp();
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        Game::Scripts::Character::CharacterPrefabs::Register();
        Game::Scripts::Economy::AreaPrefabs::Register();
        engine::GameObject* root = world.Create("Level");
        level = root->AddComponent<NomfareLevelBehaviour>();
        Game::Scripts::Economy::PlaceLevelAreas(Areas(), root->GetTransform(), {{0, {1.0f, 2.0f}}});
        // The loaded prefab is used without a check, so CharacterPrefabs::Register must have run.
        // Its instance goes under the level's root, beside the areas.
        engine::Resources::Load(Game::Scripts::Character::CharacterPrefabs::PlayerPath)
            ->Instantiate(root->GetTransform());
        // Gives the new objects a frame before a test initialises the level.
        world.Step();
    }
    void TearDown() override {
        LevelBehaviour::Completed.Clear();
        LevelBehaviour::Started.Clear();
        StatStoreFixture::TearDown();
    }
    NomfareLevelBehaviour* level = nullptr;
};

TEST_F(NomfareLevelTest, FindsItsPartsStartsAndEndsWhenThePlayerReachesTheNextLevel) {
    int started = 0, initialised = 0;
    std::vector<bool> completed;
    LevelBehaviour::Started.Add([&] { ++started; });
    LevelBehaviour::Completed.Add([&](bool success) { completed.push_back(success); });
    // The callback runs inside Initialize: the count is checked right after the call with no step
    // between.
    level->Initialize([&] {
        ++initialised;
        EXPECT_EQ(started, 1) << "Started comes before the level's own callback";
    });
    EXPECT_EQ(initialised, 1);
    // The remaining checks use the level's parts, so a missing player ends the test here.
    ASSERT_NE(level->Player(), nullptr);
    EXPECT_NE(level->NextLevelArea(), nullptr) << "found although it starts hidden";
    EXPECT_NE(level->UpgradeArea(), nullptr);
    EXPECT_NE(level->ExchangeArea(), nullptr);

    PlayerController::Complete.Raise();
    EXPECT_TRUE(completed.empty()) << "the end is announced from a scheduled step";
    // Two frames are enough for the scheduled announcement to go out.
    world.Step(2);
    EXPECT_EQ(completed, std::vector<bool>{true});

    level->Dispose();
    // Raised a second time and given the same two frames, so an announcement would have had time
    // to arrive.
    PlayerController::Complete.Raise();
    world.Step(2);
    EXPECT_EQ(completed.size(), 1u) << "a disposed level no longer listens";

    // Measured as a difference, so the check holds whatever amount the player starts with.
    const int before = PlayerData::CurrencyAmount();
    level->TestAddMoney();
    EXPECT_EQ(PlayerData::CurrencyAmount(), before + 1000);
}

}  // namespace
