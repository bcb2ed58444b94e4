#pragma once
// Level data read from content/levels/*.json: the sky, the floor, walls and the invisible bounds of
// the play field, the three areas (exchange, upgrade, next level) with their points, the piles of
// items with their layout, and the character's start. Reading never throws: a malformed or
// incomplete file gives no level and a message naming the file and the field.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Color.h"
#include "engine/json/Json.h"

namespace engine {

// A point with a heading: degrees about the vertical axis.
struct LevelPose {
    glm::vec3 position{0};
    float rotationY = 0;
    glm::quat Rotation() const { return glm::angleAxis(glm::radians(rotationY), glm::vec3(0, 1, 0)); }
};

struct LevelSky {
    Color top{0.35f, 0.62f, 0.95f};
    Color horizon{0.80f, 0.90f, 1.00f};
    Color bottom{0.95f, 0.95f, 0.90f};
};

struct LevelFloor {
    glm::vec3 position{0};
    glm::vec2 size{20, 20};  // x and z
    Color color{0.85f, 0.80f, 0.70f};
};

struct LevelWall {
    std::string name;
    glm::vec3 position{0};
    glm::vec3 size{1};
    float rotationY = 0;
    Color color{0.7f, 0.7f, 0.75f};
};

// The invisible walls around the play field: a rectangle on the floor (x, z) and their height.
struct LevelBounds {
    glm::vec2 min{-10, -10};
    glm::vec2 max{10, 10};
    float height = 3;
    float thickness = 0.5f;
};

struct LevelArea {
    glm::vec3 position{0};
    glm::vec2 size{3, 3};  // of the trigger volume on the floor, x and z
    float rotationY = 0;
    LevelPose enterPoint;           // where the character is placed on entry
    glm::vec3 navigationTarget{0};  // where the guiding arrow points
};

struct LevelExchangeArea : LevelArea {
    glm::vec3 coinStartPoint{0};
    std::vector<glm::vec3> coinSlots;
    glm::vec3 pointLabel{0};
};

struct LevelNextLevelArea : LevelArea {
    std::optional<glm::vec3> walkTarget;  // where the character walks to on entry, if anywhere
};

struct LevelAreas {
    LevelExchangeArea exchange;
    LevelArea upgrade;
    LevelNextLevelArea nextLevel;
};

struct LevelPileLayout {
    enum class Kind { None, Vertical, Horizontal, Circular, Triangular };
    Kind kind = Kind::None;
    int rowCount = 1;            // Horizontal
    float xOffset = 0;           // Horizontal
    float zOffset = 0;           // Horizontal
    int circularRowCount = 1;    // Circular
    int triangularCount = 1;     // Triangular
    float radiusMultiplier = 1;  // Circular, Triangular
    float distanceToCenter = 0;  // Circular, Triangular
    float radiusOffset = 0;      // Circular, Triangular

    static const char* KindName(Kind kind);
    static std::optional<Kind> KindFromName(std::string_view name);
};

struct LevelPile {
    std::string name;
    std::string edible;  // the kind of item, by name
    glm::vec3 position{0};
    int count = 0;
    LevelPileLayout layout;
    // Item positions relative to the pile, as laid out; empty when the layout is to be applied.
    std::vector<glm::vec3> items;
};

struct LevelData {
    std::string name;
    LevelSky sky;
    LevelFloor floor;
    std::vector<LevelWall> walls;
    LevelBounds bounds;
    LevelAreas areas;
    std::vector<LevelPile> piles;
    LevelPose characterStart;

    int TotalItemCount() const;
};

class LevelFile {
public:
    struct Result {
        std::optional<LevelData> level;
        std::string error;  // empty on success
        explicit operator bool() const { return level.has_value(); }
    };

    // Upper bounds that keep a hostile file from asking for unbounded memory.
    static constexpr int MaxItemsPerPile = 5000;
    static constexpr std::uintmax_t MaxFileBytes = 8u << 20;

    // Reads level JSON; `fileName` is only used in the error message.
    static Result Parse(std::string_view text, std::string_view fileName);
    static Result FromJson(const Json& json, std::string_view fileName);
    // Reads a file; a failure is also written to the error log.
    static Result Load(const std::filesystem::path& path);

    static Json ToJson(const LevelData& level);
    // Writes the level as indented JSON; false (with `error` set) when the file cannot be written.
    static bool Save(const LevelData& level, const std::filesystem::path& path, std::string* error = nullptr);

    // The *.json files of a folder, sorted by name; empty when the folder does not exist.
    static std::vector<std::filesystem::path> List(const std::filesystem::path& folder);
};

}  // namespace engine
