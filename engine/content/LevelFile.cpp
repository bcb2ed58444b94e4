/*
 * Turns level JSON into a LevelData and back. Loading runs from the file's text through Parse and
 * FromJson to Read, which walks the document section by section with a Reader. The first bad field
 * throws a FieldError, which FromJson turns into the message of a Result without a level, so a
 * caller gets either a whole level or one named problem. ToJson writes the same field names that
 * Read expects, so the two must change together.
 */
#include "engine/content/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/ReadFile.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A problem at a field; caught at the top of the reader and turned into the message.
struct FieldError {
    // Full path from the top of the document, such as "piles[2].layout.kind"; "(top level)" stands
    // for the document itself.
    std::string field;
    // Continues the sentence after the field's name, so it starts with a verb: "is missing", "must
    // be greater than 0".
    std::string problem;
};

// An empty path means the top level and gives the bare key, so "name" does not become ".name".
// Join("piles[2]", "count") gives "piles[2].count".
std::string Join(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string Index(std::string_view path, std::size_t i) {
    return fmt::format("{}[{}]", path, i);
}

// The article is part of the text because it goes straight into "must be ..., not {}". Whatever
// passes none of the tests is reported as null.
const char* TypeName(const Json& value) {
    if (value.is_object())
        return "an object";
    if (value.is_array())
        return "an array";
    if (value.is_string())
        return "a string";
    if (value.is_boolean())
        return "a boolean";
    if (value.is_number())
        return "a number";
    return "null";
}

// Typed reads of members, each naming the field it failed on.
class Reader {
public:
    const Json& Object(const Json& parent, std::string_view path, std::string_view key) const {
        const Json& value = Required(parent, path, key);
        if (!value.is_object())
            throw FieldError{Join(path, key), fmt::format("must be an object, not {}", TypeName(value))};
        return value;
    }
    // Absence gives a null pointer, but a member of the wrong type is still an error: optional
    // means it may be left out, not that it may be malformed.
    const Json* OptionalObject(const Json& parent, std::string_view path, std::string_view key) const {
        const Json* value = JsonFind(parent, key);
        if (value && !value->is_object())
            throw FieldError{Join(path, key), fmt::format("must be an object, not {}", TypeName(*value))};
        return value;
    }
    const Json& Array(const Json& parent, std::string_view path, std::string_view key) const {
        const Json& value = Required(parent, path, key);
        if (!value.is_array())
            throw FieldError{Join(path, key), fmt::format("must be an array, not {}", TypeName(value))};
        return value;
    }
    const Json* OptionalArray(const Json& parent, std::string_view path, std::string_view key) const {
        const Json* value = JsonFind(parent, key);
        if (value && !value->is_array())
            throw FieldError{Join(path, key), fmt::format("must be an array, not {}", TypeName(*value))};
        return value;
    }

    // The fallback stands in only for an absent member. An empty string in the file is returned as
    // it is, so callers that need text, such as the level's name, test for that themselves.
    std::string String(const Json& parent, std::string_view path, std::string_view key, bool required,
                       std::string fallback = {}) const {
        const Json* value = JsonFind(parent, key);
        if (!value) {
            if (required)
                throw FieldError{Join(path, key), "is missing"};
            return fallback;
        }
        if (!value->is_string())
            throw FieldError{Join(path, key), fmt::format("must be a string, not {}", TypeName(*value))};
        return value->get<std::string>();
    }

    float Number(const Json& parent, std::string_view path, std::string_view key, bool required,
                 float fallback = 0) const {
        const Json* value = JsonFind(parent, key);
        if (!value) {
            if (required)
                throw FieldError{Join(path, key), "is missing"};
            return fallback;
        }
        return NumberValue(*value, Join(path, key));
    }

    // Only a value found in the file is checked against min and max. The fallback is returned
    // unchecked, so callers must pass one that is in range whenever the member is not required.
    int Integer(const Json& parent, std::string_view path, std::string_view key, bool required, int fallback,
                int min, int max) const {
        const Json* value = JsonFind(parent, key);
        if (!value) {
            if (required)
                throw FieldError{Join(path, key), "is missing"};
            return fallback;
        }
        const std::string field = Join(path, key);
        // Goes by how the number is stored, so 3 is accepted while 3.0, held as floating point, is
        // refused.
        if (!value->is_number_integer())
            throw FieldError{field, fmt::format("must be a whole number, not {}", TypeName(*value))};
        // A huge unsigned value would turn negative when cast to long long. Capping it at 2^62
        // keeps it positive and still far above any int, so 18446744073709551615 fails the range
        // check below as too large.
        const auto n =
            value->is_number_unsigned()
                ? static_cast<long long>(std::min<std::uint64_t>(value->get<std::uint64_t>(), 1ull << 62))
                : value->get<long long>();
        // Compared while still a long long: 5000000000 is refused here, where narrowing to int
        // first would lose its upper bits and could land in range.
        if (n < min || n > max)
            throw FieldError{field, fmt::format("must be between {} and {}, not {}", min, max, n)};
        return static_cast<int>(n);
    }

    glm::vec3 Vec3(const Json& parent, std::string_view path, std::string_view key, bool required,
                   glm::vec3 fallback = glm::vec3(0)) const {
        const Json* value = JsonFind(parent, key);
        if (!value) {
            if (required)
                throw FieldError{Join(path, key), "is missing"};
            return fallback;
        }
        return Vec3Value(*value, Join(path, key));
    }

    // Each component goes through NumberValue under its own index, so a bad second number is
    // reported as "floor.size[1]" and not just as "floor.size".
    glm::vec2 Vec2(const Json& parent, std::string_view path, std::string_view key, bool required,
                   glm::vec2 fallback = glm::vec2(0)) const {
        const Json* value = JsonFind(parent, key);
        if (!value) {
            if (required)
                throw FieldError{Join(path, key), "is missing"};
            return fallback;
        }
        const std::string field = Join(path, key);
        if (!value->is_array() || value->size() != 2)
            throw FieldError{field, "must be an array of 2 numbers"};
        return {NumberValue((*value)[0], Index(field, 0)), NumberValue((*value)[1], Index(field, 1))};
    }

    // Takes either a hex string or an array of 3 or 4 components from 0 to 1. An absent colour is
    // never an error, but a malformed one is, including an array of any other length, which drops
    // through to the last throw.
    Color ColorValue(const Json& parent, std::string_view path, std::string_view key, Color fallback) const {
        const Json* value = JsonFind(parent, key);
        if (!value)
            return fallback;
        const std::string field = Join(path, key);
        if (value->is_string()) {
            if (auto color = Color::TryFromHex(value->get_ref<const std::string&>()))
                return *color;
            throw FieldError{field, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
        }
        if (value->is_array() && (value->size() == 3 || value->size() == 4)) {
            // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour and a fourth number
            // overrides it.
            float c[4] = {0, 0, 0, 1};
            for (std::size_t i = 0; i < value->size(); ++i) {
                c[i] = NumberValue((*value)[i], Index(field, i));
                if (c[i] < 0 || c[i] > 1)
                    throw FieldError{Index(field, i), "must be between 0 and 1"};
            }
            return Color(c[0], c[1], c[2], c[3]);
        }
        throw FieldError{field, "must be a colour \"#RRGGBB\" or an array of 3 or 4 numbers"};
    }

    // Every float of the level passes through here, alone or as part of a vector or colour, so
    // this is the one place that sets the limit on magnitude.
    float NumberValue(const Json& value, const std::string& field) const {
        if (!value.is_number())
            throw FieldError{field, fmt::format("must be a number, not {}", TypeName(value))};
        const double d = value.get<double>();
        // Checked as a double, before the narrowing. The bound itself is accepted; near 1000000 a
        // float still resolves steps of 0.0625, and beyond that positions would grow coarser.
        if (!std::isfinite(d) || std::abs(d) > 1e6)
            throw FieldError{field, "must be a finite number within ±1000000"};
        return static_cast<float>(d);
    }

    // Takes a finished field name instead of a parent and key, so it serves array elements such as
    // "piles[0].items[3]" as well as the named members read by Vec3.
    glm::vec3 Vec3Value(const Json& value, const std::string& field) const {
        if (!value.is_array() || value.size() != 3)
            throw FieldError{field, "must be an array of 3 numbers"};
        return {NumberValue(value[0], Index(field, 0)), NumberValue(value[1], Index(field, 1)),
                NumberValue(value[2], Index(field, 2))};
    }

    // Written as a negated comparison so that NaN would fail along with zero and negatives. It
    // sees the narrowed float, so a positive number too small for one, such as 1e-60, has become 0
    // and is refused too.
    void Positive(float v, const std::string& field) const {
        if (!(v > 0))
            throw FieldError{field, "must be greater than 0"};
    }

private:
    const Json& Required(const Json& parent, std::string_view path, std::string_view key) const {
        const Json* value = JsonFind(parent, key);
        if (!value)
            throw FieldError{Join(path, key), "is missing"};
        return *value;
    }
};

// The position is required, while a missing rotationY means a heading of 0 degrees.
LevelPose ReadPose(const Reader& r, const Json& parent, std::string_view path, std::string_view key) {
    const Json& pose = r.Object(parent, path, key);
    const std::string at = Join(path, key);
    LevelPose out;
    out.position = r.Vec3(pose, at, "position", true);
    out.rotationY = r.Number(pose, at, "rotationY", false, 0);
    return out;
}

// Fills only the fields shared by the three areas, through a reference to the base struct. What
// the exchange and next level areas add is read afterwards in Read, which relies on this having
// thrown if the area was missing or not an object.
void ReadArea(const Reader& r, const Json& areas, std::string_view key, LevelArea& out) {
    const Json& area = r.Object(areas, "areas", key);
    const std::string at = Join("areas", key);
    out.position = r.Vec3(area, at, "position", true);
    out.size = r.Vec2(area, at, "size", true);
    r.Positive(out.size.x, Join(at, "size") + "[0]");
    r.Positive(out.size.y, Join(at, "size") + "[1]");
    out.rotationY = r.Number(area, at, "rotationY", false, 0);
    out.enterPoint = ReadPose(r, area, at, "enterPoint");
    out.navigationTarget = r.Vec3(area, at, "navigationTarget", true);
}

// A pile gets its item positions from a list or from a layout. Without a list both count and
// layout are required; an empty "items" array counts as no list. The name may come back empty,
// since only the caller knows the index for a default one.
LevelPile ReadPile(const Reader& r, const Json& value, const std::string& at) {
    if (!value.is_object())
        throw FieldError{at, fmt::format("must be an object, not {}", TypeName(value))};
    LevelPile pile;
    pile.name = r.String(value, at, "name", false);
    pile.edible = r.String(value, at, "edible", true);
    if (pile.edible.empty())
        throw FieldError{Join(at, "edible"), "must not be empty"};
    pile.position = r.Vec3(value, at, "position", true);

    if (const Json* items = r.OptionalArray(value, at, "items")) {
        const std::string field = Join(at, "items");
        // Tested before the loop, so an oversized list is refused before any of it is copied.
        if (items->size() > static_cast<std::size_t>(LevelFile::MaxItemsPerPile))
            throw FieldError{field, fmt::format("has more than {} items", LevelFile::MaxItemsPerPile)};
        for (std::size_t i = 0; i < items->size(); ++i)
            pile.items.push_back(r.Vec3Value((*items)[i], Index(field, i)));
    }
    // With items listed, count may be left out and becomes their number; without them it is
    // required, from 1 to 5000.
    const int count = r.Integer(value, at, "count", pile.items.empty(), static_cast<int>(pile.items.size()),
                                1, LevelFile::MaxItemsPerPile);
    // Two sources that disagree are an error rather than one silently winning: "count": 10 beside
    // 12 items is refused.
    if (!pile.items.empty() && count != static_cast<int>(pile.items.size()))
        throw FieldError{Join(at, "count"),
                         fmt::format("is {} but {} items are listed", count, pile.items.size())};
    pile.count = count;

    // A layout is read and kept even when items are listed. Only the count that belongs to the
    // chosen kind is required: Circular without circularRowCount fails, while its rowCount may be
    // left out and becomes 1. Fields of other kinds are still checked when present.
    if (const Json* layout = r.OptionalObject(value, at, "layout")) {
        const std::string lat = Join(at, "layout");
        const std::string kind = r.String(*layout, lat, "kind", true);
        const auto parsed = LevelPileLayout::KindFromName(kind);
        if (!parsed)
            throw FieldError{
                Join(lat, "kind"),
                fmt::format("\"{}\" is not one of None, Vertical, Horizontal, Circular, Triangular", kind)};
        LevelPileLayout& l = pile.layout;
        l.kind = *parsed;
        const bool horizontal = l.kind == LevelPileLayout::Kind::Horizontal;
        const bool circular = l.kind == LevelPileLayout::Kind::Circular;
        const bool triangular = l.kind == LevelPileLayout::Kind::Triangular;
        l.rowCount = r.Integer(*layout, lat, "rowCount", horizontal, 1, 1, LevelFile::MaxItemsPerPile);
        // The fallbacks from here on repeat the member defaults of LevelPileLayout; keep the two
        // equal, or a layout read from a file will differ from one built in code.
        l.xOffset = r.Number(*layout, lat, "xOffset", false, 0);
        l.zOffset = r.Number(*layout, lat, "zOffset", false, 0);
        l.circularRowCount = r.Integer(*layout, lat, "circularRowCount", circular, 1, 1, 100);
        l.triangularCount = r.Integer(*layout, lat, "triangularCount", triangular, 1, 1, 100);
        l.radiusMultiplier = r.Number(*layout, lat, "radiusMultiplier", false, 1);
        l.distanceToCenter = r.Number(*layout, lat, "distanceToCenter", false, 0);
        l.radiusOffset = r.Number(*layout, lat, "radiusOffset", false, 0);
    } else if (pile.items.empty()) {
        throw FieldError{Join(at, "layout"), "is missing (a pile needs item positions or a layout)"};
    }
    return pile;
}

// Sections are read in a fixed order and the first failure ends the read, so a file with several
// mistakes reports them one at a time. The local level is dropped when that happens.
LevelData Read(const Json& json) {
    Reader r;
    if (!json.is_object())
        throw FieldError{"(top level)", fmt::format("must be an object, not {}", TypeName(json))};
    LevelData level;
    level.name = r.String(json, "", "name", true);
    if (level.name.empty())
        throw FieldError{"name", "must not be empty"};

    const Json& sky = r.Object(json, "", "sky");
    // The colours already in the struct serve as fallbacks, so the sky object must be present but
    // may be empty.
    level.sky.top = r.ColorValue(sky, "sky", "top", level.sky.top);
    level.sky.horizon = r.ColorValue(sky, "sky", "horizon", level.sky.horizon);
    level.sky.bottom = r.ColorValue(sky, "sky", "bottom", level.sky.bottom);

    const Json& floor = r.Object(json, "", "floor");
    level.floor.position = r.Vec3(floor, "floor", "position", false, glm::vec3(0));
    level.floor.size = r.Vec2(floor, "floor", "size", true);
    r.Positive(level.floor.size.x, "floor.size[0]");
    r.Positive(level.floor.size.y, "floor.size[1]");
    level.floor.color = r.ColorValue(floor, "floor", "color", level.floor.color);

    if (const Json* walls = r.OptionalArray(json, "", "walls")) {
        for (std::size_t i = 0; i < walls->size(); ++i) {
            const std::string at = Index("walls", i);
            const Json& w = (*walls)[i];
            if (!w.is_object())
                throw FieldError{at, fmt::format("must be an object, not {}", TypeName(w))};
            LevelWall wall;
            // The default name uses the position in the array, so an unnamed first wall is
            // "Wall_0". A name given as an empty string stays empty.
            wall.name = r.String(w, at, "name", false, fmt::format("Wall_{}", i));
            wall.position = r.Vec3(w, at, "position", true);
            wall.size = r.Vec3(w, at, "size", true);
            for (int axis = 0; axis < 3; ++axis)
                r.Positive(wall.size[axis], fmt::format("{}.size[{}]", at, axis));
            wall.rotationY = r.Number(w, at, "rotationY", false, 0);
            wall.color = r.ColorValue(w, at, "color", wall.color);
            level.walls.push_back(std::move(wall));
        }
    }

    const Json& bounds = r.Object(json, "", "bounds");
    level.bounds.min = r.Vec2(bounds, "bounds", "min", true);
    level.bounds.max = r.Vec2(bounds, "bounds", "max", true);
    // Strict on both axes, so a field of zero width or depth is refused: min [-10, -10] with max
    // [10, -10] fails on the second axis. The second component is z on the floor.
    if (!(level.bounds.min.x < level.bounds.max.x) || !(level.bounds.min.y < level.bounds.max.y))
        throw FieldError{"bounds.max", "must be greater than bounds.min on both axes"};
    // The default is tested by Positive as well, which costs nothing and keeps one path for both
    // cases.
    level.bounds.height = r.Number(bounds, "bounds", "height", false, level.bounds.height);
    r.Positive(level.bounds.height, "bounds.height");
    level.bounds.thickness = r.Number(bounds, "bounds", "thickness", false, level.bounds.thickness);
    r.Positive(level.bounds.thickness, "bounds.thickness");

    const Json& areas = r.Object(json, "", "areas");
    ReadArea(r, areas, "exchange", level.areas.exchange);
    ReadArea(r, areas, "upgrade", level.areas.upgrade);
    ReadArea(r, areas, "nextLevel", level.areas.nextLevel);
    const Json& exchange = *JsonFind(areas, "exchange");  // present: ReadArea checked it
    level.areas.exchange.coinStartPoint = r.Vec3(exchange, "areas.exchange", "coinStartPoint", true);
    // Falls back to coinStartPoint, so it has to be read after it.
    level.areas.exchange.pointLabel =
        r.Vec3(exchange, "areas.exchange", "pointLabel", false, level.areas.exchange.coinStartPoint);
    const Json& slots = r.Array(exchange, "areas.exchange", "coinSlots");
    // Both size limits come before the loop: at least one slot, and no copying of a list longer
    // than 256.
    if (slots.empty())
        throw FieldError{"areas.exchange.coinSlots", "must list at least one slot"};
    if (slots.size() > 256)
        throw FieldError{"areas.exchange.coinSlots", "has more than 256 slots"};
    for (std::size_t i = 0; i < slots.size(); ++i)
        level.areas.exchange.coinSlots.push_back(r.Vec3Value(slots[i], Index("areas.exchange.coinSlots", i)));
    const Json& nextLevel = *JsonFind(areas, "nextLevel");
    // Presence is tested first because no fallback point could mean "no target"; an absent member
    // must leave the optional empty. Once present, it has to be a valid vector.
    if (JsonFind(nextLevel, "walkTarget"))
        level.areas.nextLevel.walkTarget = r.Vec3(nextLevel, "areas.nextLevel", "walkTarget", true);

    const Json& piles = r.Array(json, "", "piles");
    int total = 0;
    for (std::size_t i = 0; i < piles.size(); ++i) {
        LevelPile pile = ReadPile(r, piles[i], Index("piles", i));
        // Covers a missing and an empty name alike, so the third pile becomes "Pile_2".
        if (pile.name.empty())
            pile.name = fmt::format("Pile_{}", i);
        total += pile.count;
        // Four piles of 5000 reach the limit exactly and pass; a fifth with one item fails as
        // "piles[4]". Testing after each pile also keeps the sum from overflowing, as it can never
        // exceed 25000. The message spells the limit out, so it must follow MaxItemsPerPile.
        if (total > LevelFile::MaxItemsPerPile * 4)
            throw FieldError{Index("piles", i), "takes the level past 20000 items"};
        level.piles.push_back(std::move(pile));
    }

    const Json& character = r.Object(json, "", "character");
    level.characterStart = ReadPose(r, character, "character", "start");
    return level;
}

Json Vec(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
Json Vec(const glm::vec2& v) {
    return Json::array({v.x, v.y});
}
// Always writes four numbers, which ColorValue accepts, and keeps the components unrounded where a
// hex form would cut them to 8 bits.
Json ColorJson(const Color& c) {
    return Json::array({c.r, c.g, c.b, c.a});
}
// In these braced lists each inner pair starts with a string, which makes the JSON library build
// an object and not an array of arrays.
Json PoseJson(const LevelPose& p) {
    return Json{{"position", Vec(p.position)}, {"rotationY", p.rotationY}};
}
// Writes the shared fields only; ToJson adds what the exchange and next level areas have on top.
Json AreaJson(const LevelArea& a) {
    return Json{{"position", Vec(a.position)},
                {"size", Vec(a.size)},
                {"rotationY", a.rotationY},
                {"enterPoint", PoseJson(a.enterPoint)},
                {"navigationTarget", Vec(a.navigationTarget)}};
}

}  // namespace

// These names are part of the file format, as both ToJson and KindFromName go through them;
// renaming one makes existing files that use it unreadable. The return after the switch covers a
// value outside the enum.
const char* LevelPileLayout::KindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "None";
        case Kind::Vertical:
            return "Vertical";
        case Kind::Horizontal:
            return "Horizontal";
        case Kind::Circular:
            return "Circular";
        case Kind::Triangular:
            return "Triangular";
    }
    return "None";
}

// Compares with KindName for each kind, so the match is exact and "circular" is refused. A new
// kind must be added to this list, to the switch above and to the message in ReadPile.
std::optional<LevelPileLayout::Kind> LevelPileLayout::KindFromName(std::string_view name) {
    for (Kind kind : {Kind::None, Kind::Vertical, Kind::Horizontal, Kind::Circular, Kind::Triangular})
        if (name == KindName(kind))
            return kind;
    return std::nullopt;
}

// Adds up count and not the size of items, which is empty for a pile that is still to be laid out.
int LevelData::TotalItemCount() const {
    int total = 0;
    for (const LevelPile& pile : piles)
        total += pile.count;
    return total;
}

// The level is set only when Read returns, so after either catch it is still empty and the Result
// tests false. FieldError does not derive from std::exception and needs its own handler.
LevelFile::Result LevelFile::FromJson(const Json& json, std::string_view fileName) {
    Result result;
    try {
        result.level = Read(json);
    } catch (const FieldError& e) {
        result.error = fmt::format("Level file '{}': field '{}' {}", fileName, e.field, e.problem);
    } catch (const std::exception& e) {
        result.error = fmt::format("Level file '{}': unreadable ({})", fileName, e.what());
    }
    return result;
}

// Text that is not valid JSON ends here with the parser's own description; only a parsed document
// reaches the field checks.
LevelFile::Result LevelFile::Parse(std::string_view text, std::string_view fileName) {
    JsonError error;
    auto json = ParseJson(text, &error);
    if (!json) {
        Result result;
        result.error = fmt::format("Level file '{}': {}", fileName, error.Describe());
        return result;
    }
    return FromJson(*json, fileName);
}

LevelFile::Result LevelFile::Load(const std::filesystem::path& path) {
    const std::string name = path.generic_string();
    Result result;
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        // The size is known before anything is read, so a file over the limit is turned away
        // without loading it; one of exactly 8388608 bytes passes.
        result.error = fmt::format("Level file '{}': cannot be read ({})", name, ec.message());
    } else if (size > MaxFileBytes) {
        result.error = fmt::format("Level file '{}': larger than {} bytes", name, MaxFileBytes);
    } else {
        const std::optional<std::string> text = ReadFile(path, MaxFileBytes);
        if (!text)
            result.error = fmt::format("Level file '{}': cannot be read", name);
        else
            result = Parse(*text, name);
    }
    // The one place that logs, for file errors and for those from Parse alike. Callers of Parse or
    // FromJson get the message only in the Result.
    if (!result)
        Log::Error(result.error);
    return result;
}

// Checks nothing: a level that breaks a rule of Read, such as one without coin slots, is written
// all the same and refused when read back.
Json LevelFile::ToJson(const LevelData& level) {
    Json walls = Json::array();
    for (const LevelWall& w : level.walls)
        walls.push_back(Json{{"name", w.name},
                             {"position", Vec(w.position)},
                             {"size", Vec(w.size)},
                             {"rotationY", w.rotationY},
                             {"color", ColorJson(w.color)}});
    Json exchange = AreaJson(level.areas.exchange);
    exchange["coinStartPoint"] = Vec(level.areas.exchange.coinStartPoint);
    exchange["pointLabel"] = Vec(level.areas.exchange.pointLabel);
    exchange["coinSlots"] = Json::array();
    for (const glm::vec3& slot : level.areas.exchange.coinSlots)
        exchange["coinSlots"].push_back(Vec(slot));
    Json nextLevel = AreaJson(level.areas.nextLevel);
    // Left out when empty, which Read takes as no target.
    if (level.areas.nextLevel.walkTarget)
        nextLevel["walkTarget"] = Vec(*level.areas.nextLevel.walkTarget);
    Json piles = Json::array();
    for (const LevelPile& p : level.piles) {
        const LevelPileLayout& l = p.layout;
        Json pile{{"name", p.name}, {"edible", p.edible}, {"position", Vec(p.position)}, {"count", p.count}};
        // Written for every pile, with the fields of all kinds, so a pile without items always has
        // the layout that ReadPile demands.
        pile["layout"] = Json{{"kind", LevelPileLayout::KindName(l.kind)},
                              {"rowCount", l.rowCount},
                              {"xOffset", l.xOffset},
                              {"zOffset", l.zOffset},
                              {"circularRowCount", l.circularRowCount},
                              {"triangularCount", l.triangularCount},
                              {"radiusMultiplier", l.radiusMultiplier},
                              {"distanceToCenter", l.distanceToCenter},
                              {"radiusOffset", l.radiusOffset}};
        // When items are written, count must equal their number or ReadPile refuses the file, so
        // code that edits the list has to update count too.
        if (!p.items.empty()) {
            pile["items"] = Json::array();
            for (const glm::vec3& item : p.items)
                pile["items"].push_back(Vec(item));
        }
        piles.push_back(std::move(pile));
    }
    return Json{
        {"name", level.name},
        {"sky",
         {{"top", ColorJson(level.sky.top)},
          {"horizon", ColorJson(level.sky.horizon)},
          {"bottom", ColorJson(level.sky.bottom)}}},
        {"floor",
         {{"position", Vec(level.floor.position)},
          {"size", Vec(level.floor.size)},
          {"color", ColorJson(level.floor.color)}}},
        {"walls", walls},
        {"bounds",
         {{"min", Vec(level.bounds.min)},
          {"max", Vec(level.bounds.max)},
          {"height", level.bounds.height},
          {"thickness", level.bounds.thickness}}},
        {"areas",
         {{"exchange", exchange}, {"upgrade", AreaJson(level.areas.upgrade)}, {"nextLevel", nextLevel}}},
        {"piles", piles},
        {"character", {{"start", PoseJson(level.characterStart)}}}};
}

// Replaces the whole content of an existing file. Binary mode keeps line ends as plain \n on every
// platform. The error pointer may be null, and on success its string is left untouched.
bool LevelFile::Save(const LevelData& level, const std::filesystem::path& path, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << DumpJson(ToJson(level), 2) << '\n';
    if (!out) {
        if (error)
            *error = fmt::format("Level file '{}': cannot be written", path.generic_string());
        return false;
    }
    return true;
}

// Looks at the folder itself, not at subfolders. If it cannot be opened, ec is set and the loop
// never starts; an error while stepping ends the loop and keeps the files found so far.
std::vector<std::filesystem::path> LevelFile::List(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        // The extension is compared exactly, so "a.JSON" is not listed.
        if (it->is_regular_file(typeError) && it->path().extension() == ".json")
            files.push_back(it->path());
    }
    // Directory iteration has no specified order, so sorting gives callers the same sequence each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace engine
