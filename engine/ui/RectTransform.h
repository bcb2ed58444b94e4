#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle: anchors (fractions of
// the parent rect), a pivot (fraction of its own rect), an anchored position (pivot offset from
// the anchor reference point) and a size delta (size beyond the anchors' span). It sits beside the
// object's Transform: layout writes the pivot's place into the Transform's local position, while
// local rotation and scale stay the Transform's own. A script that moves the Transform's local
// position directly moves the anchored position by the same amount at the next layout.
//
// Canvas space: units of the canvas (screen pixels divided by the canvas scale), +x right, +y up.
// World space of UI objects is screen pixels with the origin at the BOTTOM-LEFT corner, +y up.

#include <array>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

// An axis-aligned rectangle: `x`, `y` the minimum corner (bottom-left in y-up spaces).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    // The overlap of two rectangles (zero-sized when they do not meet).
    static Rect Intersect(const Rect& a, const Rect& b);
};

// A screen point (pixels, y up) on the z = 0 plane of a local-to-screen matrix, looking straight
// down the screen's z axis; none when that plane is seen edge-on.
std::optional<glm::vec2> ScreenToLocal(const glm::mat4& localToScreen, glm::vec2 screenPoint);

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    const glm::vec2& AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 v) { _anchorMin = v; }
    const glm::vec2& AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 v) { _anchorMax = v; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    const glm::vec2& Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 v) { _pivot = v; }
    const glm::vec2& AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(glm::vec2 v) { _anchoredPosition = v; }
    const glm::vec2& SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 v) { _sizeDelta = v; }

    // Stretches to fill the parent rect with the given insets (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Sets the rect's size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rect in the element's own space (pivot at the origin), from the current parent rect.
    Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().Size(); }
    // Bottom-left, top-left, top-right, bottom-right corners in screen pixels (y up).
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The screen-space (y up) bounding box of the world corners.
    Rect ScreenBounds() const;
    // A screen point (pixels, y up) in the element's own space; none when the element is seen
    // edge-on (degenerate transform).
    std::optional<glm::vec2> ScreenToLocal(glm::vec2 screenPoint) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // The anchored position that puts the pivot at `pivotInParent` (parent's own space).
    glm::vec2 AnchoredPositionFor(glm::vec2 pivotInParent) const;

    // The rect transform of the parent object, or null at a root.
    RectTransform* ParentRect() const;

    // Layout: places the Transform's local position from the anchors inside `parentRect`.
    void ApplyLayout(const Rect& parentRect);

private:
    friend class UiSystem;
    // What layout needs of this object's other components and of its children, found by type once
    // and kept while the object's component list and child list stay the same (type lookups are
    // the bulk of a layout otherwise).
    struct LayoutCache {
        std::vector<Ref<Component>> components;  // the list the parts below were read from
        std::vector<Graphic*> graphics;
        std::vector<CanvasGroup*> groups;
        std::vector<Canvas*> canvases;
        std::vector<RectMask*> masks;
        std::vector<Transform*> children;            // the child list the rects were read from
        std::vector<Ref<RectTransform>> childRects;  // empty where the child is no UI element
    };
    LayoutCache _cache;

    Rect ComputeRect(const Rect& parentRect) const;
    glm::vec2 PivotPositionIn(const Rect& parentRect) const;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _anchoredPosition{0};
    glm::vec2 _sizeDelta{100, 100};
    glm::vec2 _laidOutPosition{0};
    bool _hasLaidOut = false;
};

}  // namespace engine::ui
