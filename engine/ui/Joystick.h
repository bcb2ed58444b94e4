#pragma once
// The on-screen joystick. Its own rect is the touch area; when a finger goes down there the
// background appears under it (floating mode) and the handle follows the finger within the
// background's radius times the handle range. Direction() has each axis in [-1, 1]; it is zero
// while the finger is inside the dead zone (a fraction of the radius) and when no finger is down.
// Disabling the component releases it.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    glm::vec2 Direction() const { return _input; }
    float Horizontal() const { return _input.x; }
    float Vertical() const { return _input.y; }
    bool IsHeld() const { return _pointerId >= 0; }

    float HandleRange() const { return _handleRange; }
    void SetHandleRange(float range) { _handleRange = range < 0 ? 0 : range; }
    float DeadZone() const { return _deadZone; }
    void SetDeadZone(float zone) { _deadZone = zone < 0 ? 0 : zone; }
    AxisOptions Axes() const { return _axes; }
    void SetAxes(AxisOptions axes) { _axes = axes; }
    // Floating: the background shows where the finger goes down and hides on release.
    bool Floating() const { return _floating; }
    void SetFloating(bool floating);

    void SetBackground(RectTransform* background);
    void SetHandle(RectTransform* handle) { _handle = handle; }
    RectTransform* Background() const { return _background; }
    RectTransform* Handle() const { return _handle; }

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override;

private:
    void Release();
    float RadiusPixels() const;
    RectTransform* _background = nullptr;
    RectTransform* _handle = nullptr;
    float _handleRange = 1;
    float _deadZone = 0;
    AxisOptions _axes = AxisOptions::Both;
    bool _floating = true;
    glm::vec2 _center{0};
    glm::vec2 _input{0};
    int _pointerId = -1;
};

}  // namespace engine::ui
