#pragma once
// A test world stepped at the physics rate (one fixed step per frame) with the stat store in a
// temporary folder, the character and food prefabs registered, and helpers that place the player
// and food on a floor.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"
#include "game/character/AreaSeams.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/CharacterSeams.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "runtime/coroutine/CoroutineController.h"
#include "tests/engine/storage/TempFolder.h"

namespace character_test {

using Game::Scripts::Character::CharacterPrefabs;
using Game::Scripts::Character::CharacterSeams;
using Game::Scripts::Character::EdibleBehaviour;
using Game::Scripts::Character::EdibleType;
using Game::Scripts::Character::HeadBehaviour;
using Protokit::Game::Scripts::Controllers::PlayerController;

class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ClassState::ResetAll();
        engine::DataFolder::Set(folder.Path());
        engine::DeviceSettings::Reset();
        Game::Scripts::Models::PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
        CharacterPrefabs::Register();
        Game::Scripts::Character::EdibleBaseBehaviour::TotalObjectCount = 10;
    }
    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        engine::ClassState::ResetAll();
        engine::DeviceSettings::Reset();
        engine::DataFolder::Reset();
        engine::LayerMask::ResetToDefaults();
    }

    // A static floor at y = 0.
    engine::GameObject* Floor() {
        auto* floor = world.Create("Floor");
        floor->SetLayer(engine::LayerMask::NameToLayer("Floor"));
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        return floor;
    }

    // A static wall box on the "Wall" layer.
    engine::GameObject* Wall(glm::vec3 position, glm::vec3 size) {
        auto* wall = world.Create("Wall");
        wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
        wall->GetTransform()->SetPosition(position);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }

    // The player prefab, initialised as the level does (no areas unless given).
    PlayerController* Player(glm::vec3 position = glm::vec3(0),
                             Game::Scripts::Character::NextLevelAreaSeam* next = nullptr,
                             Game::Scripts::Character::UpgradeAreaSeam* upgrade = nullptr,
                             Game::Scripts::Character::ExchangeAreaSeam* exchange = nullptr) {
        const engine::Prefab* prefab = engine::Resources::Load(CharacterPrefabs::PlayerPath);
        engine::GameObject* root = prefab->Instantiate(position, glm::quat(1, 0, 0, 0));
        auto* player = root->GetComponent<PlayerController>();
        player->Initialize(next, upgrade, exchange);
        return player;
    }

    // The player prefab as the level finds it, before Initialize.
    PlayerController* UninitializedPlayer(glm::vec3 position = glm::vec3(0)) {
        const engine::Prefab* prefab = engine::Resources::Load(CharacterPrefabs::PlayerPath);
        return prefab->Instantiate(position, glm::quat(1, 0, 0, 0))->GetComponent<PlayerController>();
    }

    EdibleBehaviour* Edible(EdibleType type, glm::vec3 position) {
        const engine::Prefab* prefab = engine::Resources::Load(CharacterPrefabs::EdiblePath(type));
        return prefab->Instantiate(position, glm::quat(1, 0, 0, 0))->GetComponent<EdibleBehaviour>();
    }

    // A plain food item away from everything, with chosen size and calories.
    EdibleBehaviour* Food(float size, float calorie, glm::vec3 position = {50, 0.3f, 50}) {
        EdibleBehaviour* edible = Edible(EdibleType::Macaron, position);
        edible->_size = size;
        edible->_calorie = calorie;
        edible->GetRigidbody()->SetIsKinematic(true);
        return edible;
    }

    engine::testing::TempFolder folder;
    engine::testing::TestWorld world{0.02};

    // The seams of the test's world: each test starts with none installed.
    CharacterSeams& Seams() { return CharacterSeams::Of(world.GetWorld()); }
};

}  // namespace character_test
