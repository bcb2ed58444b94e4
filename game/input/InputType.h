#pragma once
// How the input controller turns a drag into a vector.

#include <cstdint>

namespace Game::Scripts::Helpers {

enum class InputType : std::int32_t {
    LocalJoystick = 0,      // from where the finger went down, once it has really moved
    ScreenSpace = 1,        // from the centre of the screen, from the first drag step
    ScaledScreenSpace = 2,  // the finger's position as a fraction of the screen size
};

}  // namespace Game::Scripts::Helpers
