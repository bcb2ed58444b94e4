#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/nomfare/LevelPrefabs.h"
#include "engine/content/LevelFile.h"

namespace {

struct LevelShape {
    std::string name;
    int items = 0;
    int walls = 0;
    float floorArea = 0;
};

// Every shipped level (the content folder the tests run in) is stored laid out, with the level
// tool's item lists, and the levels grow in play order: none has less food, fewer walls or a
// smaller floor than the one before it, and the last has clearly more of each than the first.
TEST(LevelCurveTest, TwelveLaidOutLevelsGrowFromTheFirstToTheLast) {
    std::vector<LevelShape> levels;
    for (const std::filesystem::path& path :
         engine::LevelFile::List(std::filesystem::path("content") / "levels")) {
        auto read = engine::LevelFile::Load(path);
        ASSERT_TRUE(read) << read.error;
        LevelShape shape{read.level->name, 0, static_cast<int>(read.level->walls.size()),
                         read.level->floor.size.x * read.level->floor.size.y};
        for (const engine::LevelPile& pile : read.level->piles) {
            EXPECT_FALSE(pile.items.empty()) << path.filename() << " pile " << pile.name << " is laid out";
            shape.items += static_cast<int>(pile.items.size());
        }
        levels.push_back(shape);
    }
    ASSERT_GE(levels.size(), 12u);
    std::stable_sort(levels.begin(), levels.end(), [](const LevelShape& a, const LevelShape& b) {
        return nomfare::LevelNameLess(a.name, b.name);
    });
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const LevelShape &before = levels[i - 1], &level = levels[i];
        EXPECT_GE(level.items, before.items) << "food of level " << level.name;
        EXPECT_GE(level.walls, before.walls) << "walls of level " << level.name;
        EXPECT_GE(level.floorArea, before.floorArea) << "floor of level " << level.name;
    }
    EXPECT_GE(levels.back().items, 3 * levels.front().items);
    EXPECT_GE(levels.back().walls, 4 * std::max(levels.front().walls, 1));
    EXPECT_GT(levels.back().floorArea, 1.5f * levels.front().floorArea);
}

}  // namespace
