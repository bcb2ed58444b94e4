/*
 * Builds the world that the area tests share and drives the areas through their triggers. SetUp
 * prepares the player's stats, the price rule and the head, then installs the seams that turn the
 * head's collider into the recording character. A test calls Place to create the areas under the
 * level object, moves the head with MoveHead or Leave, and reads what happened from the
 * character's call list, the camera list and the areas themselves. Place must come before the
 * walk, since it also gives the areas the player they need to handle an exit.
 */
#pragma once
// A test world with the stat store, a scene price rule, the area prefabs and a recording stand-in
// for the character, whose head is a kinematic sphere walked in and out of the areas' triggers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/economy/AreaPrefabs.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/CollectableCoinBehaviour.h"
#include "game/economy/EconomyController.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace economy_testing {

using namespace Game::Scripts::Economy;
using Game::Scripts::Models::PlayerData;

// Food kinds by number, and their coin ranges as the game pays them.
enum Kind {
    // These numbers are the keys of GameValues, so Hamburger (9) is paid 12 to 13 and Taco (8) 11
    // to 12. Kinds 6 and 7 have a range there but no name here.
    Macaron = 0,
    Sushi = 1,
    Cookie = 2,
    Cupcake = 3,
    Donut = 4,
    Pancake = 5,
    Hamburger = 9,
    Taco = 8
};
inline EdibleValueTable GameValues() {
    return {{0, {1, 2}}, {1, {2, 5}},  {2, {5, 6}},   {3, {6, 7}},   {4, {7, 8}},
            {5, {8, 9}}, {6, {9, 10}}, {7, {10, 11}}, {8, {11, 12}}, {9, {12, 13}}};
}

// Records what the areas ask of the character.
class FakeCharacter : public AreaCharacter {
public:
    std::vector<int> items;
    float calorie = 0;
    bool unlocked = false;
    std::vector<std::string> calls;
    bool runReadyCallback = true;

    std::size_t EatenItemCount() const override { return items.size(); }
    int EatenItemKind(std::size_t index) const override { return items.at(index); }
    // The front of the list is the oldest item, so a test lists food in the order it was eaten.
    // The list must not be empty here, because erasing at the end of an empty vector is undefined.
    void RemoveOldestEatenItem() override { items.erase(items.begin()); }
    float Calorie() const override { return calorie; }
    void SetCalorie(float value) override { calorie = value; }
    void HideGuidingArrow() override { calls.push_back("HideGuidingArrow"); }
    void EnteredExchangeArea(ExchangeAreaBehaviour&, std::function<void()> onReady) override {
        calls.push_back("EnteredExchangeArea");
        // The callback runs inside the call itself, so the character is ready at once and no
        // walking time enters the measured timings. Setting runReadyCallback to false records the
        // entry but leaves the area waiting.
        if (runReadyCallback && onReady)
            onReady();
    }
    void OnExitExchangeArea() override { calls.push_back("OnExitExchangeArea"); }
    void OnUpgradeAreaEnter(UpgradeAreaBehaviour&) override { calls.push_back("OnUpgradeAreaEnter"); }
    void ChangeAnimation(AnimationType type) override {
        calls.push_back("ChangeAnimation:" + std::to_string(static_cast<int>(type)));
    }
    void CheckNextLevelLockState() override { calls.push_back("CheckNextLevelLockState"); }
    void ShowUpgradeArea() override { calls.push_back("ShowUpgradeArea"); }
    bool NextLevelUnlocked() const override { return unlocked; }

    // Matches whole strings, so an animation change is counted only with its number, as in
    // "ChangeAnimation:0".
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

class AreaFixture : public game_testing::StatStoreFixture {
protected:
    void SetUp() override {
        StatStoreFixture::SetUp();
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        engine::Resources::Clear();
        // A fixed seed makes the drawn payouts and flight times repeat from run to run, which the
        // tests that name exact amounts rely on.
        engine::Random::InitState(11);
        world.SetFrameSeconds(0.01);
        world.Create("Economy")->AddComponent<EconomyController>();

        head = world.Create("Head");
        head->GetTransform()->SetPosition(Outside);
        head->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        head->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        // Only the head's collider leads to the character; for other objects the areas get null.
        // This lookup is separate from SetPlayer, so an area can serve an entering head before it
        // has been given a player.
        Seams().FindCharacter = [this](engine::Collider& collider) -> AreaCharacter* {
            return collider.GetGameObject() == head ? &character : nullptr;
        };
        Seams().ChangeCamera = [this](CameraType type) { cameras.push_back(type); };
        level = world.Create("Level");
    }
    void TearDown() override {
        engine::Resources::Clear();
        StatStoreFixture::TearDown();
    }

    // The seams of the test's world: each test starts with none installed.
    AreaSeams& Seams() { return AreaSeams::Of(world.GetWorld()); }

    // The level's areas as a level file gives them: exchange at (-6, 0, 10) with `slots` slots,
    // upgrade at (6, 0, 10), next level at (0, 0, 12).
    static engine::LevelAreas Layout(int slots) {
        engine::LevelAreas areas;
        areas.exchange.position = {-6, 0, 10};
        areas.exchange.size = {4, 4};
        areas.exchange.enterPoint.position = {-6, 0, 10};
        areas.exchange.navigationTarget = {-6, 1.5f, 10};
        areas.exchange.coinStartPoint = {-6, 1, 10};
        areas.exchange.pointLabel = {-6, 2.5f, 10};
        // Slots stand 0.6 apart from x = -7.2: three slots lie at -7.2, -6.6 and -6.0, and five
        // reach -4.8, centred on the area. Zero gives an area without slots.
        for (int i = 0; i < slots; ++i)
            areas.exchange.coinSlots.push_back({-7.2f + 0.6f * static_cast<float>(i), 0.2f, 12.2f});
        areas.upgrade.position = {6, 0, 10};
        areas.upgrade.size = {4, 4};
        areas.upgrade.enterPoint.position = {6, 0, 10};
        areas.upgrade.navigationTarget = {6, 1.5f, 10};
        areas.nextLevel.position = {0, 0, 12};
        areas.nextLevel.size = {4, 3};
        areas.nextLevel.enterPoint.position = {0, 0, 12};
        areas.nextLevel.navigationTarget = {0, 1.5f, 12};
        areas.nextLevel.walkTarget = glm::vec3(0, 0, 20);
        return areas;
    }

    LevelAreaObjects Place(int slots = 5) {
        LevelAreaObjects placed = PlaceLevelAreas(Layout(slots), level->GetTransform(), GameValues());
        // The three pointers have different types, so each is cast to the common base; a braced
        // list in a range-for needs one element type.
        for (BaseAreaBehaviour* area : {static_cast<BaseAreaBehaviour*>(placed.exchange),
                                        static_cast<BaseAreaBehaviour*>(placed.upgrade),
                                        static_cast<BaseAreaBehaviour*>(placed.nextLevel)})
            area->SetPlayer(&character);
        return placed;
    }

    // Walks the head into, or out of, a trigger; physics notices on its next fixed step.
    void MoveHead(glm::vec3 position) {
        // Raises the centre of the 0.3 sphere to half a unit above the given ground point. The
        // three steps also move the clock, by 0.03 s at the fixture's frame time, which matters to
        // tests that measure from the entry.
        head->GetTransform()->SetPosition(position + glm::vec3(0, 0.5f, 0));
        world.Step(3);
    }
    void Leave() { MoveHead(Outside); }

    static constexpr glm::vec3 Outside{0, 0, -20};
    FakeCharacter character;
    std::vector<CameraType> cameras;
    engine::GameObject* head = nullptr;
    engine::GameObject* level = nullptr;
};

}  // namespace economy_testing
