#pragma once
// The level tool: runs the organiser's layouts on piles of a level file and stores the positions
// they give in the file, as each pile's "items" (relative to the pile) with a matching "count".
// Everything else in the file, and the order of its keys, stays as it was; the file is replaced in
// one step (a temporary file renamed over it) and only when every asked-for pile was laid out.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace nomfare {

struct LevelToolOptions {
    std::filesystem::path file;
    std::string pile;     // the pile to lay out, by name
    bool all = false;     // every pile with a layout instead
    bool dryRun = false;  // print the new file instead of writing it

    // How many items to lay out instead of the pile's count (only with `pile`).
    std::optional<int> count;
    // Overrides of the pile's layout (only with `pile`); they are stored in the file with the positions.
    std::optional<std::string> layout;  // vertical, horizontal, circular, triangular
    std::optional<int> rowCount;
    std::optional<double> xOffset;
    std::optional<double> zOffset;
    std::optional<int> circularRowCount;
    std::optional<int> triangularCount;
    std::optional<double> radiusMultiplier;
    std::optional<double> distanceToCenter;
    std::optional<double> radiusOffset;
};

// Runs the tool; 0 on success. Progress goes to `out` (the new file too with `dryRun`), problems
// to `err` as one line each, beginning "nomfare-level: ".
int RunLevelTool(const LevelToolOptions& options, std::ostream& out, std::ostream& err);

// The command line: parses `argv` and runs the tool.
int LevelToolMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nomfare
