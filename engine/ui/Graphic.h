#pragma once
// Base of everything the UI draws: a colour, a raycast-target flag (whether pointers hit it) and
// the geometry it adds to the frame's draw list, in its own rect's space.

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class UiMeshBuilder;

class Graphic : public Component {
public:
    const engine::Color& GetColor() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }
    // Whether enclosing masks clip this graphic (drawing and hits); off lets one element show
    // outside a clipped list, such as a highlighted row.
    bool Maskable() const { return _maskable; }
    void SetMaskable(bool value) { _maskable = value; }

    // A second colour multiplied in, owned by the control that drives this graphic (a button's
    // tint), so the graphic's own colour stays what the scene set.
    const engine::Color& Tint() const { return _tint; }
    void SetTint(const engine::Color& tint) { _tint = tint; }
    engine::Color DrawColor() const { return _color * _tint; }

    RectTransform* GetRectTransform() const;

    // Whether a point in the element's own space hits this graphic (the whole rect unless a
    // graphic says otherwise); masks and groups are checked by the caller.
    virtual bool Raycast(glm::vec2 localPoint, const Rect& rect) const { return rect.Contains(localPoint); }
    // Adds this graphic's triangles; the builder maps the rect's space to the screen and holds
    // the rect as laid out this frame (builder.ElementRect()).
    virtual void Populate(UiMeshBuilder& builder) = 0;

private:
    engine::Color _color = engine::Color::White();
    engine::Color _tint = engine::Color::White();
    bool _raycastTarget = true;
    bool _maskable = true;
};

}  // namespace engine::ui
