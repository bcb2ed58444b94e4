/*
 * Evaluates one closed formula per easing curve and gives each curve a printable name. Both
 * functions are plain switches over the same enum and keep no state between calls, so a new curve
 * needs a case in each. Every Out curve is its In curve turned around, 1 - f(1 - t), and the InOut
 * curves, apart from the sine, join two pieces at t = 0.5.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
// Sets how far the back curves swing past their ends; at 0 they would become the plain cubic
// curves.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
}  // namespace

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The two pieces meet at the midpoint: 2 * 0.25 and -1 + (4 - 1) * 0.5 are both 0.5.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // u runs from -1 to 0, so its cube does too, and adding 1 moves the result to 0 to 1.
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f)
                return 4 * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InExpo:
            // The power alone gives 2^-10, about 0.001, at t = 0, so the start is set to exactly
            // 0.
            return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0)
                return 0;
            if (t >= 1)
                return 1;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1);
        case Ease::InBack: {
            const float s = kBackOvershoot;
            // Negative while t is below s / (s + 1), about 0.63: t = 0.5 gives 0.25 * (1.35079 -
            // 1.70158), about -0.088.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            const float s = kBackOvershoot;
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            const float s = kBackOvershoot * 1.525f;
            const float u = 2 * t;
            if (u < 1)
                return 0.5f * (u * u * ((s + 1) * u - s));
            const float v = u - 2;
            return 0.5f * (v * v * ((s + 1) * v + s) + 2);
        }
    }
    // Reached only by a value outside the enumerators, which then plays as linear.
    return t;
}

// The names are string literals, so the returned view stays valid for the whole program.
std::string_view EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
    }
    return "Unknown";
}

}  // namespace engine
