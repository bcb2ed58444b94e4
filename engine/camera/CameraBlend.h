#pragma once
// How the brain moves from one virtual camera to the next: a style (or a custom curve) and a
// duration. A cut, or a duration of zero, switches at once.

#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// A curve over [0, 1] through (time, value) keys joined by straight segments; times outside the
// keys hold the end values. Without keys it is the straight line from (0, 0) to (1, 1).
struct BlendCurve {
    std::vector<glm::vec2> keys;
    float Evaluate(float t) const;
};

struct CameraBlendDefinition {
    enum class Style { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

    Style style = Style::EaseInOut;
    float time = 2.0f;  // seconds
    BlendCurve customCurve;

    CameraBlendDefinition() = default;
    CameraBlendDefinition(Style s, float seconds) : style(s), time(seconds) {}
    CameraBlendDefinition(BlendCurve curve, float seconds)
        : style(Style::Custom), time(seconds), customCurve(std::move(curve)) {}

    bool IsCut() const { return style == Style::Cut || time <= 0; }
    // The blend weight of the incoming camera at normalised progress t in [0, 1].
    float Weight(float t) const;
};

}  // namespace engine
