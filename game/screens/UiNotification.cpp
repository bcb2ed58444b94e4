/*
 * Shows one message at a time by moving and filling a text, then pulsing the scale of this
 * component's own transform. _canAnimate is the gate: ShowNotification closes it, and the tween's
 * completion hides the text and opens it again.
 */
#include "game/screens/UiNotification.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts::UI {

void UiNotification::Show(const std::string& text, bool showAtBottom) {
    if (UiNotification* instance = Instance())
        instance->ShowNotification(text, showAtBottom);
}

void UiNotification::OnAwake() {
    // UI elements are placed by their anchored position, which is already right before the first
    // layout, so that is what is recorded for the top place.
    if (engine::ui::Text* text = _txtNotification.Get()) {
        // The anchored position is two-dimensional, so z is padded with zero; ShowNotification
        // drops it again.
        if (auto* rect = text->GetGameObject()->GetComponent<engine::ui::RectTransform>())
            _initialTextPosition = glm::vec3(rect->AnchoredPosition(), 0.0f);
        else
            _initialTextPosition = text->GetTransform()->Position();
    }
}

void UiNotification::ShowNotification(const std::string& message, bool showAtBottom) {
    if (!_canAnimate)
        return;
    _canAnimate = false;
    engine::ui::Text* text = _txtNotification.Get();
    if (text) {
        engine::Transform* bottom = _bottomTransform.Get();
        auto* rect = text->GetGameObject()->GetComponent<engine::ui::RectTransform>();
        // The bottom place is a world position, while the top place is restored in the same
        // coordinates OnAwake recorded. A missing bottom transform falls back to the top.
        if (showAtBottom && bottom)
            text->GetTransform()->SetPosition(bottom->Position());
        else if (rect)
            rect->SetAnchoredPosition(glm::vec2(_initialTextPosition));
        else
            text->GetTransform()->SetPosition(_initialTextPosition);
        text->SetText(message);
        text->GetGameObject()->SetActive(true);
    }
    engine::Transform* own = GetTransform();
    engine::Tweens::Kill(own, false);
    own->SetLocalScale(glm::vec3(1.0f));
    engine::Ref<engine::ui::Text> textRef(text);
    engine::Ref<UiNotification> self(this);
    // Four legs of 0.5 s make two seconds, and the even count ends the yoyo back at scale 1: 1.1,
    // 1, 1.1, 1.
    engine::Tweens::Scale(own, 1.1f, 0.5f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(4, engine::LoopType::Yoyo)
        .OnComplete([textRef, self] {
            if (engine::ui::Text* t = textRef.Get())
                t->GetGameObject()->SetActive(false);
            if (UiNotification* n = self.Get())
                n->_canAnimate = true;
        });
}

}  // namespace Game::Scripts::UI
