/*
 * Turns one pointer's travel into a direction and moves the handle to match. A press records the
 * pointer's id and a centre in screen pixels, then runs the drag code at once; later drags measure
 * from that same centre until Release clears the id. The id doubles as the held flag and filters
 * out other pointers.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

void Joystick::SetFloating(bool floating) {
    _floating = floating;
    if (_background && _floating && !IsHeld())
        _background->GetGameObject()->SetActive(false);
}

void Joystick::SetBackground(RectTransform* background) {
    _background = background;
    if (_background && _floating && !IsHeld())
        _background->GetGameObject()->SetActive(false);
}

float Joystick::RadiusPixels() const {
    if (!_background)
        return 1;
    const glm::vec3 scale = _background->GetTransform()->LossyScale();
    // Canvas units times world scale gives pixels, the unit of pointer positions. The floor keeps
    // OnDrag from dividing by zero.
    return std::max(1e-3f, _background->Size().x * 0.5f * std::abs(scale.x));
}

void Joystick::OnPointerDown(PointerEventData& data) {
    if (IsHeld())
        return;  // one finger steers at a time
    _pointerId = data.pointerId;
    if (_background) {
        if (_floating) {
            // Move the background's pivot under the finger.
            Transform* bt = _background->GetTransform();
            Transform* area = bt->Parent();
            if (area) {
                const auto* areaRect = area->GetGameObject()->GetComponent<RectTransform>();
                const auto local = areaRect ? areaRect->ScreenToLocal(data.position) : std::nullopt;
                if (local)
                    _background->SetAnchoredPosition(_background->AnchoredPositionFor(*local));
            }
            _background->GetGameObject()->SetActive(true);
            // Taken from the finger, since the new anchored position reaches the Transform only at
            // the next layout.
            _center = data.position;
        } else {
            _center = glm::vec2(_background->GetTransform()->Position());
        }
    } else {
        _center = data.position;
    }
    OnDrag(data);
}

void Joystick::OnDrag(PointerEventData& data) {
    if (data.pointerId != _pointerId)
        return;
    const float radius = RadiusPixels();
    glm::vec2 input = (data.position - _center) / radius;
    // The unused axis is dropped before the magnitude is taken, so travel along it cannot leave
    // the dead zone.
    if (_axes == AxisOptions::Horizontal)
        input.y = 0;
    if (_axes == AxisOptions::Vertical)
        input.x = 0;
    const float magnitude = glm::length(input);
    // Values past the dead zone are not rescaled: with a zone of 0.2, 0.25 stays 0.25. An offset
    // of (3, 4) radii has length 5 and becomes (0.6, 0.8).
    if (magnitude <= _deadZone)
        input = glm::vec2(0);
    else if (magnitude > 1)
        input /= magnitude;
    _input = glm::clamp(input, glm::vec2(-1), glm::vec2(1));
    if (_handle && _background)
        _handle->SetAnchoredPosition(_input * (_background->Size().x * 0.5f) * _handleRange);
}

void Joystick::OnPointerUp(PointerEventData& data) {
    if (data.pointerId != _pointerId)
        return;
    Release();
}

void Joystick::OnDisable() {
    Release();
}

void Joystick::Release() {
    _pointerId = -1;
    _input = glm::vec2(0);
    if (_handle)
        _handle->SetAnchoredPosition({0, 0});
    if (_background && _floating)
        _background->GetGameObject()->SetActive(false);
}

}  // namespace engine::ui
