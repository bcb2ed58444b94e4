#include "game/screens/ScreenArt.h"

#include <algorithm>
#include <cmath>

namespace Game::Scripts::UI {

std::shared_ptr<engine::ui::UiBitmap> NewBitmap(int width, int height) {
    auto bitmap = std::make_shared<engine::ui::UiBitmap>();
    bitmap->id = engine::ui::UiBitmap::NextId();
    bitmap->version = 1;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return bitmap;
}

void Plot(engine::ui::UiBitmap& bitmap, int x, int y, const engine::Color& color) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
        return;
    std::uint8_t* p = &bitmap.pixels[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    const float dstA = p[3] / 255.0f;
    const float outA = a + dstA * (1 - a);
    auto mix = [&](float src, std::uint8_t dst) {
        if (outA <= 0)
            return std::uint8_t{0};
        const float v = (std::clamp(src, 0.0f, 1.0f) * a + dst / 255.0f * dstA * (1 - a)) / outA;
        return static_cast<std::uint8_t>(std::lround(v * 255.0f));
    };
    p[0] = mix(color.r, p[0]);
    p[1] = mix(color.g, p[1]);
    p[2] = mix(color.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0f));
}

void FillRect(engine::ui::UiBitmap& bitmap, int x0, int y0, int x1, int y1, const engine::Color& color) {
    for (int y = std::max(0, y0); y < std::min(bitmap.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(bitmap.width, x1); ++x)
            Plot(bitmap, x, y, color);
}

void FillCircle(engine::ui::UiBitmap& bitmap, float cx, float cy, float radius, const engine::Color& color) {
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0)
                Plot(bitmap, x, y, color.WithAlpha(color.a * cover));
        }
    }
}

Sprite FrameSprite(int width, int height, int thickness, const engine::Color& color) {
    auto bitmap = NewBitmap(width, height);
    const float radius = std::min(12.0f, std::min(width, height) * 0.5f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance from the rounded rectangle's edge, inward.
            const float px = x + 0.5f, py = y + 0.5f;
            const float qx = std::max(radius - px, px - (width - radius));
            const float qy = std::max(radius - py, py - (height - radius));
            float inside;
            if (qx > 0 && qy > 0)
                inside = radius - std::hypot(qx, qy);
            else
                inside = std::min({px, py, width - px, height - py});
            if (inside >= 0 && inside < thickness)
                Plot(*bitmap, x, y, color.WithAlpha(color.a * std::clamp(inside + 0.5f, 0.0f, 1.0f)));
        }
    }
    return bitmap;
}

namespace {

Sprite Face(bool happy) {
    constexpr int size = 128;
    auto bitmap = NewBitmap(size, size);
    const engine::Color skin =
        happy ? engine::Color{1.0f, 0.82f, 0.2f, 1} : engine::Color{0.55f, 0.75f, 1.0f, 1};
    const engine::Color ink{0.25f, 0.15f, 0.1f, 1};
    FillCircle(*bitmap, 64, 64, 60, ink);
    FillCircle(*bitmap, 64, 64, 56, skin);
    FillCircle(*bitmap, 44, 50, 8, ink);
    FillCircle(*bitmap, 84, 50, 8, ink);
    // The mouth: an arc of dots, curving up for a smile and down for a frown.
    for (int i = 0; i <= 60; ++i) {
        const float t = -1.0f + i / 30.0f;
        const float x = 64 + t * 28;
        const float curve = (1 - t * t) * 14;
        const float y = happy ? 80 + curve : 98 - curve;
        FillCircle(*bitmap, x, y, 4, ink);
    }
    if (!happy)
        FillCircle(*bitmap, 92, 64, 6, engine::Color{0.3f, 0.55f, 1.0f, 1});
    return bitmap;
}

}  // namespace

Sprite VictoryEmojiSprite() {
    static const Sprite sprite = Face(true);
    return sprite;
}

Sprite DefeatEmojiSprite() {
    static const Sprite sprite = Face(false);
    return sprite;
}

}  // namespace Game::Scripts::UI
