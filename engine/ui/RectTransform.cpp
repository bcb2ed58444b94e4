/*
 * Computes a UI element's rectangle from its parent's and converts between that rectangle and
 * screen pixels. Sizes are worked out on demand by recursing up through the parents, so they
 * follow anchor changes at once. Positions reach the Transform only in ApplyLayout, and the corner
 * and screen-point methods read the Transform's matrix, so they see a moved element only after
 * layout has run.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

Rect Rect::Intersect(const Rect& a, const Rect& b) {
    const glm::vec2 min = glm::max(a.Min(), b.Min());
    // The outer max keeps the size from going negative: spans 0..10 and 20..30 give min 20 and max
    // 20, hence width 0.
    const glm::vec2 max = glm::max(min, glm::min(a.Max(), b.Max()));
    return MinMax(min, max);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    // In a parent 200 wide, insets of 10 and 30 give a delta of -40 and so a width of 160. With a
    // centred pivot the offset is -10, which puts the pivot at 90, or 10 plus half of 160.
    _sizeDelta = {-(left + right), -(bottom + top)};
    // With the pivot at p the rect's pivot sits at left + p * (span - left - right) from the
    // parent's left edge, which is the anchor point (p * span) plus this offset.
    _anchoredPosition = {left - (left + right) * _pivot.x, bottom - (bottom + top) * _pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->GetRect().Size() : glm::vec2(0);
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // The anchors already contribute their share of the parent: with a parent of 200 and anchors
    // at 0.25 and 0.75 that is 100, so a size of 150 needs a delta of 50.
    _sizeDelta[i] = size - parentSize[i] * (_anchorMax[i] - _anchorMin[i]);
}

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform()->Parent();
    return parent ? parent->GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ComputeRect(const Rect& parentRect) const {
    const glm::vec2 size = parentRect.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::PivotPositionIn(const Rect& parentRect) const {
    const glm::vec2 anchorRefMin = parentRect.Min() + parentRect.Size() * _anchorMin;
    const glm::vec2 anchorRefMax = parentRect.Min() + parentRect.Size() * _anchorMax;
    return anchorRefMin + (anchorRefMax - anchorRefMin) * _pivot + _anchoredPosition;
}

glm::vec2 RectTransform::AnchoredPositionFor(glm::vec2 pivotInParent) const {
    const RectTransform* parent = ParentRect();
    const Rect parentRect = parent ? parent->GetRect() : Rect{};
    // Taking the current offset back out of the pivot position leaves the bare anchor reference
    // point, so the result does not depend on where the element is now.
    return pivotInParent - (PivotPositionIn(parentRect) - _anchoredPosition);
}

Rect RectTransform::GetRect() const {
    const RectTransform* parent = ParentRect();
    // With no parent rect the anchors have nothing to span, so the size delta is the whole size.
    if (!parent)
        return {-_pivot.x * _sizeDelta.x, -_pivot.y * _sizeDelta.y, _sizeDelta.x, _sizeDelta.y};
    return ComputeRect(parent->GetRect());
}

void RectTransform::ApplyLayout(const Rect& parentRect) {
    Transform* t = GetTransform();
    glm::vec3 local = t->LocalPosition();
    // A script moved the Transform since the last layout: carry the move into the anchored position.
    if (_hasLaidOut)
        _anchoredPosition += glm::vec2(local.x, local.y) - _laidOutPosition;
    // Must come after the script's move is folded in, or the write below would overwrite that
    // move.
    const glm::vec2 pivot = PivotPositionIn(parentRect);
    local.x = pivot.x;
    local.y = pivot.y;
    t->SetLocalPosition(local);
    _laidOutPosition = pivot;
    _hasLaidOut = true;
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = GetRect();
    const glm::mat4 m = GetTransform()->LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

Rect RectTransform::ScreenBounds() const {
    const auto corners = GetWorldCorners();
    // Under rotation any corner can be the extreme one, so all four are compared.
    glm::vec2 min(corners[0]), max(corners[0]);
    for (const auto& c : corners) {
        min = glm::min(min, glm::vec2(c));
        max = glm::max(max, glm::vec2(c));
    }
    return Rect::MinMax(min, max);
}

std::optional<glm::vec2> ScreenToLocal(const glm::mat4& m, glm::vec2 screenPoint) {
    const glm::vec2 ax(m[0]), ay(m[1]), origin(m[3]);
    // Solves d = u * ax + v * ay by Cramer's rule. With scale 2 and origin (100, 50), the point
    // (110, 70) gives d = (10, 20), det = 4 and the result (5, 10).
    const float det = ax.x * ay.y - ax.y * ay.x;
    if (std::abs(det) < 1e-12f)
        return std::nullopt;
    const glm::vec2 d = screenPoint - origin;
    return glm::vec2((d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det);
}

std::optional<glm::vec2> RectTransform::ScreenToLocal(glm::vec2 screenPoint) const {
    return ui::ScreenToLocal(GetTransform()->LocalToWorldMatrix(), screenPoint);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    // Testing in local space keeps the check exact for rotated elements, where the screen bounds
    // would be too large.
    const auto local = ScreenToLocal(screenPoint);
    return local && GetRect().Contains(*local);
}

}  // namespace engine::ui
