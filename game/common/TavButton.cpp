/*
 * Tracks a press from pointer down to pointer up, with the hover flag deciding whether the release
 * counts. Each handler runs the base button's version first, except the click handler, which does
 * nothing. Every way out of a press restores the full scale.
 */
#include "game/common/TavButton.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

void TavButton::OnPointerDown(engine::ui::PointerEventData& data) {
    Button::OnPointerDown(data);
    if (!IsInteractable())
        return;
    isPressed = true;
    ScaleTo(PressedScale);
}

void TavButton::OnPointerUp(engine::ui::PointerEventData& data) {
    Button::OnPointerUp(data);
    // A release without an accepted press, such as on a non-interactable button or after sliding
    // off, ends here.
    if (!isPressed)
        return;
    if (isTargeted) {
        engine::audio::Audio::Play(engine::audio::SoundEffect::Button);
        Press();
    }
    EndInteraction();
}

void TavButton::OnPointerEnter(engine::ui::PointerEventData& data) {
    Button::OnPointerEnter(data);
    isTargeted = true;
}

void TavButton::OnPointerExit(engine::ui::PointerEventData& data) {
    Button::OnPointerExit(data);
    isTargeted = false;
    // This clears the pressed flag, so sliding back on before lifting does not revive the click.
    EndInteraction();
}

void TavButton::OnPointerClick(engine::ui::PointerEventData& data) {
    (void)data;
}

void TavButton::OnDisable() {
    Button::OnDisable();
    // A hidden button is no longer held; it comes back at full size.
    isPressed = false;
    isTargeted = false;
    // The tween is stopped before the scale is set, or it could overwrite the full size.
    if (_scaleTween)
        _scaleTween.Kill();
    GetTransform()->SetLocalScale(glm::vec3(1.0f));
}

void TavButton::EndInteraction() {
    isPressed = false;
    ScaleTo(1.0f);
}

void TavButton::ScaleTo(float scale) {
    // One tween drives the scale at a time; a quick tap would otherwise have shrinking and growing
    // compete.
    if (_scaleTween)
        _scaleTween.Kill();
    _scaleTween = engine::Tweens::Scale(GetTransform(), scale, ScaleSeconds);
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
