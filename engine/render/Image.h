#pragma once
// A picture in memory: RGBA8 pixels, rows from the top down. Screenshots come as images and can
// be written to PNG files.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    bool Empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    // (0, 0) is the top-left pixel; coordinates are clamped into the picture.
    Color Pixel(int x, int y) const;
    // The mean colour of a rectangle (clipped to the picture).
    Color Average(int x, int y, int w, int h) const;
    // Writes a PNG file; returns false (with a logged error) when it cannot.
    bool WritePng(const std::string& path) const;
};

}  // namespace engine
