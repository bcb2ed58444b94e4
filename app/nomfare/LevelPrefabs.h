#pragma once
// The level templates: one prefab per level file under "Levels/Level_<name>", each a root with the
// level behaviour, the floor, walls and invisible bounds, the three areas, the piles of food laid
// out as the file says and the player at its start.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/LevelFile.h"

namespace nomfare {

// Lays out every pile whose items are not listed yet with its organiser layout, writing the item
// positions (relative to the pile) back into `level`. Runs in the live world: the organiser works
// on real items, which are destroyed again at once.
void LayOutPiles(engine::LevelData& level);

// Registers the prefab of `level` under "Levels/Level_" + its name.
void RegisterLevelPrefab(const engine::LevelData& level);

// Reads, lays out and registers every level file of `folder`; returns the level names in play
// order (sorted by file name). Files that cannot be read are logged and left out.
std::vector<std::string> RegisterLevels(const std::filesystem::path& folder);

}  // namespace nomfare
