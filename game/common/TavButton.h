#pragma once
// A button with press feedback: it shrinks while held and clicks only when the finger is lifted
// over it, so sliding off a pressed button cancels the click.

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class TavButton : public engine::ui::Button {
public:
    static constexpr float PressedScale = 0.9f;
    static constexpr float ScaleSeconds = 0.2f;

    bool isTargeted = false;
    bool isPressed = false;

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;
    void OnPointerEnter(engine::ui::PointerEventData& data) override;
    void OnPointerExit(engine::ui::PointerEventData& data) override;
    // The platform's own click is ignored: clicks come only from the pointer-up path.
    void OnPointerClick(engine::ui::PointerEventData& data) override;

    void OnDisable() override;

private:
    void EndInteraction();
    void ScaleTo(float scale);
    engine::Tween _scaleTween;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
