/*
 * Builds RGBA8 images in memory, four bytes a pixel, row after row, and generates two ready-made
 * patterns. Each constructed texture takes its id from one process-wide counter. SetPixel changes
 * bytes without touching the version, so a run of writes has to end in Apply, as both generators
 * do.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

std::uint64_t NextTextureId() {
    // Atomic, so textures constructed on different threads still get different ids; the first id
    // is 1.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

// Sizes below 1 become 1, so there is at least one pixel, which GetPixel's clamp relies on.
Texture2D::Texture2D(int width, int height, Color fill)
    : _width(std::max(1, width)), _height(std::max(1, height)), _id(NextTextureId()) {
    _pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4);
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            SetPixel(x, y, fill);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
    const std::uint32_t rgba = color.ToRgba32();
    std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                static_cast<std::size_t>(x)) *
                               4];
    // Red sits in the top byte of the packed value; shifting stores R, G, B, A in that order
    // whatever the machine's byte order.
    p[0] = static_cast<std::uint8_t>(rgba >> 24);
    p[1] = static_cast<std::uint8_t>(rgba >> 16);
    p[2] = static_cast<std::uint8_t>(rgba >> 8);
    p[3] = static_cast<std::uint8_t>(rgba);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                      static_cast<std::size_t>(x)) *
                                     4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

std::shared_ptr<Texture2D> Texture2D::Checker(int size, int cells, Color a, Color b) {
    auto texture = std::make_shared<Texture2D>(size, size);
    texture->name = "Checker";
    texture->filter = TextureFilter::Point;
    cells = std::max(1, cells);
    // With size 8 and 2 cells, x = 3 gives 3 * 2 / 8 = 0 and x = 4 gives 1, so the colour flips
    // halfway.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel(x, y, ((x * cells / size + y * cells / size) % 2) ? b : a);
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::SoftCircle(int size) {
    auto texture = std::make_shared<Texture2D>(size, size);
    texture->name = "SoftCircle";
    texture->wrap = TextureWrap::Clamp;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp(1.0f - d, 0.0f, 1.0f);
            // A smoothstep curve flattens the falloff at the centre and the rim: 0.25 becomes
            // 0.0625 * 2.5, about 0.16.
            texture->SetPixel(x, y, Color(1, 1, 1, alpha * alpha * (3 - 2 * alpha)));
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace engine
