/*
 * Scrolls by changing the y of the content's anchored position, which is the only scroll state
 * kept. Both setters clamp it between 0 and ScrollRange, which is recomputed on each call, so a
 * changed content size takes effect at the next scroll.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

float ScrollRect::ScrollRange() const {
    const auto* view = GetGameObject()->GetComponent<RectTransform>();
    if (!view || !_content)
        return 0;
    // Content shorter than the view gives 0, which pins it at the top.
    return std::max(0.0f, _content->Size().y - view->Size().y);
}

float ScrollRect::VerticalNormalizedPosition() const {
    const float range = ScrollRange();
    // The range test also avoids dividing by zero.
    return range > 0 && _content ? std::clamp(_content->AnchoredPosition().y / range, 0.0f, 1.0f) : 0.0f;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    if (!_content)
        return;
    glm::vec2 p = _content->AnchoredPosition();
    p.y = std::clamp(t, 0.0f, 1.0f) * ScrollRange();
    _content->SetAnchoredPosition(p);
}

void ScrollRect::ScrollBy(float units) {
    if (!_content)
        return;
    glm::vec2 p = _content->AnchoredPosition();
    p.y = std::clamp(p.y + units, 0.0f, ScrollRange());
    _content->SetAnchoredPosition(p);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& data) {
    // Screen pixels to the view's units.
    const float scale = std::abs(GetTransform()->LossyScale().y);
    // At a scale of 1.5, a drag of 30 pixels scrolls 20 units.
    ScrollBy(data.delta.y / (scale > 0 ? scale : 1.0f));
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

}  // namespace engine::ui
