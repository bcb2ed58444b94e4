/*
 * Checks that level files are read, rejected with a useful message, and written back without loss.
 * ValidLevel supplies one complete level as JSON. The first test reads it and compares the fields,
 * while the second spoils a single part at a time and looks for the name of that part in the
 * error. The last test goes through the disk, with a path that does not exist, the shipped levels,
 * and a saved copy in the temporary folder.
 */
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/content/LevelFile.h"
#include "engine/testing/TestWorld.h"

using engine::Json;
using engine::LevelFile;

namespace {

// Mixes the accepted forms on purpose: colors as hex text and as numbers, a wall and a pile
// without names, and one pile given by count and layout beside one given by listed items. The
// failure cases index into it, so its order and counts must not change without them.
Json ValidLevel() {
    // The fields shared by the three areas. Exchange and nextLevel add their own to the result
    // below.
    auto area = [](double x) {
        return Json{{"position", {x, 0, 5}},
                    {"size", {3, 3}},
                    {"enterPoint", {{"position", {x, 0, 5}}, {"rotationY", 90}}},
                    {"navigationTarget", {x, 1, 5}}};
    };
    Json exchange = area(-5);
    exchange["coinStartPoint"] = {-5, 1, 5};
    exchange["coinSlots"] = Json::array({Json{-6, 0, 7}, Json{-5, 0, 7}});
    Json nextLevel = area(0);
    nextLevel["walkTarget"] = {0, 0, 12};
    return Json{
        {"name", "7"},
        {"sky", {{"top", "#336699"}}},
        {"floor", {{"size", {20, 30}}, {"color", {0.5, 0.5, 0.5}}}},
        {"walls",
         Json::array({Json{{"position", {0, 0.5, 0}}, {"size", {4, 1, 0.5}}, {"color", "#808080ff"}}})},
        {"bounds", {{"min", {-9, -14}}, {"max", {9, 14}}}},
        {"areas", {{"exchange", exchange}, {"upgrade", area(5)}, {"nextLevel", nextLevel}}},
        {"piles", Json::array({Json{{"edible", "Donut"},
                                    {"position", {1, 0, 2}},
                                    {"count", 4},
                                    {"layout", {{"kind", "Vertical"}}}},
                               Json{{"name", "Line"},
                                    {"edible", "Taco"},
                                    {"position", {0, 0, 0}},
                                    {"items", Json::array({Json{0, 0, 0}, Json{1, 0, 0}})}}})},
        {"character", {{"start", {{"position", {0, 0, -10}}, {"rotationY", 180}}}}},
    };
}

TEST(LevelFileTest, ReadsEveryPartOfALevel) {
    const auto result = LevelFile::FromJson(ValidLevel(), "Level_7.json");
    ASSERT_TRUE(result) << result.error;
    const engine::LevelData& level = *result.level;
    EXPECT_EQ(level.name, "7");
    EXPECT_EQ(level.sky.top, engine::Color::FromBytes(0x33, 0x66, 0x99));
    EXPECT_EQ(level.floor.size, glm::vec2(20, 30));
    ASSERT_EQ(level.walls.size(), 1u);
    // The wall has no name in the JSON, so it gets one from its index.
    EXPECT_EQ(level.walls[0].name, "Wall_0");
    EXPECT_EQ(level.bounds.max, glm::vec2(9, 14));
    EXPECT_FLOAT_EQ(level.areas.upgrade.enterPoint.rotationY, 90);
    EXPECT_EQ(level.areas.exchange.coinSlots.size(), 2u);
    EXPECT_EQ(level.areas.exchange.pointLabel,
              level.areas.exchange.coinStartPoint);  // defaults to the coin start
    ASSERT_TRUE(level.areas.nextLevel.walkTarget.has_value());
    EXPECT_EQ(*level.areas.nextLevel.walkTarget, glm::vec3(0, 0, 12));
    ASSERT_EQ(level.piles.size(), 2u);
    EXPECT_EQ(level.piles[0].name, "Pile_0");
    EXPECT_EQ(level.piles[0].layout.kind, engine::LevelPileLayout::Kind::Vertical);
    EXPECT_EQ(level.piles[1].count, 2);  // counted from the listed items
    // 4 from the count of the first pile and 2 from the items listed in the second.
    EXPECT_EQ(level.TotalItemCount(), 6);
    EXPECT_EQ(level.characterStart.position, glm::vec3(0, 0, -10));

    // Written out and read back, it is the same level.
    const auto again = LevelFile::FromJson(LevelFile::ToJson(level), "copy");
    ASSERT_TRUE(again) << again.error;
    // Comparing the text covers every field ToJson writes. A field it left out would be missing on
    // both sides and go unnoticed.
    EXPECT_EQ(engine::DumpJson(LevelFile::ToJson(*again.level)), engine::DumpJson(LevelFile::ToJson(level)));
}

TEST(LevelFileTest, MalformedOrIncompleteLevelsNameTheFileAndTheField) {
    // Each case pairs one edit of the valid level with the part of the message that must name the
    // damaged field, including its index in a list.
    struct Case {
        const char* field;  // expected in the message
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"'sky' is missing", [](Json& j) { j.erase("sky"); }},
        {"'name' must be a string", [](Json& j) { j["name"] = 7; }},
        {"'floor.size[0]' must be greater than 0",
         [](Json& j) {
             // Zero is the edge of the range: a size must be greater than 0, not merely
             // non-negative.
             j["floor"]["size"] = {0, 5};
         }},
        {"'floor.size' must be an array of 2 numbers",
         [](Json& j) {
             j["floor"]["size"] = {1, 2, 3};
         }},
        {"'walls[0].color'", [](Json& j) { j["walls"][0]["color"] = "#GG0000"; }},
        {"'walls[0].size[2]'",
         [](Json& j) {
             j["walls"][0]["size"] = {1, 1, -1};
         }},
        {"'bounds.max'",
         [](Json& j) {
             // -20 lies below the minimum x of -9, and the message must blame the maximum.
             j["bounds"]["max"] = {-20, 14};
         }},
        {"'areas.exchange' is missing", [](Json& j) { j["areas"].erase("exchange"); }},
        {"'areas.upgrade.enterPoint.position' must be an array",
         [](Json& j) { j["areas"]["upgrade"]["enterPoint"]["position"] = "here"; }},
        {"'areas.nextLevel.navigationTarget' is missing",
         [](Json& j) { j["areas"]["nextLevel"].erase("navigationTarget"); }},
        {"'areas.exchange.coinSlots' must list",
         [](Json& j) { j["areas"]["exchange"]["coinSlots"] = Json::array(); }},
        {"'areas.exchange.coinSlots[1][0]' must be a number",
         [](Json& j) {
             // One bad number deep in a list has to be reported with both indices, the slot and
             // then the coordinate.
             j["areas"]["exchange"]["coinSlots"][1] = {"x", 0, 0};
         }},
        {"'piles' must be an array", [](Json& j) { j["piles"] = Json::object(); }},
        {"'piles[0].edible' is missing", [](Json& j) { j["piles"][0].erase("edible"); }},
        {"'piles[0].count' must be between 1 and 5000", [](Json& j) { j["piles"][0]["count"] = 1000000000; }},
        {"'piles[0].count' must be a whole number", [](Json& j) { j["piles"][0]["count"] = 2.5; }},
        {"'piles[0].layout.kind'", [](Json& j) { j["piles"][0]["layout"]["kind"] = "Spiral"; }},
        {"'piles[0].layout' is missing", [](Json& j) { j["piles"][0].erase("layout"); }},
        {"'piles[0].position[1]' must be a finite number",
         [](Json& j) {
             // 1e300 is a valid double but too large for a float, so it would turn infinite in a
             // glm::vec3.
             j["piles"][0]["position"] = {0, 1e300, 0};
         }},
        {"'piles[1].count' is 3 but 2 items are listed", [](Json& j) { j["piles"][1]["count"] = 3; }},
        {"'piles[0].layout.rowCount' is missing",
         [](Json& j) {
             // The Vertical layout of the valid level does without a rowCount, but Horizontal
             // cannot.
             j["piles"][0]["layout"] = {{"kind", "Horizontal"}};
         }},
        {"'character.start' is missing", [](Json& j) { j["character"] = Json::object(); }},
        {"'(top level)' must be an object", [](Json& j) { j = Json::array(); }},
    };
    for (const Case& c : cases) {
        // A fresh level for every case keeps one edit from hiding or causing the error of the
        // next.
        Json json = ValidLevel();
        c.spoil(json);
        // Going through text runs the JSON parser too, as for a file, and gives the message its
        // file name.
        const auto result = LevelFile::Parse(engine::DumpJson(json), "Level_7.json");
        EXPECT_FALSE(result) << c.field;
        // Two checks: the message must name the file and lead into a field, and that field must be
        // the spoiled one.
        EXPECT_NE(result.error.find("Level file 'Level_7.json': field "), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.field), std::string::npos) << result.error;
    }
    // Text that ends too early is no JSON at all, so the message has no field to name.
    const auto broken = LevelFile::Parse("{\"name\": ", "Level_8.json");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.error, "Level file 'Level_8.json': not valid JSON");
}

TEST(LevelFileTest, LoadingLogsFailuresAndReadsTheShippedLevels) {
    // The world captures the log, which lets the test see that a failed Load also writes an error
    // besides returning one.
    engine::testing::TestWorld world;
    const auto missing = LevelFile::Load("no/such/Level_404.json");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "Level file 'no/such/Level_404.json'"));

    const auto files = LevelFile::List(std::filesystem::path(NOMFARE_CONTENT_DIR) / "levels");
    // This has to be an ASSERT, because files.front() below needs a list that is not empty.
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        const auto level = LevelFile::Load(file);
        ASSERT_TRUE(level) << level.error;
        // A shipped file must be named after the level inside it: the name 7 belongs in
        // Level_7.json.
        EXPECT_EQ("Level_" + level.level->name + ".json", file.filename().string());
        EXPECT_GT(level.level->TotalItemCount(), 0);
    }

    const auto temp = std::filesystem::temp_directory_path() / "nomfare_level_roundtrip.json";
    const auto first = LevelFile::Load(files.front());
    ASSERT_TRUE(first);
    ASSERT_TRUE(LevelFile::Save(*first.level, temp));
    const auto reread = LevelFile::Load(temp);
    // Removed before the result is checked, so a failed read does not leave the file behind.
    std::filesystem::remove(temp);
    ASSERT_TRUE(reread) << reread.error;
    EXPECT_EQ(reread.level->TotalItemCount(), first.level->TotalItemCount());
}

}  // namespace
