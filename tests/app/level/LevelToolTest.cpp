/*
 * Checks the level tool by running its entry point on a small level written to a temporary folder
 * and comparing the file, the printed text and the exit status afterwards. Expected positions come
 * from the game's own organiser, run on real edible prefabs, so tool and game cannot drift apart
 * unnoticed. Refused requests are compared byte for byte with the starting text, since a failed
 * run must leave the file alone. Two further tests stress very deep nesting, one through the
 * shipped program and one through the JSON writer alone. The last test loads a level as the game
 * does and checks which piles keep stored positions and which are laid out.
 */
#include "app/level/LevelTool.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/level/LevelJsonText.h"
#include "app/level/PileLayout.h"
#include "app/nomfare/LevelPrefabs.h"
#include "engine/content/LevelFile.h"
#include "engine/content/Prefab.h"
#include "engine/json/Json.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/EdibleOrganizerBehaviour.h"
#include "tests/app/RunProgram.h"
#include "tests/engine/json/SmallStack.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using engine::Json;
using Game::Scripts::Character::CharacterPrefabs;
using Game::Scripts::Character::EdibleBehaviour;
using Game::Scripts::Character::EdibleOrganizerBehaviour;

// A level in the files' own layout, with its keys in an order of its own ("character" before
// "piles") and a member the game does not read, both of which must survive the tool.
constexpr const char* LevelText = R"({
  "name": "Test",
  "designerNote": "keep me",
  "sky": {
    "top": "#5AA0F2",
    "horizon": "#CDE6FF",
    "bottom": "#F4F1E6"
  },
  "floor": {
    "size": [20, 30],
    "color": "#E8D9B5",
    "position": [0, 0, 0]
  },
  "bounds": {
    "min": [-9, -14],
    "max": [9, 14]
  },
  "areas": {
    "exchange": {
      "position": [-6, 0, 10],
      "size": [4, 4],
      "enterPoint": {
        "position": [-6, 0, 10]
      },
      "navigationTarget": [-6, 1.5, 10],
      "coinStartPoint": [-6, 1, 10],
      "coinSlots": [
        [-7.2, 0.2, 12.2],
        [-6.0, 0.2, 12.2]
      ]
    },
    "upgrade": {
      "position": [6, 0, 10],
      "size": [4, 4],
      "enterPoint": {
        "position": [6, 0, 10]
      },
      "navigationTarget": [6, 1.5, 10]
    },
    "nextLevel": {
      "position": [0, 0, 12],
      "size": [4, 3],
      "enterPoint": {
        "position": [0, 0, 12]
      },
      "navigationTarget": [0, 1.5, 12]
    }
  },
  "character": {
    "start": {
      "position": [0, 0, -12],
      "rotationY": 0
    }
  },
  "piles": [
    {
      "name": "Column",
      "edible": "Macaron",
      "position": [-4, 0, -6],
      "count": 4,
      "layout": {
        "kind": "Vertical"
      }
    },
    {
      "name": "Rows",
      "edible": "Sushi",
      "position": [4, 0, -6],
      "count": 7,
      "layout": {
        "kind": "Horizontal",
        "rowCount": 2,
        "xOffset": 0.1,
        "zOffset": 0.1
      }
    },
    {
      "name": "Ring",
      "edible": "Cookie",
      "position": [0, 0, 5],
      "count": 8,
      "layout": {
        "kind": "Circular",
        "circularRowCount": 1,
        "radiusMultiplier": 1.2,
        "distanceToCenter": 1,
        "radiusOffset": 0.5
      }
    },
    {
      "name": "Rings",
      "edible": "Pizza",
      "position": [3, 0, 3],
      "count": 10,
      "layout": {
        "kind": "Circular",
        "circularRowCount": 2,
        "radiusMultiplier": 1,
        "distanceToCenter": 0.5,
        "radiusOffset": 0.6
      }
    },
    {
      "name": "Triangle",
      "edible": "Donut",
      "position": [0, 0, -4],
      "count": 9,
      "layout": {
        "kind": "Triangular",
        "triangularCount": 2,
        "distanceToCenter": 3
      }
    },
    {
      "name": "Short",
      "edible": "Sushi",
      "position": [6, 0, 0],
      "count": 3,
      "layout": {
        "kind": "Horizontal",
        "rowCount": 5
      }
    },
    {
      "name": "Handmade",
      "edible": "HotDog",
      "position": [-3, 0, -5],
      "count": 2,
      "layout": {
        "kind": "None"
      },
      "items": [
        [0, 0, 0],
        [1.2, 0, 0]
      ]
    }
  ]
}
)";

// Reads in binary so that comparisons with LevelText are byte for byte, line endings included. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// unspoilt level file. Within one test the file carries over from one Tool call to the next unless
// the test rewrites it.
class LevelToolTest : public ::testing::Test {
protected:
    LevelToolTest() {
        // Organised loads edible prefabs by path and uses the result unchecked, so registration
        // has to come before any test body.
        CharacterPrefabs::Register();
        std::ofstream(file, std::ios::binary) << LevelText;
    }

    // The two streams are kept apart so a test can require that a refused run prints its message
    // on err and nothing on out.
    struct Run {
        int status = 0;
        std::string out;
        std::string err;
    };
    // Runs the tool inside the test process with the program name and the level file put before
    // the given arguments. Tool({"--all"}) therefore passes three entries: the name, the path and
    // --all.
    Run Tool(std::vector<std::string> args) const {
        args.insert(args.begin(), {"nomfare-level", file.string()});
        // These pointers borrow from the strings in args, so args must not grow or change once the
        // loop has filled argv.
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        std::ostringstream out, err;
        Run run;
        run.status = nomfare::LevelToolMain(static_cast<int>(argv.size()), argv.data(), out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    // Parses the file afresh at each call and returns its own copy. The parse result is
    // dereferenced directly, so the file must hold valid JSON at that point.
    Json Stored() const { return *engine::ParseJson(ReadFile(file)); }
    // Returns a reference into `level`, which must outlive it; pass a named Json, not the
    // temporary that Stored() returns. The first pile with the name wins, and a missing one
    // throws, which GoogleTest reports as a failure of the test.
    static const Json& PileOf(const Json& level, const std::string& name) {
        for (const Json& pile : level["piles"])
            if (pile["name"] == name)
                return pile;
        throw std::runtime_error("no pile " + name);
    }

    engine::testing::TestWorld world{0.02};
    engine::testing::TempFolder folder;
    // Built from folder.Path(), so it must stay declared after `folder`: members are initialised
    // in the order of declaration.
    std::filesystem::path file = folder.Path() / "Level_Test.json";
};

// What the organiser itself makes of `count` items of `edible` at the origin.
using Layout = bool (*)(EdibleOrganizerBehaviour&, std::vector<EdibleBehaviour*>&);
// The result can be shorter or longer than `count`, because a layout may drop items or clone them.
// `edible` must be a name EdibleFromName knows, as its result is used unchecked.
std::vector<glm::vec3> Organised(const char* edible, int count, Layout layout) {
    const auto type = nomfare::EdibleFromName(edible);
    const engine::Prefab* prefab = engine::Resources::Load(CharacterPrefabs::EdiblePath(*type));
    engine::GameObject* root = engine::GameObject::Create("Oracle");
    std::vector<EdibleBehaviour*> items;
    for (int i = 0; i < count; ++i)
        items.push_back(prefab->Instantiate(glm::vec3(0), glm::quat(1, 0, 0, 0), root->GetTransform())
                            ->GetComponent<EdibleBehaviour>());
    EdibleOrganizerBehaviour organizer;
    // An ASSERT macro cannot be used here: it returns without a value, and this function returns a
    // vector.
    EXPECT_TRUE(layout(organizer, items)) << edible;
    std::vector<glm::vec3> positions;
    // The positions are read from the root's children and not from `items`, so the answer is what
    // the organiser left in the scene, clones included.
    for (EdibleBehaviour* item : root->GetComponentsInChildren<EdibleBehaviour>(false))
        positions.push_back(item->GetTransform()->Position());
    // Removes this case's items before the next one is built. The positions are copies and stay
    // valid.
    engine::GameObject::DestroyImmediate(root);
    return positions;
}

TEST_F(LevelToolTest, EachLayoutStoresThePositionsTheOrganiserGives) {
    // A case without args uses the layout stored with the pile; otherwise the args replace or
    // adjust it. organisedCount can differ from the pile's count: Triangle with --count 12 is
    // compared with nine organised items, and Rows, a pile of seven, with three when only one
    // triangle is asked for.
    struct Case {
        const char* pile;
        std::vector<std::string> args;
        const char* edible;
        int organisedCount;  // items handed to the organiser
        Layout layout;
        const char* kind;  // stored in the file afterwards
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // Layout. Their numbers repeat those in LevelText or in args and must be changed together with
    // them. Triangle's layout sets only the triangle count and the distance, so the 1.0 and 0.0
    // passed to the organiser are what the tool must use for settings left out.
    const Case cases[] = {
        {"Column",
         {},
         "Macaron",
         4,
         [](auto& o, auto& e) { return o.OrganizeStackVertically(e); },
         "Vertical"},
        // Seven items in two rows: the seventh continues the second row.
        {"Rows",
         {},
         "Sushi",
         7,
         [](auto& o, auto& e) { return o.OrganizeStackHorizontally(e, 2, 0.1f, 0.1f); },
         "Horizontal"},
        {"Column",
         {"--layout", "horizontal", "--row-count", "3", "--x-offset", "0.3", "--z-offset", "0.5"},
         "Macaron",
         4,
         [](auto& o, auto& e) { return o.OrganizeStackHorizontally(e, 3, 0.3f, 0.5f); },
         "Horizontal"},
        // One ring holds fewer than the pile's eight: the rest are removed.
        {"Ring",
         {},
         "Cookie",
         8,
         [](auto& o, auto& e) { return o.OrganizeStackCircular(e, 1, 1.2f, 1.0f, 0.5f); },
         "Circular"},
        // Two rings hold more than ten: the first item is cloned.
        {"Rings",
         {},
         "Pizza",
         10,
         [](auto& o, auto& e) { return o.OrganizeStackCircular(e, 2, 1.0f, 0.5f, 0.6f); },
         "Circular"},
        {"Triangle",
         {},
         "Donut",
         9,
         [](auto& o, auto& e) { return o.OrganizeStackTriangular(e, 2, 1.0f, 3.0f, 0.0f); },
         "Triangular"},
        // Items the triangles' edges do not hold are left out (and the count follows).
        {"Triangle",
         {"--count", "12"},
         "Donut",
         9,
         [](auto& o, auto& e) { return o.OrganizeStackTriangular(e, 2, 1.0f, 3.0f, 0.0f); },
         "Triangular"},
        {"Rows",
         {"--layout", "triangular", "--triangular-count", "1", "--distance-to-center", "1.5"},
         "Sushi",
         3,
         [](auto& o, auto& e) { return o.OrganizeStackTriangular(e, 1, 1.0f, 1.5f, 0.0f); },
         "Triangular"},
    };
    for (const Case& c : cases) {
        // Each successful run rewrites the file, and Column, Rows and Triangle appear in more than
        // one case, so every case starts again from the original text. The temporary stream closes
        // at the end of the statement, before the tool opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << LevelText;
        std::vector<std::string> args{"--pile", c.pile};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run run = Tool(args);
        ASSERT_EQ(run.status, 0) << c.pile << ": " << run.err;

        const std::vector<glm::vec3> expected = Organised(c.edible, c.organisedCount, c.layout);
        // Two empty lists would pass every comparison below without testing anything.
        ASSERT_FALSE(expected.empty());
        // Held in a local because `pile` refers into it.
        const Json stored = Stored();
        const Json& pile = PileOf(stored, c.pile);
        EXPECT_EQ(pile["layout"]["kind"], c.kind) << c.pile;
        // The stored count follows the positions: the Triangle case asks for 12 and must store 9.
        // The size checks are ASSERTs because the loop below indexes by expected.size().
        ASSERT_EQ(pile["count"], expected.size()) << c.pile;
        ASSERT_EQ(pile["items"].size(), expected.size()) << c.pile;
        // Items are compared in order, not as a set. Stored positions are relative to the pile:
        // Column stands at (-4, 0, -6), yet its items must match those organised at the origin.
        // The tolerance leaves room for rounding in the written numbers.
        for (std::size_t i = 0; i < expected.size(); ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(pile["items"][i][axis].get<double>(), expected[i][axis], 1e-4)
                    << c.pile << " item " << i << " axis " << axis;
        // The game reads the file back with the positions.
        EXPECT_TRUE(engine::LevelFile::Load(file)) << c.pile;
    }
}

// Covers --all: one failing pile rejects the whole run, a good run changes only items, count and
// nothing around them, and repeating it changes nothing more.
TEST_F(LevelToolTest, RoundTripKeepsTheRestOfTheFileAndItsOrder) {
    const Json before = Stored();
    const Run run = Tool({"--all"});
    ASSERT_EQ(run.status, 1) << "the short pile fails the whole run";
    EXPECT_EQ(ReadFile(file), LevelText);

    // Without the short pile every pile with a layout gets positions and nothing else changes.
    Json level = before;
    auto& piles = level["piles"];
    // Index 5 is the pile named Short, counting from Column at 0; adding or moving piles in
    // LevelText shifts it.
    piles.erase(piles.begin() + 5);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << nomfare::LevelJsonText(level);
    // Kept only to show further down that the first good run really did change the file.
    const std::string written = ReadFile(file);
    ASSERT_EQ(Tool({"--all"}).status, 0);
    Json after = Stored();
    for (Json& pile : after["piles"]) {
        if (pile["name"] == "Handmade") {
            EXPECT_EQ(pile, PileOf(before, "Handmade")) << "a pile without a layout is left as it is";
            continue;
        }
        ASSERT_TRUE(pile.contains("items")) << pile["name"];
        EXPECT_EQ(pile["count"], pile["items"].size());
        // Undoes the two changes the tool may make, the added items and the adjusted count, so the
        // whole document can then be compared with the one it was given. The count has to be put
        // back because circular layouts can change it, as with the eight cookies in Ring.
        pile.erase("items");
        pile["count"] = PileOf(before, pile["name"].get<std::string>())["count"];
    }
    // ordered_json compares objects member by member in order.
    EXPECT_EQ(after, level);
    EXPECT_EQ(after["designerNote"], "keep me");

    // A second run finds the same positions and writes the same text; a dry run prints it and
    // leaves the file alone.
    const std::string once = ReadFile(file);
    EXPECT_NE(once, written);
    // This run starts from the counts the first one stored, not the original ones, so it also
    // shows that an adjusted count still fits its layout.
    ASSERT_EQ(Tool({"--all"}).status, 0);
    EXPECT_EQ(ReadFile(file), once);
    // With --dry-run the new level goes to the output stream, so `out` has to parse as a complete
    // level by itself.
    const Run dry =
        Tool({"--pile", "Column", "--layout", "circular", "--distance-to-center", "1", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(ReadFile(file), once);
    const auto printed = engine::ParseJson(dry.out);
    ASSERT_TRUE(printed) << dry.out;
    EXPECT_EQ(PileOf(*printed, "Column")["layout"]["kind"], "Circular");
    // The layout's text is the files' own: unchanged parts read exactly as before.
    EXPECT_EQ(nomfare::LevelJsonText(*engine::ParseJson(LevelText)), LevelText);
}

// Too few items is an error, while too many are trimmed: Triangle is refused here with 8 and
// accepted with 12 in the layout test. A temporary file left behind by a refused run would raise
// the folder's entry count above one.
TEST_F(LevelToolTest, APileShorterThanItsLayoutIsRefusedAndTheFileLeftAlone) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The messages are compared whole, so the wording is part of the test. A horizontal layout
    // needs at least one item for each place in a row, hence 5 against 3 for Short. For 100
    // triangles the message gives the limit of 5000 and not an exact need.
    const Case cases[] = {
        {{"--pile", "Short"},
         "nomfare-level: pile 'Short': Horizontal layout needs 5 items, the pile has 3\n"},
        {{"--pile", "Triangle", "--count", "8"},
         "nomfare-level: pile 'Triangle': Triangular layout needs 9 items, the pile has 8\n"},
        {{"--pile", "Column", "--layout", "horizontal", "--row-count", "6"},
         "nomfare-level: pile 'Column': Horizontal layout needs 6 items, the pile has 4\n"},
        {{"--pile", "Column", "--layout", "triangular", "--triangular-count", "100", "--distance-to-center",
          "40"},
         "nomfare-level: pile 'Column': Triangular layout needs more than 5000 items, the pile has 4\n"},
    };
    // The file is not rewritten between cases; each one relies on the refusal before it having
    // left the text intact.
    for (const Case& c : cases) {
        const Run run = Tool(c.args);
        EXPECT_NE(run.status, 0) << c.error;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile(file), LevelText) << c.error;
    }
    // Nothing is left beside the file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(LevelToolTest, BadRequestsGetAClearErrorAndChangeNothing) {
    // Broken.json fails to parse, while Incomplete.json is valid JSON that lacks required fields,
    // so the two reach different errors.
    std::ofstream(folder.Path() / "Broken.json") << "{ not json";
    std::ofstream(folder.Path() / "Incomplete.json") << R"({"name": "X"})";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Options are checked against the layout in force: Column is vertical in the file, so
    // --row-count is refused even though no --layout was given. The empty list passes only the
    // program name and the file. The Ring case reaches the limit of 5000 through a layout that
    // adds items, where a short pile is no obstacle.
    const Case cases[] = {
        {{"--pile", "Nowhere"}, "no pile named 'Nowhere' in"},
        {{"--pile", "Column", "--layout", "spiral"}, "unknown layout 'spiral'"},
        {{"--pile", "Column", "--row-count", "2"}, "--row-count does not apply to the vertical layout"},
        {{"--pile", "Handmade"}, "pile 'Handmade' has no layout"},
        {{"--all", "--layout", "vertical"}, "go with --pile"},
        {{}, "name one pile with --pile NAME, or give --all"},
        {{"--pile", "Ring", "--radius-multiplier", "1000"}, "would place more than 5000 edibles"},
    };
    for (const Case& c : cases) {
        const Run run = Tool(c.args);
        EXPECT_NE(run.status, 0) << c.error;
        // Only a part of the message is matched, since some messages go on to name the file.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(file), LevelText) << c.error;
    }
    const struct {
        std::filesystem::path path;
        const char* error;
    } files[] = {{folder.Path() / "Missing.json", "cannot read"},
                 {folder.Path() / "Broken.json", "not valid JSON"},
                 {folder.Path() / "Incomplete.json", "field 'sky' is missing"}};
    // Calls the entry point directly because Tool() always passes the fixture's own file.
    for (const auto& f : files) {
        // Keeps the text alive for as long as argv points into it.
        const std::string path = f.path.string();
        const char* argv[] = {"nomfare-level", path.c_str(), "--all"};
        std::ostringstream out, err;
        EXPECT_NE(nomfare::LevelToolMain(3, argv, out, err), 0);
        EXPECT_NE(err.str().find(f.error), std::string::npos) << err.str();
    }
}

// The shipped tool on files nested far too deep (an unused member 10,000 deep, a read one a million
// deep): a clear error naming the file and the member, never a crash, and the file left as it was.
TEST_F(LevelToolTest, TheToolRefusesDeeplyNestedFilesNamingTheField) {
    const std::string text(LevelText);
    // The extra member goes in just before this key, and so ends with a comma and the indentation
    // the key had. The floor case thus puts a second "floor" ahead of the file's own.
    const std::size_t at = text.find("\"designerNote\"");
    // nested(3) gives [[[]]].
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        std::string name;
        std::string member;
        // The path in the message is cut after four steps and ends in dots: junk and three
        // indices, or floor, size and two indices. This keeps it short however deep the file goes.
        const char* field;
    } cases[] = {
        {"Level_Junk.json", "\"junk\": " + nested(10000) + ",\n  ", "field 'junk[0][0][0]...'"},
        {"Level_Floor.json", "\"floor\": {\"size\": " + nested(1000000) + ", \"color\": \"#fff\"},\n  ",
         "field 'floor.size[0][0]...'"}};
    for (const Case& c : cases) {
        const std::filesystem::path path = folder.Path() / c.name;
        const std::string spoilt = text.substr(0, at) + c.member + text.substr(at);
        std::ofstream(path, std::ios::binary) << spoilt;
        // Runs as a separate process, so a stack overflow would show as a wrong exit status and
        // not end the test program. The path is quoted for the shell.
        const auto run = nomfare::testing::RunProgram(std::string(NOMFARE_LEVEL_TOOL) + " " +
                                                      nomfare::testing::Quoted(path.string()) + " --all");
        EXPECT_EQ(run.status, 1) << run.output;
        // Only the start of the output is shown on failure, in case the tool echoes the enormous
        // file.
        EXPECT_NE(run.output.find("Level file '" + path.generic_string() + "': " + c.field +
                                  " nests deeper than 64 levels"),
                  std::string::npos)
            << run.output.substr(0, 2000);
        EXPECT_EQ(ReadFile(path), spoilt);
    }
}

// The files' layout is written without recursion: a value thousands of levels deep (arrays and
// objects by turns) writes on a small stack, one container a line, and reads back to the same text.
TEST(LevelJsonText, WritesValuesOfAnyDepthInTheFilesLayout) {
    constexpr std::size_t Depth = 3000;
    std::string compact;
    std::string expected;
    // Even levels are arrays and odd ones objects. The expected text begins with "[", then "{"
    // indented by 2 on the next line, then "k": [ indented by 4, and so on, two more spaces for
    // each level.
    for (std::size_t i = 0; i < Depth; ++i) {
        const bool array = i % 2 == 0;
        compact += array ? "[" : R"({"k":)";
        expected += (array ? "[\n" : "{\n") + std::string((i + 1) * 2, ' ') + (array ? "" : R"("k": )");
    }
    // An array of plain numbers stays on one line, as the coordinates in LevelText do.
    compact += "[1, 2]";
    expected += "[1, 2]";
    // Closes from the innermost level outwards. Each bracket gets the indentation of the line that
    // opened it, two spaces less than its contents. The test `i-- > 0` lets the unsigned counter
    // handle level 0 and then stop.
    for (std::size_t i = Depth; i-- > 0;) {
        compact += i % 2 == 0 ? "]" : "}";
        expected += "\n" + std::string(i * 2, ' ') + (i % 2 == 0 ? "]" : "}");
    }
    expected += "\n";
    // Parsing, writing and destroying the values all happen inside the lambda, so recursion in any
    // of them would count against the small stack.
    engine::testing::RunOnSmallStack([&] {
        // The depth limit is raised to 3001: the 3000 wrapping containers and the [1, 2] inside
        // them.
        const auto value = engine::ParseJson(compact, nullptr, static_cast<int>(Depth) + 1);
        ASSERT_TRUE(value.has_value());
        const std::string written = nomfare::LevelJsonText(*value);
        // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure,
        // and the indentation alone comes to 18 million spaces.
        EXPECT_TRUE(written == expected) << "the layout differs from its first lines:\n"
                                         << written.substr(0, 400);
        const auto reread = engine::ParseJson(written, nullptr, static_cast<int>(Depth) + 1);
        ASSERT_TRUE(reread.has_value());
        EXPECT_TRUE(nomfare::LevelJsonText(*reread) == written);
    });
}

// Stored positions take precedence when the game loads a level; piles without them get their
// layout at load. Piles are addressed by their index in LevelText: 0 is Column, 1 Rows, 2 Ring and
// 5 Short.
TEST_F(LevelToolTest, TheGameUsesStoredPositionsAndLaysOutTheRest) {
    ASSERT_EQ(Tool({"--pile", "Rows"}).status, 0);
    auto read = engine::LevelFile::Load(file);
    ASSERT_TRUE(read);
    // A copy, so read.level still holds the piles as loaded when Column is laid out separately
    // below.
    engine::LevelData level = *read.level;
    const std::vector<glm::vec3> stored = level.piles[1].items;
    ASSERT_EQ(stored.size(), 7u);
    // A stored list is used as it is, even one the layout would not give.
    level.piles[2].items = {{1, 0, 0}, {2, 0, 0}};
    // Matches the count to the two positions just set, in place of the eight that Ring has in the
    // file.
    level.piles[2].count = 2;
    nomfare::LayOutPiles(level);
    EXPECT_EQ(level.piles[1].items, stored);
    EXPECT_EQ(level.piles[2].items, (std::vector<glm::vec3>{{1, 0, 0}, {2, 0, 0}}));
    // Without stored positions the layout runs at load, the same as the tool's.
    const nomfare::PileLayoutResult laid =
        nomfare::RunPileLayout(read.level->piles[0], read.level->piles[0].layout);
    ASSERT_TRUE(laid);
    EXPECT_EQ(level.piles[0].items, laid.positions);
    // A pile too short for its layout still comes out as a grid of all its items.
    EXPECT_EQ(level.piles[5].items.size(), 3u);
    // The tool refuses Short with this same sentence; at load it is only a warning and the level
    // still gets its pile.
    EXPECT_TRUE(
        world.Logs().Contains(engine::LogType::Warning, "Horizontal layout needs 5 items, the pile has 3"));
}

}  // namespace
