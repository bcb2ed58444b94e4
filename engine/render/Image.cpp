/*
 * Reads single pixels and area averages from a byte image and writes it out as PNG. All three find
 * a pixel at (y * width + x) * 4, so rgba must hold width * height * 4 bytes; Empty does not
 * compare the sizes.
 */
#include "engine/render/Image.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

Color Image::Pixel(int x, int y) const {
    if (Empty())
        return Color::Clear();
    // In a 4 x 3 picture, (9, -2) reads pixel (3, 0), at byte 12.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p =
        &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
              4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

Color Image::Average(int x, int y, int w, int h) const {
    // Both corners are clipped separately: x -2 with w 5 covers columns 0 to 2. A rectangle wholly
    // outside counts no pixels and gives the clear colour.
    const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    const int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    double sum[4] = {0, 0, 0, 0};
    long long count = 0;
    for (int j = y0; j < y1; ++j) {
        for (int i = x0; i < x1; ++i) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(i)) *
                                          4];
            for (int c = 0; c < 4; ++c)
                sum[c] += p[c];
            ++count;
        }
    }
    if (count == 0)
        return Color::Clear();
    // Averages and maps bytes to 0..1 in one factor: red 255 and 0 over two pixels give 255 / 510
    // = 0.5.
    const double scale = 1.0 / (255.0 * static_cast<double>(count));
    return {static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
            static_cast<float>(sum[2] * scale), static_cast<float>(sum[3] * scale)};
}

bool Image::WritePng(const std::string& path) const {
    if (Empty()) {
        Log::Errorf("No picture to write to {}", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Errorf("Could not write the picture {}", path);
        return false;
    }
    return true;
}

}  // namespace engine
