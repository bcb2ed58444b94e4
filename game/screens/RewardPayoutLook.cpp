#include "game/screens/RewardPayoutLook.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::UI {

void RewardPayoutLook::Start() {
    GameOverPanel* panel = _panel.Get();
    if (!panel)
        return;
    // The buttons that pay the reward out: the plain layout's claim and the advert layout's
    // decline (the advert claim asks for a video first and pays nothing by itself).
    _claim = panel->_uiGroupWithNoAd.ClaimButton;
    _reject = panel->_rejectButton;
    if (_claim)
        _claimToken = _claim->OnClick.Add(this, &RewardPayoutLook::OnRewardTaken);
    if (_reject)
        _rejectToken = _reject->OnClick.Add(this, &RewardPayoutLook::OnRewardTaken);
}

void RewardPayoutLook::OnEnable() {
    Restore();
}

void RewardPayoutLook::OnDestroy() {
    if (_claim)
        _claim->OnClick.Remove(_claimToken);
    if (_reject)
        _reject->OnClick.Remove(_rejectToken);
    engine::Tweens::Kill(this);
}

void RewardPayoutLook::Restore() {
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
