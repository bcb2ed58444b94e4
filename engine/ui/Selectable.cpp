/*
 * Tracks whether a control is pressed or hovered and tints its graphic to match. Pointer handlers
 * change the flags and call ApplyTint, which derives the state afresh and starts a fade if the
 * goal colour changed; Update then moves the fade along. Because Update checks the state too, a
 * change in interactability shows without any pointer event.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
    if (!_interactable)
        return false;
    for (const GameObject* go = GetGameObject(); go;) {
        for (auto* group : go->GetComponents<CanvasGroup>()) {
            if (!group->IsActiveAndEnabled())
                continue;
            if (!group->Interactable())
                return false;
            // Ends the walk before the ancestors are looked at, so a disabled group higher up has
            // no effect here.
            if (group->IgnoreParentGroups())
                return true;
        }
        Transform* parent = go->GetTransform()->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    if (_target && !_target->IsDestroyed())
        return _target;
    return GetGameObject()->GetComponent<Graphic>();
}

// The order sets the priority: disabled hides a press, and a press hides hovering.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable())
        return State::Disabled;
    if (_pressed)
        return State::Pressed;
    if (_hovered)
        return State::Highlighted;
    return State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable())
        return;
    _pressed = true;
    ApplyTint(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without an interactable check, so a control disabled during a press does not stay
    // pressed.
    _pressed = false;
    ApplyTint(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
    _hovered = true;
    ApplyTint(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    _hovered = false;
    ApplyTint(false);
}

void Selectable::Update() {
    ApplyTint(false, true);
}

void Selectable::OnDisable() {
    _pressed = false;
    _hovered = false;
    // The flags are cleared first so the goal is the resting colour, and it is applied at once
    // instead of leaving a fade half done.
    ApplyTint(true);
}

void Selectable::ApplyTint(bool instant, bool advance) {
    if (_transition != Transition::ColorTint)
        return;
    Graphic* target = TargetGraphic();
    if (!target)
        return;
    engine::Color goal = _colors.normal;
    switch (CurrentState()) {
        case State::Normal:
            goal = _colors.normal;
            break;
        case State::Highlighted:
            goal = _colors.highlighted;
            break;
        case State::Pressed:
            goal = _colors.pressed;
            break;
        case State::Disabled:
            goal = _colors.disabled;
            break;
    }
    // A zero duration is handled here, which also protects the division further down.
    if (instant || _colors.fadeDuration <= 0) {
        target->SetTint(goal);
        _fading = false;
        return;
    }
    if (!_fading || !(goal == _fadeGoal)) {
        if (target->Tint() == goal)
            return;
        // Starting from the tint now shown lets a fade change direction midway without a jump.
        _fadeFrom = target->Tint();
        _fadeGoal = goal;
        _fadeElapsed = 0;
        _fading = true;
        return;  // the fade advances from the next frame's update
    }
    // Pointer events stop here, so a frame's time is added only by Update and not once more for
    // each event. With a duration of 0.1, a 0.02 frame moves the fade by a fifth.
    if (!advance)
        return;
    // Linear fade over the block's duration of unscaled time, advanced from Update.
    _fadeElapsed += Time::UnscaledDeltaTime();
    const float t = std::clamp(_fadeElapsed / _colors.fadeDuration, 0.0f, 1.0f);
    target->SetTint(engine::Color::Lerp(_fadeFrom, _fadeGoal, t));
    if (t >= 1)
        _fading = false;
}

}  // namespace engine::ui
