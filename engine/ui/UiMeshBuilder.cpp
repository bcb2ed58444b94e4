/*
 * Appends shapes to a draw list, mapping local y-up points to the list's y-down pixels. Texture
 * and clip setters just record state; a command is opened or continued when the next triangle
 * arrives, so state changes without geometry add none. The matrix and alpha are baked into
 * vertices as they are added, so they do not split commands. Shapes add their vertices first and
 * then index them through AddTriangle.
 */
#include "engine/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

UiMeshBuilder::UiMeshBuilder(UiDrawList& list) : _list(list), _texture(UiBitmap::White()) {
    // The list's screen size must be set before the builder is made, since the starting clip and
    // the y flip read it.
    _clip = {0, 0, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight)};
    SetMatrix(glm::mat4(1));
}

void UiMeshBuilder::SetMatrix(const glm::mat4& localToScreen) {
    _matrix = localToScreen;
    // Screen y grows downward in the list: flip while mapping.
    const float h = static_cast<float>(_list.screenHeight);
    // With a screen height of 600, a local origin at y = 100 lands at 500, and the negated y parts
    // make upward steps reduce y.
    _axisX = {_matrix[0].x, -_matrix[0].y};
    _axisY = {_matrix[1].x, -_matrix[1].y};
    _origin = {_matrix[3].x, h - _matrix[3].y};
    _pixelsPerUnit = std::max(glm::length(glm::vec2(_matrix[0])), glm::length(glm::vec2(_matrix[1])));
    if (_pixelsPerUnit <= 0)
        _pixelsPerUnit = 1;
}

void UiMeshBuilder::SetClip(std::optional<Rect> clipYUp) {
    UiRect clip{0, 0, static_cast<float>(_list.screenWidth), static_cast<float>(_list.screenHeight)};
    if (clipYUp) {
        // The top edge in y-up space becomes the clip's y: y 100 and height 50 on a screen of 600
        // give 600 - 150 = 450.
        clip = {clipYUp->x, static_cast<float>(_list.screenHeight) - (clipYUp->y + clipYUp->height),
                clipYUp->width, clipYUp->height};
    }
    if (clip.x != _clip.x || clip.y != _clip.y || clip.width != _clip.width || clip.height != _clip.height) {
        _clip = clip;
        _stateChanged = true;
    }
}

void UiMeshBuilder::SetTexture(std::shared_ptr<const UiBitmap> texture) {
    if (!texture)
        texture = UiBitmap::White();
    if (texture != _texture) {
        _texture = std::move(texture);
        _stateChanged = true;
    }
}

void UiMeshBuilder::EnsureCommand() {
    if (!_stateChanged && !_list.commands.empty())
        return;
    auto& commands = _list.commands;
    if (!commands.empty()) {
        const UiDrawCommand& last = commands.back();
        const bool same = last.texture == _texture && last.clip.x == _clip.x && last.clip.y == _clip.y &&
                          last.clip.width == _clip.width && last.clip.height == _clip.height;
        // Happens when the state was changed and then restored with no triangle in between; the
        // last command simply continues.
        if (same) {
            _stateChanged = false;
            return;
        }
        if (last.indexCount == 0)
            commands.pop_back();
    }
    UiDrawCommand command;
    command.texture = _texture;
    command.clip = _clip;
    command.firstIndex = static_cast<std::uint32_t>(_list.indices.size());
    commands.push_back(std::move(command));
    _stateChanged = false;
}

std::uint32_t UiMeshBuilder::AddVertex(glm::vec2 local, glm::vec2 uv, const engine::Color& color) {
    // Local points lie on z = 0 and the UI has no perspective: only the 2D affine part matters.
    const glm::vec2 p = _axisX * local.x + _axisY * local.y + _origin;
    engine::Color c = color;
    c.a *= _alpha;
    _list.vertices.push_back(UiVertex{p, uv, c});
    return static_cast<std::uint32_t>(_list.vertices.size() - 1);
}

void UiMeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Must come before the indices are pushed, because a new command takes the current end of the
    // index list as its first index.
    EnsureCommand();
    _list.indices.push_back(a);
    _list.indices.push_back(b);
    _list.indices.push_back(c);
    _list.commands.back().indexCount += 3;
}

void UiMeshBuilder::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight,
                            const engine::Color& color) {
    // Local y points up while v runs down, so the bottom-left corner takes the left u and the
    // bottom v.
    const auto bl = AddVertex(min, {uvTopLeft.x, uvBottomRight.y}, color);
    const auto tl = AddVertex({min.x, max.y}, uvTopLeft, color);
    const auto tr = AddVertex(max, {uvBottomRight.x, uvTopLeft.y}, color);
    const auto br = AddVertex({max.x, min.y}, uvBottomRight, color);
    AddTriangle(bl, tl, tr);
    AddTriangle(bl, tr, br);
}

void UiMeshBuilder::FillConvex(std::span<const glm::vec2> points, const engine::Color& color, float feather,
                               const Rect& uvRect) {
    const std::size_t n = points.size();
    if (n < 3)
        return;
    // Flips v to match the bitmap's rows. A uvRect without width or height samples the middle
    // instead of dividing by zero.
    auto uvOf = [&](glm::vec2 p) {
        const float u = uvRect.width != 0 ? (p.x - uvRect.x) / uvRect.width : 0.5f;
        const float v = uvRect.height != 0 ? 1.0f - (p.y - uvRect.y) / uvRect.height : 0.5f;
        return glm::vec2(u, v);
    };
    const std::uint32_t first = static_cast<std::uint32_t>(_list.vertices.size());
    for (const auto& p : points)
        AddVertex(p, uvOf(p), color);
    // A fan from the first point, which covers the shape correctly because it is convex.
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        AddTriangle(first, first + i, first + i + 1);
    if (feather <= 0)
        return;
    // Outer ring: each corner pushed out along the mean of its two edge normals.
    engine::Color clear = color;
    // Keeps the same red, green and blue, so only the opacity fades across the feather.
    clear.a = 0;
    const std::uint32_t ring = static_cast<std::uint32_t>(_list.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
        auto normal = [](glm::vec2 a, glm::vec2 b) {
            const glm::vec2 d = b - a;
            const float len = glm::length(d);
            // This normal points outward for counter-clockwise points in y-up space: the bottom
            // edge from (0, 0) to (1, 0) gives (0, -1). Repeated points yield a zero normal
            // instead of a division by zero.
            return len > 1e-6f ? glm::vec2(d.y, -d.x) / len : glm::vec2(0);
        };
        glm::vec2 m = normal(prev, cur) + normal(cur, next);
        const float len = glm::length(m);
        m = len > 1e-6f ? m / len : glm::vec2(0);
        const glm::vec2 outer = cur + m * feather;
        AddVertex(outer, uvOf(outer), clear);
    }
    // Joins each edge to its ring segment with two triangles; the modulo closes the loop from the
    // last point to the first.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % static_cast<std::uint32_t>(n);
        AddTriangle(first + i, ring + i, ring + j);
        AddTriangle(first + i, ring + j, first + j);
    }
}

// Walks the edges in order, keeping inside points and adding one where an edge crosses the cut.
// The output is cleared first, so it must not be the storage behind the input.
void ClipPolygonX(std::span<const glm::vec2> in, float cut, bool keepLeft, std::vector<glm::vec2>& out) {
    out.clear();
    const std::size_t n = in.size();
    auto inside = [&](glm::vec2 p) { return keepLeft ? p.x <= cut : p.x >= cut; };
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = in[i], b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out.push_back(a);
        if (ia != ib) {
            // The ends lie on different sides, so b.x - a.x is not zero. An edge from (0, 0) to
            // (10, 20) cut at 4 gives t = 0.4 and the point (4, 8).
            const float t = (cut - a.x) / (b.x - a.x);
            out.push_back({cut, a.y + (b.y - a.y) * t});
        }
    }
}

}  // namespace engine::ui
