/*
 * Shows or hides a close button together with its click subscription, and tweens a screen's scale
 * before running a callback. Both keep engine objects as Ref, so one destroyed in the meantime is
 * skipped.
 */
#include "navigation/ScreenParts.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "navigation/ContentBase.h"

namespace TavloNavigation {

void CloseButtonSwitch::Set(engine::ui::Button* button, const std::vector<engine::GameObject*>& elements,
                            bool visible, const std::function<void()>& onClick) {
    if (!button)
        return;
    for (engine::GameObject* element : elements) {
        if (element)
            element->SetActive(visible);
    }
    button->GetGameObject()->SetActive(visible);
    // Hiding drops the subscription, and so does a switch to another button. Showing the same
    // button twice keeps the existing one, so a click does not call back twice; the second
    // `onClick` is then ignored.
    if (_token && (!visible || _listenedButton.Get() != button)) {
        if (engine::ui::Button* old = _listenedButton.Get())
            old->OnClick.Remove(*_token);
        _token.reset();
        _listenedButton.Reset();
    }
    if (visible && !_token) {
        _token = button->OnClick.Add(onClick);
        _listenedButton = button;
    }
}

void AnimateScreenScale(ContentBase& screen, float scale, float seconds, engine::Ease ease,
                        std::function<void(ContentBase&)> onDone) {
    engine::Ref<ContentBase> self(&screen);
    engine::Tweens::Scale(screen.GetTransform(), scale, seconds)
        .SetEase(ease)
        .OnComplete([self, onDone = std::move(onDone)] {
            if (ContentBase* live = self.Get())
                onDone(*live);
        });
}

}  // namespace TavloNavigation
