#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/nomfare/LevelPrefabs.h"
#include "tests/app/RunProgram.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

TEST(LevelNameOrder, NumbersOfAnyLengthInNumberOrderThenTheRest) {
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"2", "10", true},
        {"10", "2", false},
        {"99999999999999999999999", "100000000000000000000000", true},
        {"9", "99999999999999999999999", true},
        {"007", "7", false},
        {"7", "007", false},
        {"0", "00", false},
        {"12", "Bonus", true},
        {"Bonus", "12", false},
        {"1a", "2", false},
        {"Alpha", "Bonus", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomfare::LevelNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

std::string ShippedLevel(const char* file) {
    std::ifstream in(std::string(NOMFARE_SOURCE_DIR) + "/content/levels/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped game on a content folder with a level named by a number too big for any integer and a
// level whose floor size is nested a million deep: the bad file is reported by name and field, and
// the game plays the others (the bot completes the first; the run ends on that event, not after a
// number of frames that a slow start could outlast).
TEST(BadContent, TheGameReportsTheBadLevelAndPlaysTheOthers) {
    engine::testing::TempFolder content;
    engine::testing::TempFolder data;
    std::filesystem::create_directories(content.Path() / "levels");
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(content.Path() / "levels" / name, std::ios::binary) << text;
    };
    std::string huge = ShippedLevel("Level_1.json");
    const std::size_t name = huge.find("\"name\": \"1\"");
    ASSERT_NE(name, std::string::npos);
    huge.replace(name, 11, "\"name\": \"99999999999999999999999\"");
    write("Level_99999999999999999999999.json", huge);
    // The good level the bot plays: the first level's layout, which a fresh profile can finish.
    write("Level_2.json", ShippedLevel("Level_1.json"));
    std::string deep = ShippedLevel("Level_3.json");
    const std::size_t floor = deep.find("\"floor\": {");
    ASSERT_NE(floor, std::string::npos);
    deep.insert(floor + 10, "\"size\": " + std::string(1000000, '[') + std::string(1000000, ']') + ", ");
    write("Level_3.json", deep);
    // The built-in service's configuration comes with the content, as in the shipped folder.
    std::filesystem::copy_file(std::string(NOMFARE_SOURCE_DIR) + "/content/gm-service.json",
                               content.Path() / "gm-service.json");

    const auto run = nomfare::testing::RunProgram(
        std::string(NOMFARE_GAME) + " --headless --autoplay --levels 1 --content " +
        nomfare::testing::Quoted(content.Path().string()) + " --data-dir " +
        nomfare::testing::Quoted(data.Path().string()));
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string bad = (content.Path() / "levels" / "Level_3.json").generic_string();
    EXPECT_NE(
        run.output.find("Level file '" + bad + "': field 'floor.size[0][0]...' nests deeper than 64 levels"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nomfare: level 1 started"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nomfare: level 1 completed"), std::string::npos) << run.output;
}

}  // namespace
