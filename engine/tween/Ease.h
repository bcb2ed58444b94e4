#pragma once
// Easing curves: how a tween's progress in [0, 1] maps to the share of the way from start to end.
// The back curves overshoot (their value leaves [0, 1] on the way).

#include <cstdint>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
};

// What a tween uses unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve's value at progress `t` (t is clamped to [0, 1]); every curve gives 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

std::string_view EaseName(Ease ease);

}  // namespace engine
