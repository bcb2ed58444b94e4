#pragma once
// The gestures a hand hint can teach.

#include <cstdint>
#include <string>

namespace Game::Scripts::Models {

enum class TutorialType : std::int32_t {
    Tap = 0,
    Drag = 1,
    Hold = 2,
    Swipe = 3,  // no hint teaches this one yet
};

inline std::string ToString(TutorialType type) {
    switch (type) {
        case TutorialType::Tap:
            return "Tap";
        case TutorialType::Drag:
            return "Drag";
        case TutorialType::Hold:
            return "Hold";
        case TutorialType::Swipe:
            return "Swipe";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace Game::Scripts::Models
