/*
 * Runs one showing of the level-end panel as a chain of tween callbacks. Open checks its params,
 * wires the chosen layout on the first call, writes the texts and drops the banner; the landing
 * then grows the shrunken elements, and their completions make the buttons interactive. The amount
 * to be paid sits in _resultEarnedAmount, which the gauge rewrites as it moves and which Exit
 * reads once the player has chosen. Callbacks that need the panel hold a Ref and test it, since
 * the panel may be gone when they fire. Close puts scales and banner back so that the next Open
 * can play the same entrance again.
 */
#include "game/screens/GameOverPanel.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PlayerData.h"
#include "game/screens/KiloFormatter.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::UI {

using Game::Scripts::Models::PlayerData;

namespace {
void SetActive(engine::Component* component, bool active) {
    if (component)
        component->GetGameObject()->SetActive(active);
}
}  // namespace

// The number and its label change together here. The number is what Exit later credits, so a call
// made after Exit has copied it no longer affects the payout.
void GameOverPanel::SetResultEarnedAmount(int amount) {
    _resultEarnedAmount = amount;
    if (_multipliedAmountText)
        _multipliedAmountText->SetText(KiloFormatter::KiloFormat(amount));
}

void GameOverPanel::Open(TavloNavigation::Models::PanelParamsPtr panelParams) {
    auto params = std::dynamic_pointer_cast<GameOverPanelParams>(panelParams);
    // Params of another type, or none, leave the panel unopened and its previous state untouched.
    if (!params) {
        _log.Debug("Panel params required for opening the GameOverPanel.");
        return;
    }
    // The drawn amount is written back into the shared params object, so Refresh, the gauge and
    // the reject button all work from one figure. A draw of 137 gives 1370 coins.
    if (params->EarnedCoin == -1)
        params->EarnedCoin = engine::Random::Range(100, 200) * 10;
    _params = params;
    // Setup adds click handlers and fills the shrink list, so a second run would make one click
    // fire twice and list each element twice. It has to come before Refresh, which uses the text
    // and the claim button picked there.
    if (_isFirstOpen) {
        FirstOpenSetup();
        _isFirstOpen = false;
    }
    Refresh();
    PanelView::Open(std::move(panelParams));
}

// Hides an element by scale rather than by switching it off, and remembers it so that
// ExpandElements can grow it and Close can shrink it again. Null elements are skipped, so a scene
// may leave parts unwired.
void GameOverPanel::AddToShrinkList(engine::Transform* element) {
    if (!element)
        return;
    element->SetLocalScale(glm::vec3(0.0f));
    _shrinkedElements.emplace_back(element);
}

void GameOverPanel::FirstOpenSetup() {
    // 1. The claim button of the chosen layout.
    if (_adsAvailable) {
        _claimButton = _uiGroupWithAd.ClaimButton;
        if (_claimButton)
            _claimButton->OnClick.Add(this, &GameOverPanel::RequestRewardedVideo);
    } else {
        _claimButton = _uiGroupWithNoAd.ClaimButton;
        if (_claimButton)
            _claimButton->OnClick.Add(this, &GameOverPanel::OnClaimButtonClicked);
    }
    if (_claimButton)
        AddToShrinkList(_claimButton->GetTransform());

    // 2. The reject button lives only in the advert layout.
    if (engine::ui::Button* reject = _rejectButton.Get()) {
        reject->GetGameObject()->SetActive(_adsAvailable);
        if (_adsAvailable) {
            reject->OnClick.Add(this, &GameOverPanel::OnRejectButtonClicked);
            // The reject button stays out of the shrink list because it appears later than the
            // rest, through GrowRejectButton. With a leaderboard, that growth waits until the
            // table's animation has ended.
            reject->GetTransform()->SetLocalScale(glm::vec3(0.0f));
            if (!_isLeaderboardActive)
                GrowRejectButton();
        }
    }

    // 3-4. The layout's blocks pop in with the other elements.
    if (_adsAvailable) {
        if (_uiGroupWithAd.MultiplierArea)
            AddToShrinkList(_uiGroupWithAd.MultiplierArea->GetTransform());
        if (_uiGroupWithAd.EarnedAmountArea)
            AddToShrinkList(_uiGroupWithAd.EarnedAmountArea->GetTransform());
        if (_uiGroupWithAd.GroupMainObject)
            _uiGroupWithAd.GroupMainObject->SetActive(true);
    } else {
        if (_uiGroupWithNoAd.EarnedAmountArea)
            AddToShrinkList(_uiGroupWithNoAd.EarnedAmountArea->GetTransform());
        if (_uiGroupWithNoAd.GroupMainObject)
            _uiGroupWithNoAd.GroupMainObject->SetActive(true);
    }
    if (_currencyElement)
        AddToShrinkList(_currencyElement->GetTransform());
    _earnedAmountText = _adsAvailable ? _uiGroupWithAd.EarnedAmountText : _uiGroupWithNoAd.EarnedAmountText;

    // 5. The gauge's labels.
    if (_adsAvailable)
        for (MultiplierField& field : _multiplierFields)
            if (field.FieldText)
                field.FieldText->SetText("x" + std::to_string(field.MultiplierValue));

    // 6.
    if (_levelCompleteMessage)
        AddToShrinkList(_levelCompleteMessage->GetTransform());

    // 7. Leaderboard or emoji.
    if (_isLeaderboardActive) {
        if (auto* table = _leaderboardTableElement.Get()) {
            if (auto* rect = table->GetGameObject()->GetComponent<engine::ui::RectTransform>())
                rect->SetAnchoredPosition({rect->AnchoredPosition().x, _adsAvailable ? 165.0f : 50.0f});
            table->GetGameObject()->SetActive(true);
            table->Initialize();
        }
    } else if (engine::ui::RectTransform* emoji = _emojiArea.Get()) {
        emoji->SetAnchoredPosition({emoji->AnchoredPosition().x, _adsAvailable ? 150.0f : 50.0f});
        emoji->GetGameObject()->SetActive(true);
        AddToShrinkList(emoji->GetTransform());
    }

    // 8.
    if (_movingCoin)
        _movingCoin->SetInitialTransform(_adsAvailable ? _uiGroupWithAd.InitialCoinTransform.Get()
                                                       : _uiGroupWithNoAd.InitialCoinTransform.Get());
}

// Resets what the previous showing left behind. Interaction goes off first, so no button can be
// pressed until the entrance has finished.
void GameOverPanel::Refresh() {
    TogglePlayerInteraction(false);
    const int earned = _params->EarnedCoin;
    if (_earnedAmountText)
        _earnedAmountText->SetText("+" + std::to_string(earned));
    _resultEarnedAmount = earned;
    if (_multipliedAmountText)
        _multipliedAmountText->SetText(KiloFormatter::KiloFormat(earned));

    if (_levelCompleteMessage)
        _levelCompleteMessage->SetText(_params->IsSuccess
                                           ? fmt::format("LEVEL {0}\nCOMPLETED!", PlayerData::PlayerLevel())
                                           : std::string("TRY\nAGAIN"));
    // The gauge already sweeps during the entrance, and starts over from its first position when
    // interaction is switched on.
    if (_adsAvailable)
        StartGauge();

    if (_isLeaderboardActive) {
        UpdateLeaderboard();
    } else {
        if (_emojiBackground)
            _emojiBackground->SetActive(_params->IsSuccess);
        if (_emojiImage)
            _emojiImage->SetSprite(_params->IsSuccess ? _victoryEmoji : _defeatEmoji);
        if (_params->IsSuccess && _emojiBackground) {
            // The endless spin of an earlier win is ended before the rotation is reset, otherwise
            // two tweens would turn the same transform. A full turn in 5 seconds is 72 degrees a
            // second, and linear easing keeps the loops free of a visible seam.
            _emojiBackgroundTweener.Kill();
            engine::Transform* rays = _emojiBackground->GetTransform();
            rays->SetLocalRotation(glm::quat(1, 0, 0, 0));
            _emojiBackgroundTweener = engine::Tweens::LocalRotate(rays, glm::vec3(0, 0, 360), 5.0f,
                                                                  engine::RotateMode::FastBeyond360)
                                          .SetEase(engine::Ease::Linear)
                                          .SetLoops(-1, engine::LoopType::Incremental);
        }
    }

    // Exit switches these objects off when the reward is collected, so each opening has to bring
    // them back.
    if (_uiGroupWithAd.MultiplierArea)
        SetActive(_uiGroupWithAd.MultiplierArea.Get(), true);
    SetActive(_claimButton.Get(), true);
    SetActive(_rejectButton.Get(), true);
    DropTopArea();
}

void GameOverPanel::DropTopArea() {
    engine::ui::RectTransform* top = _topArea.Get();
    engine::Ref<GameOverPanel> self(this);
    // Runs once the banner is in place, or at once when there is no banner. With a leaderboard,
    // the other elements wait for the table's animation to finish.
    auto landed = [self] {
        GameOverPanel* panel = self.Get();
        if (!panel)
            return;
        if (!panel->_isLeaderboardActive || !panel->_leaderboardTableElement) {
            panel->ExpandElements();
            return;
        }
        panel->_leaderboardTableElement->PlayUpdateAnimation([self] {
            if (GameOverPanel* p = self.Get()) {
                p->GrowRejectButton();
                p->ExpandElements();
            }
        });
    };
    if (!top) {
        landed();
        return;
    }
    engine::Tweens::AnchorPosY(top, 0.0f, TopPanelDropTime).SetEase(engine::Ease::InExpo).OnComplete(landed);
}

void GameOverPanel::GrowRejectButton() {
    if (engine::ui::Button* reject = _rejectButton.Get())
        engine::Tweens::Scale(reject->GetTransform(), 1.0f, 0.25f).SetDelay(2.0f);
}

void GameOverPanel::ExpandElements() {
    engine::Ref<GameOverPanel> self(this);
    for (auto& element : _shrinkedElements) {
        if (!element)
            continue;
        // The growths start together, and each completion switches interaction on. Repeating that
        // is harmless, as StartGauge ends the running sweep before starting a new one.
        engine::Tweens::Scale(element.Get(), 1.0f, ShrinkElementsExpansionTime)
            .SetEase(engine::Ease::OutExpo)
            .OnComplete([self] {
                if (GameOverPanel* panel = self.Get())
                    panel->TogglePlayerInteraction(true);
            });
    }
}

// Ties the gauge to the buttons: switching interaction off also freezes the multiplied amount at
// its last step.
void GameOverPanel::TogglePlayerInteraction(bool isOn) {
    if (_adsAvailable) {
        if (isOn)
            StartGauge();
        else
            StopGauge();
    }
    if (_claimButton)
        _claimButton->SetInteractable(isOn);
    if (_rejectButton)
        _rejectButton->SetInteractable(isOn);
}

void GameOverPanel::UpdateMultiplierElement() {
    if (_adsAvailable)
        StartGauge();
}

void GameOverPanel::UpdateLeaderboard() {
    if (_leaderboardTableElement)
        _leaderboardTableElement->UpdateLeaderboard();
}

void GameOverPanel::StopGauge() {
    _gaugeTween.Kill();
}

// Callers may start a gauge that is already running, so the old tween is killed first. Unscaled
// time keeps the sweep going while game time is held.
void GameOverPanel::StartGauge() {
    StopGauge();
    engine::ui::RectTransform* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    engine::ui::RectTransform* start = _uiGroupWithAd.MultiplierGaugeStartPos.Get();
    engine::ui::RectTransform* end = _uiGroupWithAd.MultiplierGaugeEndPos.Get();
    if (!gauge || !start || !end)
        return;
    gauge->SetAnchoredPosition(start->AnchoredPosition());
    engine::Ref<GameOverPanel> self(this);
    _gaugeTween = engine::Tweens::AnchorPos(gauge, end->AnchoredPosition(), 0.6f, true)
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(-1, engine::LoopType::Yoyo)
                      .SetUnscaledTime()
                      .OnUpdate([self] {
                          if (GameOverPanel* panel = self.Get())
                              panel->OnGaugeStep();
                      });
}

void GameOverPanel::OnGaugeStep() {
    engine::ui::RectTransform* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    if (!gauge || _multiplierFields.empty() || !_params)
        return;
    // The tween has just moved the anchored position; place the transform from it now so the
    // world x compared below is this step's, not the last layout's.
    if (engine::ui::RectTransform* parent = gauge->ParentRect())
        gauge->ApplyLayout(parent->GetRect());
    const float gaugeX = gauge->GetTransform()->Position().x;
    // Picks the first field whose x lies to the right of the gauge, so the fields must be listed
    // from left to right. With fields at 100, 200 and 300 worth 2, 3 and 5, a gauge at 150 gives
    // 3; past 300 no field matches and the last value, 5, stands. For 1370 coins the factor 3
    // makes 4110.
    int factor = _multiplierFields.back().MultiplierValue;
    for (const MultiplierField& field : _multiplierFields) {
        if (field.Field && field.Field->GetTransform()->Position().x > gaugeX) {
            factor = field.MultiplierValue;
            break;
        }
    }
    // Widened so a large reward times a large factor cannot wrap around.
    const long long product = static_cast<long long>(factor) * _params->EarnedCoin;
    SetResultEarnedAmount(static_cast<int>(std::clamp<long long>(product, INT32_MIN, INT32_MAX)));
}

void GameOverPanel::OnClaimButtonClicked() {
    TogglePlayerInteraction(false);
    CountDownAndExit();
}

void GameOverPanel::OnRejectButtonClicked() {
    TogglePlayerInteraction(false);
    // The gauge has left a multiplied amount behind, so declining puts the plain reward back. This
    // must follow the stop above, or another gauge step could overwrite it, and precede the
    // countdown, which reads the amount.
    if (_params)
        SetResultEarnedAmount(_params->EarnedCoin);
    CountDownAndExit();
}

// The countdown is only visual: Exit follows at once and does not wait for its one second. The
// tween holds the text rather than the panel, and its falling values never touch the amount to be
// credited.
void GameOverPanel::CountDownAndExit() {
    engine::Ref<engine::ui::Text> text = _earnedAmountText;
    engine::Tweens::Float(static_cast<float>(_resultEarnedAmount), 0.0f, 1.0f,
                          [text](float value) {
                              if (text)
                                  text->SetText(KiloFormatter::KiloFormat(static_cast<int>(value)));
                          })
        .SetEase(engine::Ease::OutCubic)
        .SetUnscaledTime();
    Exit();
}

void GameOverPanel::Exit() {
    SetActive(_uiGroupWithAd.MultiplierArea.Get(), false);
    SetActive(_claimButton.Get(), false);
    SetActive(_rejectButton.Get(), false);
    // Amount and params are copied, so the payout and the completion call do not depend on the
    // panel still existing or on what a later opening stores in it.
    const int amount = _resultEarnedAmount;
    std::shared_ptr<GameOverPanelParams> params = _params;
    auto onFirst = [amount] {
        PlayerData::AddCurrencyAmount(amount);
        PlayerData::Save();
    };
    auto onLast = [params] {
        TavloCoroutine::CoroutineController::DoAfterGivenTime(
            1.0f,
            [params] {
                if (params && params->OnCompleted)
                    params->OnCompleted();
            },
            std::nullopt, false, false);
    };
    // Without a coin animator both steps run straight away in the same order, so the coins are
    // still credited and saved before completion is reported.
    if (MovingCoinAnimator* coins = _movingCoin.Get()) {
        coins->Move(onFirst, onLast);
    } else {
        onFirst();
        onLast();
    }
}

void GameOverPanel::Close() {
    ContentBase::Close();
    OnClosed();
    if (_isLeaderboardActive && _leaderboardTableElement)
        _leaderboardTableElement->Reset();
    // Back to the hidden state set up on the first opening, since setup does not run again.
    for (auto& element : _shrinkedElements)
        if (element)
            element->SetLocalScale(glm::vec3(0.0f));
    // Lifts the banner to its raised position, from which DropTopArea brings it down to 0 next
    // time.
    if (_topArea)
        _topArea->SetAnchoredPosition({0.0f, 225.0f});
}

}  // namespace Game::Scripts::UI
