#pragma once
// A CPU-side RGBA8 texture for meshes. Rows go from the bottom (v = 0) to the top (v = 1).
// The renderer keeps a GPU copy per texture and uploads again when Version() changes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear };

class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::White());

    int Width() const { return _width; }
    int Height() const { return _height; }
    std::uint64_t Id() const { return _id; }
    std::uint64_t Version() const { return _version; }

    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Call after a run of SetPixel so the GPU copy is refreshed.
    void Apply() { ++_version; }

    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Bilinear;
    std::string name;

    // A two-colour checkerboard of `cells` x `cells` squares.
    static std::shared_ptr<Texture2D> Checker(int size, int cells, Color a, Color b);
    // A soft round spot, white with alpha falling off from the centre (particles, blobs).
    static std::shared_ptr<Texture2D> SoftCircle(int size);

private:
    int _width;
    int _height;
    std::uint64_t _id;
    std::uint64_t _version = 1;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace engine
