#pragma once
// The gestures a hand hint can teach.

#include <cstdint>

namespace Game::Scripts::Models {

enum class TutorialType : std::int32_t {
    Tap = 0,
    Drag = 1,
    Hold = 2,
    Swipe = 3,  // no hint teaches this one yet
};

}  // namespace Game::Scripts::Models
