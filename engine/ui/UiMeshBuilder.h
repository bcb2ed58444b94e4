#pragma once
// Writes a graphic's triangles into the frame's UiDrawList: maps the graphic's local rect space to
// screen pixels (top-left origin for the renderer), applies the subtree's alpha, and starts a new
// draw command only when the texture or the clip rectangle changes, so neighbours batch.

#include <memory>
#include <optional>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/base/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace engine::ui {

class UiMeshBuilder {
public:
    explicit UiMeshBuilder(UiDrawList& list);

    UiDrawList& List() { return _list; }
    // Local space → screen pixels with y up.
    void SetMatrix(const glm::mat4& localToScreen);
    const glm::mat4& Matrix() const { return _matrix; }
    // How many screen pixels one local unit spans (the larger axis).
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // Clip in screen pixels, y up; none for the whole screen.
    void SetClip(std::optional<Rect> clipYUp);
    void SetTexture(std::shared_ptr<const UiBitmap> texture);
    void SetAlpha(float alpha) { _alpha = alpha; }
    // The rect of the graphic being populated, in its own space.
    void SetElementRect(const Rect& rect) { _elementRect = rect; }
    const Rect& ElementRect() const { return _elementRect; }

    std::uint32_t AddVertex(glm::vec2 local, glm::vec2 uv, const engine::Color& color);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // A quad from its bottom-left and top-right corners with UVs for the top-left and
    // bottom-right texels.
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight,
                 const engine::Color& color);

    // A convex polygon (counter-clockwise, y up) in one colour, with an outer fringe of `feather`
    // local units fading to transparent so edges look smooth. `uvRect` maps positions to UVs.
    void FillConvex(std::span<const glm::vec2> points, const engine::Color& color, float feather,
                    const Rect& uvRect);

private:
    void EnsureCommand();
    UiDrawList& _list;
    glm::mat4 _matrix{1};
    glm::vec2 _axisX{1, 0}, _axisY{0, -1}, _origin{0, 0};  // local → list pixels (y down)
    float _pixelsPerUnit = 1;
    UiRect _clip;
    std::shared_ptr<const UiBitmap> _texture;
    float _alpha = 1;
    Rect _elementRect;
    bool _stateChanged = true;
};

// Keeps the part of a convex polygon on one side of a vertical line: x <= cut when `keepLeft`,
// else x >= cut. Used for horizontal fill.
void ClipPolygonX(std::span<const glm::vec2> in, float cut, bool keepLeft, std::vector<glm::vec2>& out);

}  // namespace engine::ui
