#pragma once
// Small numeric helpers for screen code.

#include <algorithm>

namespace Game::Scripts::UI {

struct NumberExtensions {
    // `value` held inside the closed range between the two edges, given in either order.
    static float Clamp(float value, float edge1, float edge2) {
        const float low = std::min(edge1, edge2);
        const float high = std::max(edge1, edge2);
        return std::clamp(value, low, high);
    }
};

}  // namespace Game::Scripts::UI
