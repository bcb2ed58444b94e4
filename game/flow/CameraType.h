#pragma once
// The roles of the level's virtual cameras.

#include <cstdint>
#include <string>

namespace Protokit::Game::Scripts::Controllers {

enum class CameraType : std::int32_t {
    StartCamera = 0,
    FollowCamera = 1,
    AreaCamera = 2,
};

}  // namespace Protokit::Game::Scripts::Controllers
