/*
 * Reads a file in binary chunks into a string, up to a byte limit.
 */
#include "engine/base/ReadFile.h"

#include <algorithm>
#include <fstream>

namespace engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char chunk[64 * 1024];
    while (text.size() < maxBytes && in) {
        const std::size_t want = std::min(sizeof(chunk), maxBytes - text.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        // The last read usually comes up short and sets the fail bit, so its bytes are appended
        // before the loop tests the stream again.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    return text;
}

}  // namespace engine
