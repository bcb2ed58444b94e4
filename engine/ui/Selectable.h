#pragma once
// Base of the controls a pointer operates (buttons, sliders, input fields): an interactable flag
// (also switched off by an enclosing CanvasGroup), a visual state (normal, highlighted, pressed,
// disabled) and a colour tint of its target graphic that follows the state.

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct ColorBlock {
        engine::Color normal = engine::Color::White();
        engine::Color highlighted{0.96f, 0.96f, 0.96f, 1};
        engine::Color pressed{0.78f, 0.78f, 0.78f, 1};
        engine::Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
        float fadeDuration = 0.1f;  // seconds of unscaled time
    };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Interactable, and no enclosing CanvasGroup forbids it.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { _target = graphic; }
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition) { _transition = transition; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }

    State CurrentState() const;
    bool IsPressed() const { return _pressed; }
    bool IsHighlighted() const { return _hovered; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void Update() override;
    void OnDisable() override;

private:
    // Retargets the tint to the current state; `advance` also moves a running fade one frame on.
    void ApplyTint(bool instant, bool advance = false);
    bool _interactable = true;
    Graphic* _target = nullptr;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    bool _pressed = false;
    bool _hovered = false;
    // The running fade: from which tint to which, and how far along.
    engine::Color _fadeFrom = engine::Color::White();
    engine::Color _fadeGoal = engine::Color::White();
    float _fadeElapsed = 0;
    bool _fading = false;
};

}  // namespace engine::ui
