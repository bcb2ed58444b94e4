/*
 * Serves the version text the build passes in as a macro; the returned view points at a literal,
 * so it never dangles.
 */
#include "engine/base/Version.h"

#ifndef NOMFARE_PROJECT_VERSION
#error "NOMFARE_PROJECT_VERSION is set by the build from the root project's version"
#endif

namespace engine {

std::string_view ProjectVersion() {
    return NOMFARE_PROJECT_VERSION;
}

std::string VersionLine(std::string_view program) {
    std::string line(program);
    line += ' ';
    line += ProjectVersion();
    return line;
}

}  // namespace engine
