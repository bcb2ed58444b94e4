#pragma once
// An on/off switch: a knob that slides between two marks over a fill bar. A click flips it with a
// short animation; Initialize and SetState(…, true) place it at once.

#include "engine/core/Component.h"
#include "engine/event/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Image;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class SliderButton : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static constexpr float KnobSeconds = 0.5f;
    static constexpr float FillSeconds = 0.58f;

    // Scene data.
    engine::ui::Image* _activeImage = nullptr;
    engine::Transform* _enabledPosition = nullptr;
    engine::Transform* _enabledKnob = nullptr;
    engine::Transform* _disabledPosition = nullptr;
    engine::Transform* _disabledKnob = nullptr;

    // Raised on every state change, before SwitchedOn or SwitchedOff.
    engine::Event<> OnClick;
    engine::Event<> SwitchedOn;
    engine::Event<> SwitchedOff;

    bool IsEnabled() const { return _isEnabled; }

    void Initialize(bool isEnabled);
    void SwitchState();
    void SetState(bool isEnabled, bool instant);
    // Shows the knob of the given state and hides the other.
    void IsOpened(bool isEnabled);

    void OnPointerClick(engine::ui::PointerEventData& data) override;
    void OnDestroy() override;

private:
    void KillTweens();

    bool _isEnabled = true;
    engine::Tween _enabledKnobTween;
    engine::Tween _disabledKnobTween;
    engine::Tween _fillTween;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
