/*
 * Lays out chosen piles of a level file and writes the resulting item positions back into the same
 * file. LevelToolMain turns the command line into options and RunLevelTool does the work, holding
 * the level twice: as typed data, read to choose piles and feed RunPileLayout, and as JSON, which
 * takes the edits. For each pile the overrides go into a copy, the layout runs on it, and the
 * result is stored in the JSON. The edited JSON must pass the level reader again before it is
 * printed or renamed over the old file.
 */
#include "app/level/LevelTool.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/level/LevelJsonText.h"
#include "app/level/PileLayout.h"
#include "engine/base/ReadFile.h"
#include "engine/base/Version.h"
#include "engine/content/LevelFile.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "game/character/CharacterPrefabs.h"

namespace nomfare {
namespace {

using engine::Json;
using engine::LevelPileLayout;
using Kind = LevelPileLayout::Kind;

constexpr const char* Prefix = "nomfare-level: ";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Matches without regard to case, so "Circular" and "CIRCULAR" both work. Kind::None is not in the
// list, so a pile's layout cannot be removed by name.
std::optional<Kind> LayoutFromName(const std::string& name) {
    for (Kind kind : {Kind::Vertical, Kind::Horizontal, Kind::Circular, Kind::Triangular})
        if (Lower(name) == Lower(LevelPileLayout::KindName(kind)))
            return kind;
    return std::nullopt;
}

// A layout parameter given on the command line: the file's key, the layouts that take it, the
// value given, and the field it sets.
struct Override {
    const char* key;
    const char* option;
    std::vector<Kind> kinds;
    std::optional<double> value;
    // Each table entry sets one of `whole` and `real`; Get and Set use `whole` when it is set and
    // otherwise follow `real`, so an entry with neither would dereference a null member pointer.
    int LevelPileLayout::*whole = nullptr;
    float LevelPileLayout::*real = nullptr;

    double Get(const LevelPileLayout& l) const { return whole ? l.*whole : l.*real; }
    void Set(LevelPileLayout& l, double v) const {
        if (whole)
            l.*whole = static_cast<int>(v);
        else
            l.*real = static_cast<float>(v);
    }
};

// Builds the one table that checking, applying and storing all walk, so a new parameter needs an
// entry here as well as its command line option. Its order decides which misfit is reported first.
// Integer options are widened to double so that all entries share one value type.
std::vector<Override> Overrides(const LevelToolOptions& o) {
    const auto number = [](const std::optional<int>& v) -> std::optional<double> {
        return v ? std::optional<double>(*v) : std::nullopt;
    };
    using L = LevelPileLayout;
    const std::vector<Kind> rows{Kind::Horizontal};
    const std::vector<Kind> rings{Kind::Circular, Kind::Triangular};
    return {
        {"rowCount", "--row-count", rows, number(o.rowCount), &L::rowCount},
        {"xOffset", "--x-offset", rows, o.xOffset, nullptr, &L::xOffset},
        {"zOffset", "--z-offset", rows, o.zOffset, nullptr, &L::zOffset},
        {"circularRowCount",
         "--circular-row-count",
         {Kind::Circular},
         number(o.circularRowCount),
         &L::circularRowCount},
        {"triangularCount",
         "--triangular-count",
         {Kind::Triangular},
         number(o.triangularCount),
         &L::triangularCount},
        {"radiusMultiplier", "--radius-multiplier", rings, o.radiusMultiplier, nullptr, &L::radiusMultiplier},
        {"distanceToCenter", "--distance-to-center", rings, o.distanceToCenter, nullptr,
         &L::distanceToCenter},
        {"radiusOffset", "--radius-offset", rings, o.radiusOffset, nullptr, &L::radiusOffset}};
}

bool Takes(const Override& o, Kind kind) {
    return std::find(o.kinds.begin(), o.kinds.end(), kind) != o.kinds.end();
}

// The pile's layout with the command line's changes; an error line when they do not fit it.
std::optional<std::string> ApplyOverrides(const LevelToolOptions& options, LevelPileLayout& layout) {
    // The kind changes before the parameters are checked, so they are judged against the new
    // layout: --layout circular with --radius-offset is accepted on a pile that was horizontal.
    if (options.layout) {
        const auto kind = LayoutFromName(*options.layout);
        if (!kind)
            return fmt::format("unknown layout '{}' (use vertical, horizontal, circular or triangular)",
                               *options.layout);
        layout.kind = *kind;
    }
    for (const Override& o : Overrides(options)) {
        if (!o.value)
            continue;
        // For example, --row-count on a circular pile stops here. Earlier parameters may already
        // be set in `layout` by then, so the caller passes a copy it can drop.
        if (!Takes(o, layout.kind))
            return fmt::format("{} does not apply to the {} layout", o.option,
                               Lower(LevelPileLayout::KindName(layout.kind)));
        o.Set(layout, *o.value);
    }
    return std::nullopt;
}

// The count is not an override in this sense: --count alone leaves the pile's "layout" member
// untouched.
bool HasOverrides(const LevelToolOptions& options) {
    if (options.layout)
        return true;
    for (const Override& o : Overrides(options))
        if (o.value)
            return true;
    return false;
}

// Writes the changed layout into the pile's "layout": the kind, the parameters given, and any
// parameter the layout needs that the file does not have yet. Other members stay as they are.
void StoreLayout(Json& pile, const LevelToolOptions& options, const LevelPileLayout& layout) {
    // Indexing adds a null member when "layout" is missing, and the check below turns that, or any
    // other non-object, into an empty object.
    Json& stored = pile["layout"];
    if (!stored.is_object())
        stored = Json::object();
    stored["kind"] = LevelPileLayout::KindName(layout.kind);
    // If a horizontal pile becomes circular with only --circular-row-count 3, that 3 is written
    // and the missing ring parameters are filled in from `layout`, while the old "rowCount" stays.
    // An x offset of 0.1, slightly off once held as a float, is rounded back to 0.1 by
    // LevelJsonNumber.
    for (const Override& o : Overrides(options))
        if (Takes(o, layout.kind) && (o.value || !stored.contains(o.key)))
            stored[o.key] = LevelJsonNumber(o.Get(layout));
}

// Sets "count" and "items" together so that they agree, even where the layout placed more or fewer
// items than asked for. Coordinates are rounded to four decimals, so 0.123456 is stored as 0.1235.
void StorePositions(Json& pile, const std::vector<glm::vec3>& positions) {
    Json items = Json::array();
    for (const glm::vec3& p : positions)
        items.push_back(Json::array({LevelJsonNumber(p.x), LevelJsonNumber(p.y), LevelJsonNumber(p.z)}));
    pile["count"] = static_cast<int>(positions.size());
    pile["items"] = std::move(items);
}

std::optional<std::string> ReadText(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // Asking for the size first gives the system's own reason for a missing or unreadable path,
    // and a separate message for an oversized file.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = fmt::format("cannot read '{}': {}", path.generic_string(), ec.message());
        return std::nullopt;
    }
    if (size > engine::LevelFile::MaxFileBytes) {
        error = fmt::format("cannot read '{}': larger than {} bytes", path.generic_string(),
                            engine::LevelFile::MaxFileBytes);
        return std::nullopt;
    }
    std::optional<std::string> text = engine::ReadFile(path, engine::LevelFile::MaxFileBytes);
    if (!text)
        error = fmt::format("cannot read '{}'", path.generic_string());
    return text;
}

// Replaces `path` by `text` in one step: a temporary file beside it, renamed over it.
bool WriteAtomically(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    // The process id keeps two runs apart: process 42 writing Level_A.json uses
    // ".Level_A.json.42.tmp".
    const std::filesystem::path temp =
        path.parent_path() / fmt::format(".{}.{}.tmp", path.filename().string(), ::getpid());
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing before the test flushes the buffer, so a write that fails only then, as on a
        // full disk, still shows in the stream's state.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            error = fmt::format("cannot write '{}'", temp.generic_string());
            return false;
        }
    }
    // The rename puts the new file's permissions in place of the old ones, so they are copied over
    // first. A failure here does not stop the write, as the rename sets `ec` afresh.
    const auto permissions = std::filesystem::status(path, ec).permissions();
    if (!ec)
        std::filesystem::permissions(temp, permissions, ec);
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is built before the removal, which reuses `ec` and would overwrite the
        // reason.
        error = fmt::format("cannot replace '{}': {}", path.generic_string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string PileNames(const engine::LevelData& level) {
    std::string names;
    for (const engine::LevelPile& pile : level.piles)
        names += (names.empty() ? "" : ", ") + pile.name;
    return names;
}

}  // namespace

// All checks and layouts come before the single write at the end, so returning early at any point
// before it leaves the file alone.
int RunLevelTool(const LevelToolOptions& options, std::ostream& out, std::ostream& err) {
    // Returns the exit code so that a caller can return it directly; the pile loop ignores it and
    // goes on to the next pile.
    const auto fail = [&err](const std::string& message) {
        err << Prefix << message << '\n';
        return 1;
    };
    // The two sides are equal when both --all and --pile are given or when neither is, so exactly
    // one must be present.
    if (options.all == !options.pile.empty())
        return fail("name one pile with --pile NAME, or give --all");
    if (options.all && (HasOverrides(options) || options.count))
        return fail("--count, --layout and the layout parameters go with --pile, not --all");
    // Checked here as well as in ApplyOverrides so that a misspelt layout is reported before the
    // file is read.
    if (options.layout && !LayoutFromName(*options.layout))
        return fail(fmt::format("unknown layout '{}' (use vertical, horizontal, circular or triangular)",
                                *options.layout));

    const std::string fileName = options.file.generic_string();
    std::string error;
    const auto text = ReadText(options.file, error);
    if (!text)
        return fail(error);
    engine::JsonError jsonError;
    auto json = engine::ParseJson(*text, &jsonError);
    if (!json)
        return fail(fmt::format("Level file '{}': {}", fileName, jsonError.Describe()));
    const engine::LevelFile::Result read = engine::LevelFile::FromJson(*json, fileName);
    if (!read)
        return fail(read.error);
    const engine::LevelData& level = *read.level;

    // Holds indexes rather than piles because the same index picks the pile in `level.piles` and
    // in the JSON "piles" array; the two must keep the same order.
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < level.piles.size(); ++i)
        if (options.all || level.piles[i].name == options.pile)
            chosen.push_back(i);
    // Only a named pile has to exist; --all on a level without piles goes on with nothing to lay
    // out.
    if (!options.all && chosen.empty())
        return fail(fmt::format("no pile named '{}' in '{}' (its piles: {})", options.pile, fileName,
                                PileNames(level)));
    if (chosen.size() > 1 && !options.all)
        return fail(fmt::format("{} piles are named '{}' in '{}'; give them their own names", chosen.size(),
                                options.pile, fileName));

    // The organiser works on real items in a world of its own, with the game's food prefabs.
    engine::World world;
    // RunPileLayout loads the food prefabs by path and builds items in the current world, so both
    // the world and the prefabs must be there before the loop.
    Game::Scripts::Character::CharacterPrefabs::Register();

    // In a dry run `out` carries only the JSON, so it can be piped or redirected, and the progress
    // lines move to `err`.
    std::ostream& progress = options.dryRun ? err : out;
    bool failed = false;
    for (std::size_t i : chosen) {
        // A copy, so that `level` keeps the file's own count for the comparison further down.
        engine::LevelPile pile = level.piles[i];
        if (options.count)
            pile.count = *options.count;
        LevelPileLayout& layout = pile.layout;
        if (auto problem = ApplyOverrides(options, layout))
            return fail(*problem);
        // With --all a pile without a layout is skipped; a pile named with --pile must have one,
        // from the file or from --layout.
        if (layout.kind == Kind::None) {
            if (options.all) {
                progress << fmt::format("pile '{}': no layout, left as it is\n", pile.name);
                continue;
            }
            failed = true;
            fail(fmt::format("pile '{}' has no layout; name one with --layout", pile.name));
            continue;
        }
        const PileLayoutResult laid = RunPileLayout(pile, layout);
        // Going on after a failure lets one run with --all report each pile that cannot be laid
        // out.
        if (!laid) {
            failed = true;
            fail(laid.error);
            continue;
        }
        Json& stored = (*json)["piles"][i];
        // Without overrides the stored layout is not rewritten, so no missing parameters are added
        // to it.
        if (HasOverrides(options))
            StoreLayout(stored, options, layout);
        StorePositions(stored, laid.positions);
        progress << fmt::format("pile '{}': {} layout, {} positions", pile.name,
                                LevelPileLayout::KindName(layout.kind), laid.positions.size());
        // Compares with the count in the file, not the one from --count: a pile of 10 laid out
        // with 12 positions prints "(count 10 -> 12)".
        if (static_cast<int>(laid.positions.size()) != level.piles[i].count)
            progress << fmt::format(" (count {} -> {})", level.piles[i].count, laid.positions.size());
        progress << '\n';
    }
    if (failed)
        return 1;  // each failing pile has had its line; the file is not touched

    // Never write a file the game would refuse.
    const engine::LevelFile::Result check = engine::LevelFile::FromJson(*json, fileName);
    if (!check)
        return fail(fmt::format("the laid-out level would not read back, '{}' left unchanged: {}", fileName,
                                check.error));
    const std::string updated = LevelJsonText(*json);
    // Comes after the read-back check, so a dry run fails on the same layout and level errors as a
    // real one.
    if (options.dryRun) {
        out << updated;
        return 0;
    }
    if (!WriteAtomically(options.file, updated, error))
        return fail(error);
    out << fmt::format("wrote '{}'\n", fileName);
    return 0;
}

// Takes its streams as parameters, so a caller can capture the output; only the options' ranges
// are checked here, and how they combine is left to RunLevelTool.
int LevelToolMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Lays out piles of a level file with the organiser's layouts and stores the item positions "
        "in the file.",
        "nomfare-level"};
    app.set_version_flag("--version", engine::VersionLine("nomfare-level"),
                         "Print the program's version and exit");
    LevelToolOptions o;
    const int maxItems = engine::LevelFile::MaxItemsPerPile;
    app.add_option("file", o.file, "The level file (content/levels/Level_<name>.json)")->required();
    app.add_option("--pile", o.pile, "The pile to lay out, by name");
    app.add_flag("--all", o.all, "Lay out every pile that has a layout");
    app.add_flag("--dry-run", o.dryRun, "Print the laid-out level instead of writing the file");
    app.add_option("--count", o.count, "Lay out this many items (stored as the pile's count)")
        ->check(CLI::Range(1, maxItems));
    // Has no list of allowed values here, because RunLevelTool checks the name without regard to
    // case.
    app.add_option("--layout", o.layout,
                   "Use this layout instead of the pile's: vertical, horizontal, circular or triangular "
                   "(stored in the file)");
    app.add_option("--row-count", o.rowCount, "Horizontal: number of rows")->check(CLI::Range(1, maxItems));
    app.add_option("--x-offset", o.xOffset, "Horizontal: extra spacing along x")
        ->check(CLI::Range(-1e6, 1e6));
    app.add_option("--z-offset", o.zOffset, "Horizontal: extra spacing along z")
        ->check(CLI::Range(-1e6, 1e6));
    app.add_option("--circular-row-count", o.circularRowCount, "Circular: number of rings")
        ->check(CLI::Range(1, 100));
    app.add_option("--triangular-count", o.triangularCount, "Triangular: number of triangles")
        ->check(CLI::Range(1, 100));
    app.add_option("--radius-multiplier", o.radiusMultiplier, "Circular, Triangular: radius multiplier")
        ->check(CLI::Range(-1e6, 1e6));
    app.add_option("--distance-to-center", o.distanceToCenter, "Circular, Triangular: distance to the centre")
        ->check(CLI::Range(-1e6, 1e6));
    app.add_option("--radius-offset", o.radiusOffset, "Circular, Triangular: radius offset")
        ->check(CLI::Range(-1e6, 1e6));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; exit prints the text to the given streams
        // and returns 0 for those, and a nonzero code for real errors.
        return app.exit(e, out, err);
    }
    return RunLevelTool(o, out, err);
}

}  // namespace nomfare
