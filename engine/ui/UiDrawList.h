#pragma once
// What the UI hands the renderer each frame: textured, coloured triangles (mostly quads) in screen
// pixels, grouped into commands that share a texture and a clip rectangle. The renderer draws the
// commands in order, over the 3D scene, with straight-alpha blending
// (src * a + dst * (1 - a)) and no depth test.
//
// Coordinates: pixels of the window's drawable, origin at the TOP-LEFT corner, +x right, +y down.
// Texture coordinates: (0, 0) is the top-left texel of the bitmap (row 0 of `pixels`), (1, 1) the
// bottom-right. The vertex colour multiplies the sampled texel.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/Color.h"

namespace engine::ui {

// A CPU-side RGBA8 picture the UI draws from (a font atlas, the white texel). `id` is unique per
// bitmap for the life of the process; `version` goes up whenever the pixels change, so the
// renderer can keep one GPU texture per id and re-upload only when the version differs.
struct UiBitmap {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, rows top to bottom, straight (not premultiplied) alpha.
    std::vector<std::uint8_t> pixels;
    // A texel of opaque white with opaque white all around it (so filtering reads only white), or
    // -1: untextured shapes next to this bitmap's quads can then be drawn from it in the same call.
    int whiteTexelX = -1;
    int whiteTexelY = -1;

    // A fresh process-wide id for a new bitmap.
    static std::uint64_t NextId();
    // A shared 1x1 opaque white bitmap: untextured shapes sample it so every command has a texture.
    static std::shared_ptr<const UiBitmap> White();
};

struct UiVertex {
    glm::vec2 position;  // pixels, top-left origin
    glm::vec2 uv;
    Color color;
};

// A rectangle in pixels, top-left origin. The renderer clips a command's pixels to it (a scissor).
struct UiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct UiDrawCommand {
    std::shared_ptr<const UiBitmap> texture;  // never null
    UiRect clip;
    std::uint32_t firstIndex = 0;  // into UiDrawList::indices
    std::uint32_t indexCount = 0;  // a multiple of 3: triangles
};

struct UiDrawList {
    int screenWidth = 0;  // pixels the list was laid out for
    int screenHeight = 0;
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;   // into vertices, three per triangle
    std::vector<UiDrawCommand> commands;  // drawn in order, back to front

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    bool Empty() const { return commands.empty(); }
};

}  // namespace engine::ui
