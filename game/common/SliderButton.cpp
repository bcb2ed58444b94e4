/*
 * Turns a click or an initial value into a switch state, announces it, then places or slides the
 * graphics. Initialize and SwitchState record the state before calling SetState, so a listener
 * that reads IsEnabled already sees the new value. Both paths share SetState, which stops running
 * tweens before it touches positions or fill.
 */
#include "game/common/SliderButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

void SliderButton::Initialize(bool isEnabled) {
    _isEnabled = isEnabled;
    SetState(isEnabled, true);
}

void SliderButton::SwitchState() {
    _isEnabled = !_isEnabled;
    SetState(_isEnabled, false);
}

void SliderButton::OnPointerClick(engine::ui::PointerEventData& data) {
    (void)data;
    SwitchState();
}

void SliderButton::IsOpened(bool isEnabled) {
    if (_enabledKnob)
        _enabledKnob->GetGameObject()->SetActive(isEnabled);
    if (_disabledKnob)
        _disabledKnob->GetGameObject()->SetActive(!isEnabled);
}

void SliderButton::SetState(bool isEnabled, bool instant) {
    IsOpened(isEnabled);
    // The events are raised for an instant placement too, so Initialize also reaches the
    // listeners.
    OnClick.Raise();
    if (isEnabled)
        SwitchedOn.Raise();
    else
        SwitchedOff.Raise();

    // A slide still running from an earlier click would keep moving the knobs and fill away from
    // the new state.
    KillTweens();
    engine::Transform* target = isEnabled ? _enabledPosition : _disabledPosition;
    const float fill = isEnabled ? 1.0f : 0.0f;
    if (instant) {
        if (target) {
            const float x = target->Position().x;
            // The hidden knob moves as well, so the next flip starts from the mark where the
            // visible one stood. Only x is copied; each knob keeps its own y and z.
            for (engine::Transform* knob : {_enabledKnob, _disabledKnob}) {
                if (!knob)
                    continue;
                glm::vec3 position = knob->Position();
                position.x = x;
                knob->SetPosition(position);
            }
        }
        if (_activeImage)
            _activeImage->SetFillAmount(fill);
        return;
    }
    if (target) {
        const float x = target->Position().x;
        if (_enabledKnob)
            _enabledKnobTween = engine::Tweens::MoveX(_enabledKnob, x, KnobSeconds);
        if (_disabledKnob)
            _disabledKnobTween = engine::Tweens::MoveX(_disabledKnob, x, KnobSeconds);
    }
    if (engine::ui::Image* image = _activeImage) {
        // The fill heads for 1 or 0 from its current amount: a click at 0.4 on the way down turns
        // it back up from 0.4, not from empty.
        _fillTween = engine::Tweens::To([image] { return image->FillAmount(); },
                                        [image](float v) { image->SetFillAmount(v); }, fill, FillSeconds);
        _fillTween.SetTarget(image);
    }
}

void SliderButton::KillTweens() {
    for (engine::Tween* tween : {&_enabledKnobTween, &_disabledKnobTween, &_fillTween}) {
        if (*tween)
            tween->Kill();
    }
}

void SliderButton::OnDestroy() {
    KillTweens();
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
