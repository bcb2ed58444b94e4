#include "app/nomfare/LevelPrefabs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/level/PileLayout.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/EdibleStackBehaviour.h"
#include "game/character/EdibleType.h"
#include "game/character/EdibleValueBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/economy/AreaPrefabs.h"
#include "game/loop/InGameController.h"
#include "game/loop/NomfareLevelBehaviour.h"

namespace nomfare {
namespace {

using Game::Scripts::Character::CharacterPrefabs;
using Game::Scripts::Character::EdibleStackBehaviour;
using Protokit::Game::Scripts::Controllers::PlayerController;

engine::GameObject* Slab(const std::string& name, engine::Transform* parent, glm::vec3 position,
                         glm::vec3 size, float rotationY, const std::shared_ptr<engine::Material>& material,
                         int layer) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(position);
    go->GetTransform()->SetLocalEulerAngles({0, rotationY, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    if (material)
        go->AddComponent<engine::MeshRenderer>(engine::Primitives::RoundedBox(size, 0.12f), material);
    if (layer >= 0)
        go->SetLayer(layer);
    return go;
}

void BuildLevel(engine::GameObject& root, const engine::LevelData& level) {
    engine::Transform* parent = root.GetTransform();
    // The level puts its own sky up when it starts.
    root.AddComponent<Game::Scripts::Behaviours::NomfareLevelBehaviour>()->_skybox =
        engine::Material::CreateSky(level.sky.top, level.sky.horizon, level.sky.bottom, 0.6f);

    const int wallLayer = engine::LayerMask::NameToLayer("Wall");
    // The floor: a slab whose top is at the floor's height.
    auto floorMaterial = engine::Material::Create(level.floor.color);
    Slab("Floor", parent, level.floor.position + glm::vec3(0, -0.5f, 0),
         {level.floor.size.x, 1.0f, level.floor.size.y}, 0, floorMaterial, -1);
    for (const engine::LevelWall& wall : level.walls)
        Slab(wall.name.empty() ? "Wall" : wall.name, parent, wall.position, wall.size, wall.rotationY,
             engine::Material::Create(wall.color), wallLayer);
    // The invisible bounds around the play field, under one object the player turns off for its
    // walk out through the next-level area (its body would stay behind them).
    engine::GameObject* boundsObject = engine::GameObject::Create("Bounds", parent);
    engine::Transform* bounds = boundsObject->GetTransform();
    const engine::LevelBounds& b = level.bounds;
    const glm::vec2 centre = (b.min + b.max) * 0.5f;
    const glm::vec2 extent = b.max - b.min;
    const float y = b.height * 0.5f;
    const float t = b.thickness;
    Slab("BoundNorth", bounds, {centre.x, y, b.max.y + t * 0.5f}, {extent.x + 2 * t, b.height, t}, 0, nullptr,
         wallLayer);
    Slab("BoundSouth", bounds, {centre.x, y, b.min.y - t * 0.5f}, {extent.x + 2 * t, b.height, t}, 0, nullptr,
         wallLayer);
    Slab("BoundEast", bounds, {b.max.x + t * 0.5f, y, centre.y}, {t, b.height, extent.y}, 0, nullptr,
         wallLayer);
    Slab("BoundWest", bounds, {b.min.x - t * 0.5f, y, centre.y}, {t, b.height, extent.y}, 0, nullptr,
         wallLayer);

    // The three areas, paying for food by the kinds' coin ranges.
    Game::Scripts::Economy::EdibleValueTable values;
    for (const auto& [type, range] : Game::Scripts::Character::EdibleValueBehaviour().EdibleValueDictionary)
        values[static_cast<int>(type)] = range;
    Game::Scripts::Economy::PlaceLevelAreas(level.areas, parent, values);

    // The piles, each a parent of its items, all under the level's food root that counts them.
    engine::GameObject* food = engine::GameObject::Create("Edibles", parent);
    for (const engine::LevelPile& pile : level.piles) {
        const auto type = EdibleFromName(pile.edible);
        if (!type)
            continue;  // refused when the level was read
        const engine::Prefab* edible = engine::Resources::Load(CharacterPrefabs::EdiblePath(*type));
        if (!edible)
            continue;
        engine::GameObject* pileObject =
            engine::GameObject::Create(pile.name.empty() ? "Pile" : pile.name, food->GetTransform());
        pileObject->GetTransform()->SetLocalPosition(pile.position);
        for (const glm::vec3& item : pile.items)
            edible->Instantiate(pile.position + item, glm::quat(1, 0, 0, 0), pileObject->GetTransform());
        pileObject->AddComponent<EdibleStackBehaviour>();
    }
    food->AddComponent<Game::Scripts::Character::EdibleBaseBehaviour>();

    // The player at the start.
    if (const engine::Prefab* player = engine::Resources::Load(CharacterPrefabs::PlayerPath))
        if (engine::GameObject* character =
                player->Instantiate(level.characterStart.position, level.characterStart.Rotation(), parent))
            if (auto* controller = character->GetComponentInChildren<PlayerController>(true))
                controller->_bounds = boundsObject;
}

// A plain grid for piles without a layout and without listed items.
std::vector<glm::vec3> Grid(int count, float spacing) {
    std::vector<glm::vec3> items;
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
    for (int i = 0; i < count; ++i)
        items.push_back({(static_cast<float>(i % side) - (side - 1) * 0.5f) * spacing, 0.3f,
                         (static_cast<float>(i / side) - (side - 1) * 0.5f) * spacing});
    return items;
}

}  // namespace

void LayOutPiles(engine::LevelData& level) {
    for (engine::LevelPile& pile : level.piles) {
        if (!pile.items.empty() || pile.count <= 0)
            continue;
        const auto type = EdibleFromName(pile.edible);
        if (!type) {
            engine::Log::Errorf("level {}: pile {} has an unknown food \"{}\"", level.name, pile.name,
                                pile.edible);
            continue;
        }
        const float spacing = CharacterPrefabs::RecipeOf(*type).radius * 2.4f;
        if (pile.layout.kind == engine::LevelPileLayout::Kind::None) {
            pile.items = Grid(pile.count, spacing);
            continue;
        }
        PileLayoutResult laid = RunPileLayout(pile, pile.layout);
        if (laid) {
            pile.items = std::move(laid.positions);
        } else {
            engine::Log::Warningf("level {}: {}; pile laid out in a grid", level.name, laid.error);
            pile.items = Grid(pile.count, spacing);
        }
        pile.count = static_cast<int>(pile.items.size());
    }
}

void RegisterLevelPrefab(const engine::LevelData& level) {
    auto data = std::make_shared<engine::LevelData>(level);
    engine::Resources::Register(
        std::string(Game::Scripts::Controllers::InGameController::LevelPathPrefix) + level.name,
        [data](engine::GameObject& root) { BuildLevel(root, *data); });
}

bool LevelNameLess(std::string_view a, std::string_view b) {
    const auto numeric = [](std::string_view name) {
        return !name.empty() &&
               std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Numbers first: mixing number order and text order in one comparison would not be an order.
    if (numeric(a) != numeric(b))
        return numeric(a);
    if (!numeric(a))
        return a < b;
    // Compared as digit strings, so a number of any length orders without being converted.
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    };
    const std::string_view x = significant(a);
    const std::string_view y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

std::vector<RegisteredLevel> RegisterLevels(const std::filesystem::path& folder) {
    std::vector<RegisteredLevel> levels;
    for (const std::filesystem::path& path : engine::LevelFile::List(folder)) {
        auto result = engine::LevelFile::Load(path);
        if (!result)
            continue;
        LayOutPiles(*result.level);
        RegisterLevelPrefab(*result.level);
        RegisteredLevel entry{result.level->name, {}};
        for (const engine::LevelPile& pile : result.level->piles)
            if (const auto type = EdibleFromName(pile.edible); type && !pile.items.empty())
                entry.foodSizes.push_back(CharacterPrefabs::RecipeOf(*type).size);
        std::sort(entry.foodSizes.begin(), entry.foodSizes.end());
        entry.foodSizes.erase(std::unique(entry.foodSizes.begin(), entry.foodSizes.end()),
                              entry.foodSizes.end());
        levels.push_back(std::move(entry));
    }
    std::stable_sort(levels.begin(), levels.end(), [](const RegisteredLevel& a, const RegisteredLevel& b) {
        return LevelNameLess(a.name, b.name);
    });
    return levels;
}

int ArrivalMouthLevel(const RegisteredLevel& level) {
    if (level.foodSizes.empty())
        return 1;
    const std::size_t kinds = level.foodSizes.size();
    const float size = level.foodSizes[kinds >= 2 ? kinds - 2 : 0];
    // The character's mouth is five size units per mouth upgrade level.
    return std::max(1, static_cast<int>(std::ceil(size / 5.0f)));
}

int ArrivalUpgradeLevel(int playerLevel, int maxLevel) {
    return std::clamp(1 + (std::max(playerLevel, 1) - 1) * 3 / 4, 1, maxLevel);
}

}  // namespace nomfare
