/*
 * Keeps one number within a range and mirrors it in the anchors of the fill and handle rects.
 * Changes to the range, the rounding or the value go through Set, which stores the result,
 * refreshes the visuals and then notifies. A pointer position is first turned into a fraction of
 * the rect's width and then takes the same path.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine::ui {

void Slider::SetMinValue(float v) {
    _min = v;
    // Reapplies the stored value to the new range: a value of 0.2 under a new minimum of 0.5
    // becomes 0.5 and is reported as a change.
    Set(_value, true);
}
void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
}
void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}
void Slider::SetDirection(Direction direction) {
    _direction = direction;
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::NormalizedValue() const {
    if (_max == _min)
        return 0;
    return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(_min + (_max - _min) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFillRect(RectTransform* fill) {
    _fill = fill;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* handle) {
    _handle = handle;
    UpdateVisuals();
}

void Slider::Set(float value, bool notify) {
    // The bounds may be in either order, while std::clamp needs the lower one first.
    const float lo = std::min(_min, _max), hi = std::max(_min, _max);
    value = std::clamp(value, lo, hi);
    if (_wholeNumbers)
        value = std::round(value);
    const bool changed = value != _value;
    _value = value;
    // Refreshed even when the value is unchanged, because a new range moves the handle for the
    // same value.
    UpdateVisuals();
    if (changed && notify)
        OnValueChanged.Raise(_value);
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    // Mirrored for display: a fraction of 0.25 puts the handle at 0.75 and the fill over 0.75 to
    // 1.
    if (_direction == Direction::RightToLeft)
        t = 1 - t;
    if (_fill) {
        if (_direction == Direction::LeftToRight)
            _fill->SetAnchors({0, _fill->AnchorMin().y}, {t, _fill->AnchorMax().y});
        else
            _fill->SetAnchors({t, _fill->AnchorMin().y}, {1, _fill->AnchorMax().y});
    }
    if (_handle)
        _handle->SetAnchors({t, _handle->AnchorMin().y}, {t, _handle->AnchorMax().y});
}

void Slider::UpdateFromPointer(glm::vec2 screenPoint) {
    const RectTransform* rt = GetGameObject()->GetComponent<RectTransform>();
    if (!rt)
        return;
    const auto local = rt->ScreenToLocal(screenPoint);
    const Rect r = rt->GetRect();
    if (!local || r.width <= 0)
        return;
    float t = std::clamp((local->x - r.x) / r.width, 0.0f, 1.0f);
    // Undoes the mirroring of UpdateVisuals, so the handle lands under the pointer.
    if (_direction == Direction::RightToLeft)
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable())
        UpdateFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable())
        UpdateFromPointer(data.position);
}

}  // namespace engine::ui
