#pragma once
// Where the game keeps its files on this device (settings database, journals, caches).

#include <filesystem>

namespace engine {

class DataFolder {
public:
    // The data folder, created on first use. Defaults to $XDG_DATA_HOME/nomfare, else
    // $HOME/.local/share/nomfare; a folder set with Set() takes precedence.
    static std::filesystem::path Get();
    static void Set(const std::filesystem::path& folder);
    // Back to the per-user default.
    static void Reset();
    // The per-user default, computed from the environment, without creating it.
    static std::filesystem::path DefaultFolder();
};

}  // namespace engine
