#pragma once
// The level's three areas and the exchange's coin, built in code from primitives coloured by
// material and registered as prefabs ("Prefabs/ExchangeArea", "Prefabs/UpgradeArea",
// "Prefabs/NextLevelArea", "Prefabs/Coin"). PlaceLevelAreas builds the three areas of a level at the
// points its level file gives, before they wake, so each area finds its parts on creation.

#include <string_view>

#include "engine/content/LevelFile.h"
#include "engine/core/Transform.h"
#include "game/economy/ExchangeAreaBehaviour.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeAreaBehaviour.h"

namespace Game::Scripts::Economy {

struct AreaPrefabs {
    static constexpr std::string_view CoinPath = "Prefabs/Coin";
    static constexpr std::string_view ExchangeAreaPath = "Prefabs/ExchangeArea";
    static constexpr std::string_view UpgradeAreaPath = "Prefabs/UpgradeArea";
    static constexpr std::string_view NextLevelAreaPath = "Prefabs/NextLevelArea";
    // Height of the areas' trigger volumes.
    static constexpr float TriggerHeight = 2.0f;

    // Registers the four prefabs (again only when missing).
    static void Register();
};

struct LevelAreaObjects {
    ExchangeAreaBehaviour* exchange = nullptr;
    UpgradeAreaBehaviour* upgrade = nullptr;
    NextLevelAreaBehaviour* nextLevel = nullptr;
};

// Builds the level's areas under `parent` (the level's root) at the level's points; the exchange pays
// by `edibleValues`. The next-level area starts inactive (the character unlocks it).
LevelAreaObjects PlaceLevelAreas(const engine::LevelAreas& areas, engine::Transform* parent,
                                 const EdibleValueTable& edibleValues);

}  // namespace Game::Scripts::Economy
