/*
 * Draws the screens' sprites in code, pixel by pixel. NewBitmap supplies a transparent canvas, the
 * Fill helpers work out how much of each pixel a shape covers, and Plot blends the colour in.
 * Shapes are painted back to front, so the order of calls decides what stays visible. The faces
 * and icons are built on first use and kept; the frames and the gradient are built anew on every
 * call.
 */
#include "game/screens/ScreenArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Game::Scripts::UI {

std::shared_ptr<engine::ui::UiBitmap> NewBitmap(int width, int height) {
    auto bitmap = std::make_shared<engine::ui::UiBitmap>();
    bitmap->id = engine::ui::UiBitmap::NextId();
    bitmap->version = 1;
    bitmap->width = width;
    bitmap->height = height;
    // Four bytes per pixel, all zero, which is fully transparent. The cast comes first so that the
    // product is computed in size_t and not in int.
    bitmap->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return bitmap;
}

// Blends a colour over the pixel with alpha kept separate from the colour bytes; points outside
// the bitmap are ignored. Half-transparent white over opaque black gives 128, while over an empty
// pixel it stays 255 with alpha 128.
void Plot(engine::ui::UiBitmap& bitmap, int x, int y, const engine::Color& color) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
        return;
    std::uint8_t* p = &bitmap.pixels[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    const float dstA = p[3] / 255.0f;
    const float outA = a + dstA * (1 - a);
    auto mix = [&](float src, std::uint8_t dst) {
        // A fully transparent result has no colour to recover, and dividing by its alpha would be
        // a division by zero.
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

// The right and bottom edges are exclusive, so x0 = 0 and x1 = 2 fill two columns. The bounds are
// clipped to the bitmap, and reversed ones draw nothing.
void FillRect(engine::ui::UiBitmap& bitmap, int x0, int y0, int x1, int y1, const engine::Color& color) {
    for (int y = std::max(0, y0); y < std::min(bitmap.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(bitmap.width, x1); ++x)
            Plot(bitmap, x, y, color);
}

void FillCircle(engine::ui::UiBitmap& bitmap, float cx, float cy, float radius, const engine::Color& color) {
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Measured from the pixel's centre, this fades the rim over one pixel: with radius 10,
            // a distance of 9.5 gives full cover, 10 gives half and 10.5 none.
            const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0)
                Plot(bitmap, x, y, color.WithAlpha(color.a * cover));
        }
    }
}

Sprite FrameSprite(int width, int height, int thickness, const engine::Color& color) {
    auto bitmap = NewBitmap(width, height);
    // Capped at half the shorter side so that opposite corners cannot overlap.
    const float radius = std::min(12.0f, std::min(width, height) * 0.5f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance from the rounded rectangle's edge, inward.
            const float px = x + 0.5f, py = y + 0.5f;
            const float qx = std::max(radius - px, px - (width - radius));
            const float qy = std::max(radius - py, py - (height - radius));
            float inside;
            // Both are positive only within a corner's square, where the arc sets the distance.
            // For a 100 x 100 frame with radius 12, the first pixel gives 12 - 16.26, which is
            // negative, so it stays empty.
            if (qx > 0 && qy > 0)
                inside = radius - std::hypot(qx, qy);
            else
                inside = std::min({px, py, width - px, height - py});
            // Only the band along the edge is drawn, which leaves the middle transparent.
            if (inside >= 0 && inside < thickness)
                Plot(*bitmap, x, y, color.WithAlpha(color.a * std::clamp(inside + 0.5f, 0.0f, 1.0f)));
        }
    }
    return bitmap;
}

namespace {

// Signed distance inward from the edge of a rounded rectangle of the bitmap's size.
float InsideRoundedRect(float px, float py, int width, int height, float radius) {
    // How far the point lies past the corner centres on this axis; negative between them, where
    // the nearest straight side counts instead.
    const float qx = std::max(radius - px, px - (width - radius));
    const float qy = std::max(radius - py, py - (height - radius));
    if (qx > 0 && qy > 0)
        return radius - std::hypot(qx, qy);
    return std::min({px, py, width - px, height - py});
}

}  // namespace

Sprite FilledFrameSprite(int width, int height, int radius, int thickness, const engine::Color& fill,
                         const engine::Color& border) {
    auto bitmap = NewBitmap(width, height);
    // A radius of half the shorter side or more gives fully rounded ends.
    const float r = std::min(static_cast<float>(radius), std::min(width, height) * 0.5f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float inside = InsideRoundedRect(x + 0.5f, y + 0.5f, width, height, r);
            if (inside < 0)
                continue;
            const float edge = std::clamp(inside + 0.5f, 0.0f, 1.0f);
            // Border and fill meet over one pixel so the seam is smooth.
            const float toFill = std::clamp(inside - thickness + 0.5f, 0.0f, 1.0f);
            // With thickness 4, a pixel 3.5 inside the edge is pure border, one at 4 is an even
            // mix and one at 4.5 is pure fill.
            const engine::Color tone = engine::Color::Lerp(border, fill, toFill);
            Plot(*bitmap, x, y, tone.WithAlpha(tone.a * edge));
        }
    }
    return bitmap;
}

Sprite VerticalGradientSprite(const engine::Color& top, const engine::Color& bottom) {
    constexpr int height = 256;
    auto bitmap = NewBitmap(2, height);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 lets the last row reach the bottom colour exactly: row 0 gives 0
        // and row 255 gives 1.
        const engine::Color tone = engine::Color::Lerp(top, bottom, y / static_cast<float>(height - 1));
        FillRect(*bitmap, 0, y, 2, y + 1, tone);
    }
    return bitmap;
}

Sprite LogoFaceSprite() {
    // Built by the first call and shared by later ones. The coordinates below are absolute, so
    // changing size alone would crop or pad the face rather than scale it.
    static const Sprite sprite = [] {
        constexpr int size = 256;
        auto bitmap = NewBitmap(size, size);
        const engine::Color ink{0.17f, 0.18f, 0.26f, 1};
        const engine::Color skin{1.0f, 0.80f, 0.66f, 1};
        const engine::Color cheek{1.0f, 0.58f, 0.52f, 0.55f};
        // A faint shadow, centred 8 pixels lower than the head so that it shows beneath it.
        FillCircle(*bitmap, 128, 134, 118, engine::Color{0, 0, 0, 0.18f});
        FillCircle(*bitmap, 128, 126, 116, ink);
        FillCircle(*bitmap, 128, 126, 108, skin);
        FillCircle(*bitmap, 100, 96, 50, engine::Color{1, 1, 1, 0.25f});
        // Eyes looking up at the food.
        for (float ex : {84.0f, 172.0f}) {
            FillCircle(*bitmap, ex, 92, 26, ink);
            FillCircle(*bitmap, ex, 92, 22, engine::Color::White());
            // Moving the pupil right and towards smaller y, which is up, is what turns the gaze.
            FillCircle(*bitmap, ex + 4, 84, 11, ink);
            FillCircle(*bitmap, ex + 8, 80, 4, engine::Color::White());
        }
        FillCircle(*bitmap, 62, 146, 16, cheek);
        FillCircle(*bitmap, 194, 146, 16, cheek);
        // The wide open mouth with its tongue.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Scaled so that d is 1 on an ellipse 58 wide and 40 high from its centre. The ink
                // reaches 1.08 and the dark red 0.94, which leaves an outline, and the two y
                // limits cut the top flat with a 4-pixel rim.
                const float dx = (x + 0.5f - 128) / 58.0f, dy = (y + 0.5f - 168) / 40.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d <= 1.08f && y + 0.5f >= 150)
                    Plot(*bitmap, x, y, ink);
                if (d <= 0.94f && y + 0.5f >= 154)
                    Plot(*bitmap, x, y, engine::Color{0.55f, 0.1f, 0.16f, 1});
            }
        FillCircle(*bitmap, 128, 196, 24, engine::Color{1.0f, 0.45f, 0.5f, 1});
        return Sprite(bitmap);
    }();
    return sprite;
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
        // t runs from -1 to 1, so x goes from 36 to 92 in steps of under one pixel, and the dots
        // merge into a line. At the middle the curve is 14: a smile dips from 80 to 94, a frown
        // rises from 98 to 84.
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

namespace {

// Coverage of a pixel by an ellipse or a polygon, from 4 x 4 samples, for smooth edges.
template <typename Inside>
void FillShape(engine::ui::UiBitmap& bitmap, const engine::Color& color, Inside inside) {
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
            // The share of samples hit scales the alpha, so 4 of 16 draw at a quarter. Each pixel
            // is plotted at most once, which keeps translucent shapes even.
            if (hits > 0)
                Plot(bitmap, x, y, color.WithAlpha(color.a * hits / 16.0f));
        }
}

// Both radii must be non-zero, as the offsets are divided by them.
void FillEllipse(engine::ui::UiBitmap& bitmap, float cx, float cy, float rx, float ry,
                 const engine::Color& color) {
    FillShape(bitmap, color, [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    });
}

void FillPolygon(engine::ui::UiBitmap& bitmap, const std::vector<std::array<float, 2>>& points,
                 const engine::Color& color) {
    FillShape(bitmap, color, [&](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& a = points[i];
            const auto& b = points[j];
            // Counts the edges to the right of the point; an odd number means it is inside.
            // Horizontal edges fail the first test, so the division by the height difference
            // cannot be by zero.
            if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
                in = !in;
        }
        return in;
    });
}

constexpr int IconSize = 96;
const engine::Color IconInk{0.17f, 0.18f, 0.26f, 1};

}  // namespace

Sprite MouthIconSprite() {
    static const Sprite sprite = [] {
        auto bitmap = NewBitmap(IconSize, IconSize);
        FillEllipse(*bitmap, 48, 50, 44, 34, IconInk);
        FillEllipse(*bitmap, 48, 50, 39, 29, engine::Color::FromHex("E84855"));
        FillEllipse(*bitmap, 48, 52, 31, 21, engine::Color{0.45f, 0.08f, 0.14f, 1});
        // Upper teeth and the tongue.
        for (float tx : {33.0f, 48.0f, 63.0f})
            FillShape(*bitmap, engine::Color::White(), [tx](float x, float y) {
                // Each tooth is 13 wide and the centres are 15 apart, which leaves gaps of 2.
                // Below y = 39 the half-width drops to 5, which trims the lower corners.
                return std::fabs(x - tx) <= 6.5f && y >= 31 && y <= 43 && !(y > 39 && std::fabs(x - tx) > 5);
            });
        FillEllipse(*bitmap, 48, 64, 17, 10, engine::Color{1.0f, 0.52f, 0.58f, 1});
        return Sprite(bitmap);
    }();
    return sprite;
}

Sprite SpeedIconSprite() {
    static const Sprite sprite = [] {
        auto bitmap = NewBitmap(IconSize, IconSize);
        const std::vector<std::array<float, 2>> bolt = {{56, 4},  {18, 54}, {44, 54},
                                                        {36, 92}, {78, 38}, {52, 38}};
        std::vector<std::array<float, 2>> rim;
        // The same bolt a little larger under it, for the dark rim.
        for (const auto& p : bolt)
            rim.push_back({48 + (p[0] - 48) * 1.1f, 48 + (p[1] - 48) * 1.06f});
        FillPolygon(*bitmap, rim, IconInk);
        FillPolygon(*bitmap, bolt, engine::Color::FromHex("FFC83D"));
        return Sprite(bitmap);
    }();
    return sprite;
}

Sprite BellyIconSprite() {
    static const Sprite sprite = [] {
        auto bitmap = NewBitmap(IconSize, IconSize);
        FillCircle(*bitmap, 48, 50, 44, IconInk);
        FillCircle(*bitmap, 48, 50, 39, engine::Color::FromHex("FFCDA0"));
        FillCircle(*bitmap, 36, 36, 14, engine::Color{1, 1, 1, 0.35f});
        // The navel and the belt line under it.
        FillEllipse(*bitmap, 48, 56, 5, 7, engine::Color::FromHex("C98A5A"));
        FillShape(*bitmap, engine::Color::FromHex("FF8C42"),
                  [](float x, float y) { return y >= 74 && y <= 82 && std::hypot(x - 48, y - 50) <= 39; });
        return Sprite(bitmap);
    }();
    return sprite;
}

Sprite VictoryEmojiSprite() {
    // Kept apart from the defeat face, so each is drawn only when first asked for.
    static const Sprite sprite = Face(true);
    return sprite;
}

Sprite DefeatEmojiSprite() {
    static const Sprite sprite = Face(false);
    return sprite;
}

}  // namespace Game::Scripts::UI
