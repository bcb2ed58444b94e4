/*
 * Works out the folder for the game's files anew on each Get() call: the one given to Set(), else
 * one derived from the environment, the user database or the temporary directory. Only the chosen
 * folder is remembered, under a mutex, so a changed variable takes effect at the next call.
 */
#include "engine/storage/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct FolderState {
    std::mutex mutex;
    std::optional<std::filesystem::path> chosen;
};

FolderState& State() {
    static FolderState state;
    return state;
}

std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path path(value);
    // Relative values are invalid for these variables and would depend on the working directory.
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

std::filesystem::path HomeFolder() {
    if (auto home = AbsoluteFromEnvironment("HOME"))
        return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    // This form reports failure through the error code instead of throwing.
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

}  // namespace

std::filesystem::path DataFolder::DefaultFolder() {
    if (auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"))
        return *dataHome / "nomfare";
    return HomeFolder() / ".local" / "share" / "nomfare";
}

std::filesystem::path DataFolder::Get() {
    std::filesystem::path folder;
    {
        // The lock covers only the choice of path; the folder is created after it is released, so
        // slow disk work does not block Set().
        auto& state = State();
        std::lock_guard lock(state.mutex);
        folder = state.chosen ? *state.chosen : DefaultFolder();
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        // The path is returned even so, and the caller meets the problem when it opens a file
        // there.
        Log::Errorf("[DataFolder] Cannot create the data folder '{}': {}", folder.string(), error.message());
    }
    return folder;
}

void DataFolder::Set(const std::filesystem::path& folder) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.chosen = folder;
}

void DataFolder::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.chosen.reset();
}

}  // namespace engine
