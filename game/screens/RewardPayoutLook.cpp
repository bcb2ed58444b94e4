/*
 * Fades the card and pills when a payout button is clicked and puts them back whenever the
 * component is enabled. The click hook is made once in Start and lasts until OnDestroy. All the
 * tweens carry this component as their target, so one Kill stops them together.
 */
#include "game/screens/RewardPayoutLook.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::UI {

void RewardPayoutLook::Start() {
    if (GameOverPanel* panel = _panel.Get())
        _rewardButtons.Hook(*panel, [this] { OnRewardTaken(); });
}

void RewardPayoutLook::OnEnable() {
    Restore();
}

void RewardPayoutLook::OnDestroy() {
    // The handler captures a bare this, so it must be gone before the component is.
    _rewardButtons.Unhook();
    engine::Tweens::Kill(this);
}

void RewardPayoutLook::Restore() {
    // Tweens still running would overwrite the restored values on their next step, so they are
    // stopped first.
    engine::Tweens::Kill(this);
    if (engine::ui::CanvasGroup* card = _card.Get()) {
        card->SetAlpha(1.0f);
        card->GetTransform()->SetLocalScale(glm::vec3(1.0f));
    }
    for (engine::ui::CanvasGroup* pill : {_plainPill.Get(), _adPill.Get()})
        if (pill)
            pill->SetAlpha(1.0f);
}

void RewardPayoutLook::OnRewardTaken() {
    engine::Ref<engine::ui::CanvasGroup> card = _card;
    if (card) {
        engine::Tweens::Float(1.0f, 0.0f, CardStepAsideTime,
                              [card](float value) {
                                  if (engine::ui::CanvasGroup* group = card.Get()) {
                                      group->SetAlpha(value);
                                      // The value runs from 1 to 0 and drives alpha and scale
                                      // together: at 0.5 the card is half transparent and scaled
                                      // to 0.95.
                                      const float scale = CardAsideScale + (1.0f - CardAsideScale) * value;
                                      group->GetTransform()->SetLocalScale(glm::vec3(scale, scale, 1.0f));
                                  }
                              })
            .SetEase(engine::Ease::InCubic)
            .SetUnscaledTime()
            .SetTarget(this);
    }
    // In step with the count-down of the amount (one second, ease-out-cubic, unscaled).
    for (engine::ui::CanvasGroup* pill : {_plainPill.Get(), _adPill.Get()}) {
        if (!pill)
            continue;
        // The callback keeps a Ref, not the raw pointer, so a pill destroyed during the fade is
        // skipped.
        engine::Ref<engine::ui::CanvasGroup> group(pill);
        engine::Tweens::Float(1.0f, EmptyPillAlpha, 1.0f,
                              [group](float value) {
                                  if (engine::ui::CanvasGroup* g = group.Get())
                                      g->SetAlpha(value);
                              })
            .SetEase(engine::Ease::OutCubic)
            .SetUnscaledTime()
            .SetTarget(this);
    }
}

}  // namespace Game::Scripts::UI
