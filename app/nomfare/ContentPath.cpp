/*
 * Resolves a content file's path by trying the given folder, then ./content, then the folder set
 * at build time.
 */
#include "app/nomfare/ContentPath.h"

#include <system_error>

#ifndef NOMFARE_CONTENT_DIR
#define NOMFARE_CONTENT_DIR "content"
#endif

namespace nomfare {

std::filesystem::path ContentPath(const std::string& contentDir, const std::filesystem::path& relative) {
    if (!contentDir.empty())
        return std::filesystem::path(contentDir) / relative;
    std::error_code ec;
    // Tests the requested entry itself, so a ./content without it falls through; a failed check
    // counts as absent.
    if (std::filesystem::exists(std::filesystem::path("content") / relative, ec))
        return std::filesystem::path("content") / relative;
    return std::filesystem::path(NOMFARE_CONTENT_DIR) / relative;
}

}  // namespace nomfare
