#pragma once
// Scene wiring of the level-end screen while the reward is paid out: the leaderboard card steps
// aside so the flying coins cross open space rather than the competitors' names, and the earned
// pill dims as it counts down, so its "0" reads as an emptied purse. Both look as before the
// next time the screen opens.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/RewardButtons.h"

namespace Game::Scripts::UI {

class RewardPayoutLook : public engine::Component {
public:
    // How long the card takes to step aside (the coins scatter first, so it is gone when they fly).
    static constexpr float CardStepAsideTime = 0.3f;
    // The pill's alpha once it has counted down, and the card's scale as it goes.
    static constexpr float EmptyPillAlpha = 0.45f;
    static constexpr float CardAsideScale = 0.9f;

    engine::Ref<GameOverPanel> _panel;
    // Groups over the leaderboard card and over each layout's earned pill.
    engine::Ref<engine::ui::CanvasGroup> _card;
    engine::Ref<engine::ui::CanvasGroup> _plainPill;
    engine::Ref<engine::ui::CanvasGroup> _adPill;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnRewardTaken();
    void Restore();

    RewardButtons _rewardButtons;
};

}  // namespace Game::Scripts::UI
