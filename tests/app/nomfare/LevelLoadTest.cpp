#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "app/nomfare/LevelPrefabs.h"
#include "engine/content/LevelFile.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/CharacterSeams.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/economy/AreaPrefabs.h"
#include "game/flow/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelContentLoader.h"
#include "game/loop/NomfareLevelBehaviour.h"
#include "game/stats/PlayerStats.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using Game::Scripts::Behaviours::LevelContentLoader;
using Game::Scripts::Character::EdibleBaseBehaviour;
using Game::Scripts::Character::EdibleBehaviour;

engine::LevelPile Pile(const char* edible, glm::vec3 position, std::vector<glm::vec3> items) {
    engine::LevelPile pile;
    pile.name = edible;
    pile.edible = edible;
    pile.position = position;
    pile.count = static_cast<int>(items.size());
    pile.items = std::move(items);
    return pile;
}

// A pile placed into the floor sits on it; items placed inside an item placed before them get a
// group each (and the items placed clear then share one) and wait asleep with the items they are
// inside; clear items resting on the floor start asleep, and items that overlap each other or hang
// in the air start awake to settle.
TEST(ItemPlacementTest, ItemsArePlacedGroupedAndPutToSleepByWhereTheyLie) {
    struct Case {
        const char* what;
        std::vector<engine::LevelPile> piles;
        std::vector<std::uint32_t> groups;
        std::vector<bool> settles;
        std::vector<float> heights;
    };
    const glm::vec3 o(0);
    const std::vector<glm::vec3> column = {{0, 0, 0}, {0, 0.42f, 0}};
    const std::vector<Case> cases = {
        {"a row of touching sushi",
         {Pile("Sushi", o, {{0, 0, 0}, {0.5f, 0, 0}, {1.0f, 0, 0}})},
         {0, 0, 0},
         {false, false, false},
         {0.25f, 0.25f, 0.25f}},
        {"a macaron column",
         {Pile("Macaron", o, {{0, 0, 0}, {0, 0.42f, 0}, {0, 0.84f, 0}})},
         {0, 0, 0},
         {true, true, true},
         {0.22f, 0.64f, 1.06f}},
        {"two on one spot",
         {Pile("Sushi", o, {{0, 0, 0}, {0.1f, 0, 0}})},
         {1, 2},
         {false, false},
         {0.25f, 0.25f}},
        {"three columns of two on one spot",
         {Pile("Macaron", {2, 0, 2}, column), Pile("Macaron", {2, 0, 2}, column),
          Pile("Macaron", {2, 0, 2}, column)},
         {1, 1, 2, 3, 4, 5},
         {false, false, false, false, false, false},
         {0.22f, 0.64f, 0.22f, 0.64f, 0.22f, 0.64f}},
        {"piles apart",
         {Pile("Sushi", o, {{0, 0, 0}}), Pile("Cookie", {5, 0, 0}, {{0, 0, 0}})},
         {0, 0},
         {false, false},
         {0.25f, 0.3f}},
        {"a pile in the air", {Pile("Sushi", {0, 3, 0}, {{0, 0, 0}})}, {0}, {true}, {3.0f}},
    };
    for (const Case& c : cases) {
        engine::LevelData level;
        level.piles = c.piles;
        const std::vector<nomfare::ItemPlacement> placed = nomfare::PlaceLevelItems(level);
        ASSERT_EQ(placed.size(), c.groups.size()) << c.what;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].contactGroup, c.groups[i]) << c.what << ", item " << i;
            EXPECT_EQ(placed[i].settles, c.settles[i]) << c.what << ", item " << i;
            EXPECT_NEAR(placed[i].position.y, c.heights[i], 1e-4f) << c.what << ", item " << i;
        }
    }
}

class LevelLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::Scripts::Character::CharacterPrefabs::Register();
        Game::Scripts::Economy::AreaPrefabs::Register();
    }
    void TearDown() override {
        engine::Resources::Clear();
        engine::LayerMask::ResetToDefaults();
    }
    // A level of `count` macarons on a spread grid, their centres at `height` (above 0.22 they
    // hang and settle; at 0 they lie on the floor).
    static engine::LevelData Level(const std::string& name, int count, float height) {
        engine::LevelData level;
        level.name = name;
        level.floor.size = {200, 200};
        level.bounds.min = {-100, -100};
        level.bounds.max = {100, 100};
        level.areas.exchange.coinSlots = {{0, 0, 0}};
        std::vector<glm::vec3> items;
        for (int i = 0; i < count; ++i)
            items.push_back({static_cast<float>(i % 80) * 0.6f, height, static_cast<float>(i / 80) * 0.6f});
        level.piles.push_back(Pile("Macaron", {-20, 0, -20}, items));
        return level;
    }
    static int Count(engine::GameObject* root) {
        return static_cast<int>(root->GetComponentsInChildren<EdibleBehaviour>(false).size());
    }
    engine::GameObject* Make(const std::string& name) {
        const engine::Prefab* prefab = engine::Resources::Load(
            std::string(Game::Scripts::Controllers::InGameController::LevelPathPrefix) + name);
        return prefab ? prefab->Instantiate() : nullptr;
    }

    engine::testing::TestWorld world{0.02};
};

// A level within one slice is complete when it is made, its player included; its food lying on
// the floor starts asleep.
TEST_F(LevelLoadTest, ASmallLevelIsCompleteAtOnce) {
    nomfare::RegisterLevelPrefab(Level("Small", 40, 0));
    engine::GameObject* root = Make("Small");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<LevelContentLoader>(), nullptr);
    EXPECT_EQ(Count(root), 40);
    EXPECT_EQ(EdibleBaseBehaviour::TotalObjectCount, 40);
    EXPECT_NE(root->GetComponentInChildren<Protokit::Game::Scripts::Controllers::PlayerController>(true),
              nullptr);
    world.Step(3);
    int asleep = 0;
    for (auto* edible : root->GetComponentsInChildren<EdibleBehaviour>(false))
        if (edible->GetComponent<engine::Rigidbody>()->IsSleeping())
            ++asleep;
    EXPECT_EQ(asleep, 40);
}

// Food placed inside other food meets none of it: the only food pair is the two clear items that
// touch, and waking the item the others were put inside wakes none of them, so a designer's heap on
// one spot costs no pair between two of its items and is not woken all at once through one of them.
TEST_F(LevelLoadTest, FoodPlacedInsideOtherFoodNeverMeetsIt) {
    engine::LevelData level = Level("Heap", 0, 0);
    std::vector<glm::vec3> items = {{0, 0, 0}, {0.5f, 0, 0}};
    for (int i = 1; i <= 20; ++i)
        items.push_back({0.01f * static_cast<float>(i), 0, 0});
    // Away from the player, who would wake what it stands in.
    level.piles.push_back(Pile("Sushi", {30, 0, 30}, items));
    nomfare::RegisterLevelPrefab(level);
    engine::GameObject* root = Make("Heap");
    ASSERT_NE(root, nullptr);
    world.Step(3);
    const std::vector<EdibleBehaviour*> food = root->GetComponentsInChildren<EdibleBehaviour>(false);
    ASSERT_EQ(food.size(), items.size());
    const auto solidFood = [](const btBroadphaseProxy* proxy) {
        const engine::Collider* collider = engine::PhysicsWorld::ResolveCollider(
            static_cast<const btCollisionObject*>(proxy->m_clientObject), -1);
        return collider && !collider->IsTrigger() && collider->GetComponent<EdibleBehaviour>();
    };
    btOverlappingPairCache* pairs = world.GetWorld()
                                        .Service<engine::PhysicsWorld>()
                                        .BulletWorld()
                                        .getBroadphase()
                                        ->getOverlappingPairCache();
    int foodPairs = 0;
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i) {
        const btBroadphasePair& pair = pairs->getOverlappingPairArray()[i];
        foodPairs += solidFood(pair.m_pProxy0) && solidFood(pair.m_pProxy1);
    }
    EXPECT_EQ(foodPairs, 1);
    for (std::size_t i = 0; i < food.size(); ++i)
        ASSERT_TRUE(food[i]->GetComponent<engine::Rigidbody>()->IsSleeping()) << "item " << i;

    engine::Rigidbody* outer = food[0]->GetComponent<engine::Rigidbody>();
    outer->WakeUp();
    world.Step(10);
    for (std::size_t i = 2; i < food.size(); ++i)
        EXPECT_TRUE(food[i]->GetComponent<engine::Rigidbody>()->IsSleeping()) << "item " << i;
}

// A bigger level grows by at most one slice of items a frame, its food asleep until every item is
// there; then the food that has to settle wakes, and the last frame counts it and places the player.
TEST_F(LevelLoadTest, ABigLevelGrowsASliceAFrameAndWakesItsFoodWhenComplete) {
    const int total = 2 * nomfare::ItemsPerLoadSlice + 10;
    nomfare::RegisterLevelPrefab(Level("Big", total, 0.3f));
    engine::GameObject* root = Make("Big");
    ASSERT_NE(root, nullptr);
    auto* loader = root->GetComponent<LevelContentLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Count(root), nomfare::ItemsPerLoadSlice);
    const auto awake = [&] {
        int count = 0;
        for (auto* edible : root->GetComponentsInChildren<EdibleBehaviour>(false))
            if (!edible->GetComponent<engine::Rigidbody>()->IsSleeping())
                ++count;
        return count;
    };
    int frames = 0;
    while (!loader->IsLoaded()) {
        ASSERT_LT(++frames, 100) << "the level never completes";
        const int before = Count(root);
        EXPECT_EQ(root->GetComponentInChildren<Protokit::Game::Scripts::Controllers::PlayerController>(true),
                  nullptr);
        if (before < total) {
            EXPECT_EQ(awake(), 0) << "food awake while the level is still being built";
        }
        world.Step();
        EXPECT_LE(Count(root) - before, nomfare::ItemsPerLoadSlice);
    }
    EXPECT_EQ(Count(root), total);
    EXPECT_EQ(EdibleBaseBehaviour::TotalObjectCount, total);
    EXPECT_NE(root->GetComponentInChildren<Protokit::Game::Scripts::Controllers::PlayerController>(true),
              nullptr);
    EXPECT_EQ(awake(), total);
    // The level starts with the player its builder placed and names it to whoever listens to the
    // character, without searching the items for it.
    auto* player = root->GetComponentInChildren<Protokit::Game::Scripts::Controllers::PlayerController>(true);
    auto* level = root->GetComponent<Game::Scripts::Behaviours::NomfareLevelBehaviour>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Player(), player);
    // Starting it reads the player's stored stats.
    engine::testing::TempFolder folder;
    engine::DataFolder::Set(folder.Path());
    engine::DeviceSettings::Reset();
    Game::Scripts::Models::PlayerData::ResetStats();
    Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
    bool started = false;
    level->Initialize([&] { started = true; });
    Plugins::OrvStats::PlayerStats::Reset();
    EXPECT_TRUE(started);
    EXPECT_EQ(level->Player(), player);
    EXPECT_EQ(Game::Scripts::Character::CharacterSeams::Of(world.GetWorld()).Player.Get(), player);
}

}  // namespace
