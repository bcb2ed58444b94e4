#pragma once
// How the character's body is driven: by the active ragdoll (None) or by an animator state.

#include <string_view>

namespace Game::Scripts::Character {

enum class AnimationType { None = 0, Idle = 1, Running = 2 };

constexpr std::string_view AnimationTypeName(AnimationType type) {
    switch (type) {
        case AnimationType::Idle:
            return "Idle";
        case AnimationType::Running:
            return "Running";
        case AnimationType::None:
            break;
    }
    return "None";
}

}  // namespace Game::Scripts::Character
