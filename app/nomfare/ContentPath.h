#pragma once
// Where the game's content files are found (levels/, the built-in service's configuration).

#include <filesystem>
#include <string>

namespace nomfare {

// `relative` inside the content folder: `contentDir` when given, else ./content when it exists
// (a run from the source tree), else the source tree's content folder the build names.
std::filesystem::path ContentPath(const std::string& contentDir, const std::filesystem::path& relative);

}  // namespace nomfare
