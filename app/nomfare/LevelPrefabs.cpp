#include "app/nomfare/LevelPrefabs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

#include "app/level/PileLayout.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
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
#include "game/loop/LevelContentLoader.h"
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

// A level file read and laid out, with what its build needs beside it.
struct LevelBuild {
    engine::LevelData level;
    std::vector<ItemPlacement> placements;  // per item, piles in order
};

// Spawns a level's food pile by pile, a bounded number of items at a time.
struct FoodSpawner {
    std::shared_ptr<const LevelBuild> build;
    engine::Transform* food = nullptr;  // the level's food root
    std::size_t pile = 0;
    std::size_t item = 0;
    std::size_t flat = 0;  // index of the next item over all piles
    engine::GameObject* pileObject = nullptr;
    // While the level loads over several frames the food that will settle waits asleep too, so
    // the frames of the load simulate nothing nobody can reach yet; it wakes when the level starts.
    bool holdAsleep = false;
    std::vector<engine::Ref<engine::Rigidbody>> held;
    // Every item placed, in hierarchy order: the level's food holder counts these.
    std::vector<engine::Ref<Game::Scripts::Character::EdibleBehaviour>> placedEdibles;

    // Spawns up to `budget` items; true once every pile is complete.
    bool Spawn(int budget) {
        const std::vector<engine::LevelPile>& piles = build->level.piles;
        while (pile < piles.size()) {
            const engine::LevelPile& data = piles[pile];
            const auto type = EdibleFromName(data.edible);
            const engine::Prefab* edible =
                type ? engine::Resources::Load(CharacterPrefabs::EdiblePath(*type)) : nullptr;
            if (!edible) {
                // Refused when the level was read, or a kind without a prefab: nothing to place.
                flat += data.items.size() - item;
                item = 0;
                ++pile;
                continue;
            }
            if (!pileObject) {
                pileObject = engine::GameObject::Create(data.name.empty() ? "Pile" : data.name, food);
                pileObject->GetTransform()->SetLocalPosition(data.position);
            }
            for (; item < data.items.size(); ++item, ++flat) {
                if (budget-- <= 0)
                    return false;
                const ItemPlacement& at = build->placements[flat];
                engine::GameObject* placed =
                    edible->Instantiate(at.position, glm::quat(1, 0, 0, 0), pileObject->GetTransform());
                auto* behaviour =
                    placed ? placed->GetComponent<Game::Scripts::Character::EdibleBehaviour>() : nullptr;
                if (behaviour)
                    placedEdibles.emplace_back(behaviour);
                // The item found its body as it woke; a search by a base type casts every component.
                engine::Rigidbody* body = behaviour ? behaviour->GetRigidbody() : nullptr;
                if (!body && placed)
                    body = placed->GetComponent<engine::Rigidbody>();
                if (!body)
                    continue;
                body->SetContactGroup(at.contactGroup);
                if (!at.settles || holdAsleep)
                    body->Sleep();
                if (at.settles)
                    held.emplace_back(body);
            }
            // The pile knows its items once they are all there.
            pileObject->AddComponent<EdibleStackBehaviour>();
            pileObject = nullptr;
            item = 0;
            ++pile;
        }
        return true;
    }

    void WakeHeld() {
        for (auto& ref : held)
            if (engine::Rigidbody* body = ref.Get())
                body->WakeUp();
        held.clear();
    }
};

void BuildLevel(engine::GameObject& root, const std::shared_ptr<const LevelBuild>& build) {
    const engine::LevelData& level = build->level;
    engine::Transform* parent = root.GetTransform();
    // The level puts its own sky up when it starts.
    auto* levelOwner = root.AddComponent<Game::Scripts::Behaviours::NomfareLevelBehaviour>();
    levelOwner->_skybox =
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

    // The piles, each a parent of its items, all under the level's food root that counts them;
    // then the player at the start. What does not fit in the first slice is built a slice per
    // frame behind the loading screen, and the level starts once the player is there.
    engine::GameObject* food = engine::GameObject::Create("Edibles", parent);
    auto spawner = std::make_shared<FoodSpawner>();
    spawner->build = build;
    spawner->food = food->GetTransform();
    // The holder is handed the items placed rather than searching a level of thousands for them.
    auto count = [food, spawner] {
        food->AddComponent<Game::Scripts::Character::EdibleBaseBehaviour>(std::move(spawner->placedEdibles));
    };
    // The level is told its player, so starting it does not search every item for the player.
    auto placePlayer = [parent, boundsObject, levelBehaviour = engine::Ref(levelOwner),
                        start = level.characterStart] {
        if (const engine::Prefab* player = engine::Resources::Load(CharacterPrefabs::PlayerPath))
            if (engine::GameObject* character = player->Instantiate(start.position, start.Rotation(), parent))
                if (auto* controller = character->GetComponentInChildren<PlayerController>(true)) {
                    controller->_bounds = boundsObject;
                    if (auto* owner = levelBehaviour.Get())
                        owner->SetPlayer(controller);
                }
    };
    if (spawner->Spawn(ItemsPerLoadSlice)) {
        count();
        placePlayer();
        return;
    }
    std::size_t placed = 0;
    for (const engine::LevelPile& pile : level.piles)
        placed += pile.items.size();
    // Every slice spawns a full budget until the last, so this many always finish the job.
    const std::size_t slices = (placed - spawner->flat + ItemsPerLoadSlice - 1) / ItemsPerLoadSlice;
    auto* loader = root.AddComponent<Game::Scripts::Behaviours::LevelContentLoader>();
    // The first slice's food joins the world with the level: it too waits asleep.
    for (auto& ref : spawner->held)
        if (engine::Rigidbody* body = ref.Get())
            body->Sleep();
    spawner->holdAsleep = true;
    for (std::size_t i = 0; i < slices; ++i)
        loader->Queue([spawner] { spawner->Spawn(ItemsPerLoadSlice); });
    // Then the food that has to settle wakes; the next frame counts the food, the last one of the
    // load places the player.
    loader->Queue([spawner] {
        spawner->Spawn(std::numeric_limits<int>::max());
        spawner->WakeHeld();
    });
    loader->Queue(count);
    loader->Queue(placePlayer);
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

std::vector<ItemPlacement> PlaceLevelItems(const engine::LevelData& level) {
    std::vector<ItemPlacement> placed;
    std::vector<float> radii;
    const engine::LevelFloor& floor = level.floor;
    const float floorTop = floor.position.y;
    const auto onFloor = [&](const glm::vec3& p) {
        return std::abs(p.x - floor.position.x) <= floor.size.x * 0.5f &&
               std::abs(p.z - floor.position.z) <= floor.size.y * 0.5f;
    };
    for (const engine::LevelPile& pile : level.piles) {
        const auto type = EdibleFromName(pile.edible);
        const float radius = type ? CharacterPrefabs::RecipeOf(*type).radius : 0.0f;
        // A pile placed into the floor sits on it, its lowest item on the floor and the others
        // as far apart as they were laid out.
        float lowest = std::numeric_limits<float>::max();
        for (const glm::vec3& item : pile.items)
            if (onFloor(pile.position + item))
                lowest = std::min(lowest, pile.position.y + item.y);
        const float lift = lowest < floorTop + radius ? floorTop + radius - lowest : 0.0f;
        for (const glm::vec3& item : pile.items) {
            ItemPlacement at;
            at.position = pile.position + item + glm::vec3(0, lift, 0);
            placed.push_back(at);
            radii.push_back(radius);
        }
    }

    // Neighbours by cell of a grid wider than any two radii together.
    constexpr float Cell = 1.5f;
    constexpr std::int64_t Reach = 1048575;
    const auto cellOf = [](float v) {
        return static_cast<std::int64_t>(
            std::clamp(std::floor(v / Cell), -static_cast<float>(Reach), static_cast<float>(Reach)));
    };
    const auto key = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (static_cast<std::uint64_t>(x + Reach + 1) << 42) |
               (static_cast<std::uint64_t>(y + Reach + 1) << 21) | static_cast<std::uint64_t>(z + Reach + 1);
    };
    // Calls `visit(j)` for the items of `cells` near item i until it returns true.
    const auto near = [&](const std::unordered_map<std::uint64_t, std::vector<std::size_t>>& cells,
                          std::size_t i, const auto& visit) {
        const glm::vec3& p = placed[i].position;
        const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells.end())
                        continue;
                    for (const std::size_t j : it->second)
                        if (j != i && visit(j))
                            return;
                }
    };
    const auto cellKey = [&](std::size_t i) {
        const glm::vec3& p = placed[i].position;
        return key(cellOf(p.x), cellOf(p.y), cellOf(p.z));
    };
    const auto apart = [&](std::size_t i, std::size_t j) {
        const glm::vec3 d = placed[i].position - placed[j].position;
        return std::sqrt(glm::dot(d, d));
    };

    // Contact groups: against the items placed clear before each one.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> clear;
    std::uint32_t next = ClearItemsGroup;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        bool inside = false;
        near(clear, i, [&](std::size_t j) {
            inside = apart(i, j) < 0.5f * (radii[i] + radii[j]);
            return inside;
        });
        if (inside) {
            placed[i].contactGroup = ++next;
        } else {
            placed[i].contactGroup = ClearItemsGroup;
            clear[cellKey(i)].push_back(i);
        }
    }
    // With nothing placed inside another, group 0 makes the same meetings without a group to keep.
    if (next == ClearItemsGroup)
        for (ItemPlacement& at : placed)
            at.contactGroup = 0;

    // Which items must settle: a clear item that overlaps another clear item or does not sit on
    // the floor. An item placed inside another waits asleep, and so does the item it is inside.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> all;
    for (std::size_t i = 0; i < placed.size(); ++i)
        all[cellKey(i)].push_back(i);
    constexpr float Touch = 0.005f;  // closer than touching by more than this is an overlap
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ItemPlacement& at = placed[i];
        if (at.contactGroup > ClearItemsGroup) {
            at.settles = false;
            continue;
        }
        bool overlaps = false, crowded = false;
        near(all, i, [&](std::size_t j) {
            if (apart(i, j) >= radii[i] + radii[j] - Touch)
                return false;
            overlaps = true;
            crowded = placed[j].contactGroup > ClearItemsGroup;
            return crowded;
        });
        const bool resting = onFloor(at.position) && std::abs(at.position.y - radii[i] - floorTop) < Touch;
        at.settles = !crowded && (overlaps || !resting);
    }
    return placed;
}

void RegisterLevelPrefab(const engine::LevelData& level) {
    auto build = std::make_shared<LevelBuild>();
    build->level = level;
    build->placements = PlaceLevelItems(level);
    engine::Resources::Register(
        std::string(Game::Scripts::Controllers::InGameController::LevelPathPrefix) + level.name,
        [build](engine::GameObject& root) { BuildLevel(root, build); });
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
