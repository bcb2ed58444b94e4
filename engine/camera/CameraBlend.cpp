/*
 * Computes how far a camera blend has got and mixes two camera states by that amount. Weight turns
 * normalised time into a weight, through a formula or the custom curve, and CameraState::Lerp
 * applies the weight to pose and lens.
 */
#include "engine/camera/CameraBlend.h"

#include <algorithm>

#include "engine/camera/CameraState.h"

namespace engine {

float BlendCurve::Evaluate(float t) const {
    if (keys.empty())
        return std::clamp(t, 0.0f, 1.0f);
    if (t <= keys.front().x)
        return keys.front().y;
    if (t >= keys.back().x)
        return keys.back().y;
    // Finds the first key at or after t, so keys must be sorted by x. Keys (0, 0) and (0.5, 1)
    // give 0.5 at t = 0.25.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2 a = keys[i - 1], b = keys[i];
        if (t <= b.x) {
            const float span = b.x - a.x;
            // Two keys at the same time form a step; the later value is used instead of dividing
            // by zero.
            return span <= 0 ? b.y : a.y + (b.y - a.y) * (t - a.x) / span;
        }
    }
    return keys.back().y;
}

float CameraBlendDefinition::Weight(float t) const {
    if (IsCut())
        return 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (style) {
        case Style::Cut:
            return 1.0f;
        case Style::EaseInOut:
            return t * t * (3.0f - 2.0f * t);
        case Style::EaseIn:  // starts slowly, arrives at full speed
            return t * t * (2.0f - t);
        case Style::EaseOut:  // leaves at full speed, settles slowly
            // Mirror image of EaseIn: at t = 0.5 this gives 0.625 and EaseIn 0.375.
            return t * (1.0f + t - t * t);
        case Style::HardIn:
            return t * t * t;
        case Style::HardOut: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Style::Linear:
            return t;
        case Style::Custom:
            return customCurve.Evaluate(t);
    }
    return t;
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float weight) {
    CameraState out;
    out.position = a.position + (b.position - a.position) * weight;
    // Slerp turns at an even rate; normalising removes rounding drift from the quaternion.
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, weight));
    const auto mix = [weight](float x, float y) { return x + (y - x) * weight; };
    out.lens.fieldOfView = mix(a.lens.fieldOfView, b.lens.fieldOfView);
    out.lens.nearClipPlane = mix(a.lens.nearClipPlane, b.lens.nearClipPlane);
    out.lens.farClipPlane = mix(a.lens.farClipPlane, b.lens.farClipPlane);
    out.lens.dutch = mix(a.lens.dutch, b.lens.dutch);
    return out;
}

}  // namespace engine
