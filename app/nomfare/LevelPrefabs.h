#pragma once
// The level templates: one prefab per level file under "Levels/Level_<name>", each a root with the
// level behaviour, the floor, walls and invisible bounds, the three areas, the piles of food laid
// out as the file says and the player at its start.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/LevelFile.h"

namespace nomfare {

// Gives every pile whose item positions are not stored in its file (the level tool stores them)
// its positions now: its organiser layout run in the live world on real items, destroyed again at
// once, or a plain grid. The positions (relative to the pile) and the count go into `level`.
void LayOutPiles(engine::LevelData& level);

// Registers the prefab of `level` under "Levels/Level_" + its name.
void RegisterLevelPrefab(const engine::LevelData& level);

// How many food items a level builds per frame while it loads: a level with more is built over
// several frames behind the loading screen and starts when complete; one with fewer at once.
inline constexpr int ItemsPerLoadSlice = 1000;

// The contact group of the items placed clear in a level where some are placed inside others: they
// meet each other and the bodies in no group (the floor, the walls, the player), not the others.
inline constexpr std::uint32_t ClearItemsGroup = 1;

// Where and how a level's item starts.
struct ItemPlacement {
    glm::vec3 position{0};  // in the world; a pile placed into the floor sits on it
    // ClearItemsGroup for an item placed clear of the items before it (0 in a level where no item is
    // placed inside another: the same meetings without a group to keep); a group of its own for one
    // placed (almost) inside another, its centre nearer to that item's than half their two radii.
    // Such items cannot rest where they were put, and a few thousand on one spot would meet each
    // other in millions of pairs: in groups of their own they meet the floor, the walls and the
    // player, but no other food. Not even the clear items they are inside: each would pair with all
    // the items inside it, and waking it would wake them all through its island.
    std::uint32_t contactGroup = 0;
    // Whether it starts awake to settle: a clear item that overlaps another clear item or does not
    // sit on the floor. The others start asleep (resting items cost nothing until touched), and so
    // do items placed inside others and the items they are inside, until something wakes them.
    bool settles = true;
};

// The placement of every item of `level`, piles in order, then items.
std::vector<ItemPlacement> PlaceLevelItems(const engine::LevelData& level);

// The play order of level names: names of digits only first, in number order (of any length), then
// the other names in text order.
bool LevelNameLess(std::string_view a, std::string_view b);

struct RegisteredLevel {
    std::string name;
    std::vector<float> foodSizes;  // the sizes of the kinds of food it offers, smallest first, once each
};

// Reads, lays out and registers every level file of `folder`; returns the levels in play order
// (sorted by file name). Files that cannot be read are logged and left out.
std::vector<RegisteredLevel> RegisterLevels(const std::filesystem::path& folder);

// The mouth upgrade level a player arriving at `level` in ordinary play has at least: every kind of
// its food but the biggest fits (the biggest is what the level's coins are for).
int ArrivalMouthLevel(const RegisteredLevel& level);

// The speed and capacity upgrade level a player arriving at `playerLevel` in ordinary play has at
// least: about three for every four levels played before it (a bot that plays every level from the
// first buys a little more), up to `maxLevel`.
int ArrivalUpgradeLevel(int playerLevel, int maxLevel);

}  // namespace nomfare
