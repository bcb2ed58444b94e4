#pragma once
// Colour helpers: replacing the alpha of a colour, and walking a text's colour through the colour
// keys of a gradient as one tween sequence.
//
// A gradient is anything whose ColorKeys() lists keys with a `color` and a `time` in [0, 1], in
// order; a text is anything coloured that the tweening library can tween (GetColor()/SetColor()).

#include <concepts>
#include <cstddef>
#include <ranges>

#include "engine/base/Color.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::Extensions {

template <typename G>
concept GradientShape = requires(const G& gradient) {
    { std::ranges::begin(gradient.ColorKeys())->color } -> std::convertible_to<engine::Color>;
    { std::ranges::begin(gradient.ColorKeys())->time } -> std::convertible_to<float>;
};

class ColorExtensions {
public:
    ColorExtensions() = delete;

    static constexpr engine::Color Alpha(const engine::Color& color, float alpha) {
        return color.WithAlpha(alpha);
    }

    // A first key at time 0 or earlier sets the colour at once; every other key appends a linear
    // colour tween to its colour lasting its share of `duration` after the previous key, and the last
    // key's tween takes whatever remains of `duration`. The sequence is aimed at the text.
    template <engine::ColoredTarget Text, GradientShape Gradient>
    static engine::Sequence DOGradientColor(Text* text, const Gradient& gradient, float duration) {
        engine::Sequence sequence = engine::Tweens::NewSequence();
        engine::tween_detail::Aim(sequence, text);
        const auto& keys = gradient.ColorKeys();
        const std::size_t count = static_cast<std::size_t>(std::ranges::distance(keys));
        float previousTime = 0.0f;
        float used = 0.0f;
        std::size_t index = 0;
        for (const auto& key : keys) {
            const float time = static_cast<float>(key.time);
            const bool last = index + 1 == count;
            if (index == 0 && time <= 0.0f) {
                text->SetColor(static_cast<engine::Color>(key.color));
            } else {
                const float length =
                    last ? duration - used : (time - (index == 0 ? 0.0f : previousTime)) * duration;
                sequence.Append(engine::Tweens::ColorTo(text, static_cast<engine::Color>(key.color), length)
                                    .SetEase(engine::Ease::Linear));
                used += length;
            }
            previousTime = time;
            ++index;
        }
        return sequence;
    }
};

}  // namespace Game::Scripts::Extensions
