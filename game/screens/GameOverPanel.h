#pragma once
// The level-end panel: a dropping top banner, the end message, the coins earned, an emoji or the
// competitor leaderboard, and the claim (and, in the advert layout, reject) buttons. Collecting
// counts the reward down, flies coins to the counter, credits the coins at the first arrival and
// reports completion one second after the last.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GameOverPanelParams.h"
#include "game/screens/LeaderboardTableElement.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/ScreenArt.h"
#include "navigation/PanelView.h"
#include "runtime/log/TavLog.h"

namespace Game::Scripts::UI {

struct MultiplierField {
    engine::Ref<engine::ui::RectTransform> Field;
    engine::Ref<engine::ui::Text> FieldText;
    int MultiplierValue = 1;
};

// The layout with a rewarded-advert offer: the moving multiplier gauge and a decline button.
struct AdGroup {
    engine::Ref<engine::ui::RectTransform> MultiplierArea;
    engine::Ref<engine::ui::RectTransform> EarnedAmountArea;
    engine::Ref<engine::GameObject> GroupMainObject;
    engine::Ref<engine::ui::Text> EarnedAmountText;
    engine::Ref<engine::ui::Button> ClaimButton;
    engine::Ref<engine::ui::RectTransform> MultiplierGauge;
    engine::Ref<engine::ui::RectTransform> MultiplierGaugeStartPos;
    engine::Ref<engine::ui::RectTransform> MultiplierGaugeEndPos;
    engine::Ref<engine::ui::RectTransform> InitialCoinTransform;
};

// The plain layout: the reward and one claim button.
struct NonAdGroup {
    engine::Ref<engine::ui::RectTransform> EarnedAmountArea;
    engine::Ref<engine::GameObject> GroupMainObject;
    engine::Ref<engine::ui::Button> ClaimButton;
    engine::Ref<engine::ui::Text> EarnedAmountText;
    engine::Ref<engine::ui::RectTransform> InitialCoinTransform;
};

class GameOverPanel : public TavloNavigation::PanelView {
public:
    static constexpr float TopPanelDropTime = 0.35f;
    static constexpr float ShrinkElementsExpansionTime = 0.2f;

    // Scene wiring.
    Sprite _victoryEmoji;
    Sprite _defeatEmoji;
    std::vector<MultiplierField> _multiplierFields;
    engine::Ref<engine::ui::RectTransform> _topArea;
    engine::Ref<engine::ui::RectTransform> _currencyElement;
    engine::Ref<engine::ui::RectTransform> _emojiArea;
    engine::Ref<engine::ui::Text> _levelCompleteMessage;
    engine::Ref<engine::GameObject> _emojiBackground;
    engine::Ref<engine::ui::Image> _emojiImage;
    engine::Ref<MovingCoinAnimator> _movingCoin;
    engine::Ref<engine::ui::Button> _rejectButton;
    engine::Ref<engine::ui::Text> _multipliedAmountText;
    AdGroup _uiGroupWithAd;
    NonAdGroup _uiGroupWithNoAd;
    engine::Ref<Protokit::TavloFakeLeaderboard::UI::LeaderboardTableElement> _leaderboardTableElement;
    bool _isLeaderboardActive = false;
    bool _adsAvailable = false;

    Protokit::TavloFakeLeaderboard::UI::LeaderboardTableElement* LeaderboardTableElement() const {
        return _leaderboardTableElement.Get();
    }
    int ResultEarnedAmount() const { return _resultEarnedAmount; }
    void SetResultEarnedAmount(int amount);
    const std::shared_ptr<GameOverPanelParams>& CurrentParams() const { return _params; }
    const std::vector<engine::Ref<engine::Transform>>& ShrinkedElements() const { return _shrinkedElements; }
    engine::ui::Button* ClaimButton() const { return _claimButton.Get(); }
    engine::ui::Text* EarnedAmountText() const { return _earnedAmountText.Get(); }
    bool IsFirstOpen() const { return _isFirstOpen; }
    bool IsGaugeRunning() const { return _gaugeTween.IsActive(); }

    void Open(TavloNavigation::Models::PanelParamsPtr panelParams) override;
    using PanelView::Open;
    void Close() override;

    void UpdateEarnedAmount(int amount) { SetResultEarnedAmount(amount); }
    void UpdateMultiplierElement();
    void UpdateLeaderboard();
    // No rewarded-video service is attached: the advert layout's claim button does nothing.
    void RequestRewardedVideo() {}
    void OnAdResulted(bool isSuccess) { (void)isSuccess; }

    void OnClaimButtonClicked();
    void OnRejectButtonClicked();
    void TogglePlayerInteraction(bool isOn);

private:
    void FirstOpenSetup();
    void Refresh();
    void AddToShrinkList(engine::Transform* element);
    void DropTopArea();
    void ExpandElements();
    void GrowRejectButton();
    void StartGauge();
    void StopGauge();
    void OnGaugeStep();
    void CountDownAndExit();
    void Exit();

    TavloLog::TavLog _log{"GameOverPanel", TavloLog::DebugLevels::Debug};
    std::vector<engine::Ref<engine::Transform>> _shrinkedElements;
    std::shared_ptr<GameOverPanelParams> _params;
    engine::Ref<engine::ui::Text> _earnedAmountText;
    engine::Ref<engine::ui::Button> _claimButton;
    engine::Tween _emojiBackgroundTweener;
    bool _isFirstOpen = true;
    int _resultEarnedAmount = 0;
    engine::Tween _gaugeTween;
};

}  // namespace Game::Scripts::UI
