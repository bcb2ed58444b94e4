#pragma once
// The one version of this build, shared by the libraries and every program: the project version
// of the root CMakeLists.txt, which is also the version of the installed CMake package.

#include <string>
#include <string_view>

namespace engine {

// The version text, e.g. "0.2.0".
std::string_view ProjectVersion();

// What a program's --version prints: its name and the version, e.g. "nomfare 0.2.0".
std::string VersionLine(std::string_view program);

}  // namespace engine
