#pragma once
// Reading a whole file into memory, the one way the engine, the clients and the tools do it.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nothing when it cannot be opened or read. A file longer than `maxBytes`
// yields its first `maxBytes` bytes (callers that must refuse big files check the size first).
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace engine
