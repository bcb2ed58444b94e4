#pragma once
// An RGBA colour with float channels in [0, 1] (values outside are allowed, e.g. for HDR
// emission). Header-only and free of other engine dependencies so UI, tweens and the renderer
// can all share it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // 8-bit channels, e.g. Color::FromBytes(255, 128, 0).
    static constexpr Color FromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                     std::uint8_t alpha = 255) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    }

    // Parses "#RRGGBB" or "#RRGGBBAA" (the '#' is optional, hex digits in either case).
    // Anything else gives no value.
    static constexpr std::optional<Color> TryFromHex(std::string_view text) {
        if (!text.empty() && text.front() == '#')
            text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8)
            return std::nullopt;
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int high = HexDigit(text[i]);
            const int low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }

    // Like TryFromHex, with `fallback` for text that is not a colour.
    static constexpr Color FromHex(std::string_view text, Color fallback = Color(0.0f, 0.0f, 0.0f, 1.0f)) {
        return TryFromHex(text).value_or(fallback);
    }

    // Linear interpolation with t clamped to [0, 1].
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return LerpUnclamped(from, to, t);
    }
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Channels as 0-255 bytes after clamping, in RGBA order (for textures and screenshots).
    constexpr std::uint32_t ToRgba32() const {
        auto byte = [](float v) {
            return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
    }

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

private:
    static constexpr int HexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
};

}  // namespace engine
