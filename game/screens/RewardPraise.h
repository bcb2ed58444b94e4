#pragma once
// Scene wiring of the level-end screen: when the player takes the reward of a won level, a praise
// word pops up where the buttons were while the coins fly.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/RewardButtons.h"
#include "game/screens/SuccessWordsElement.h"

namespace Game::Scripts::UI {

class RewardPraise : public engine::Component {
public:
    engine::Ref<GameOverPanel> _panel;
    engine::Ref<SuccessWordsElement> _successWords;

    void Start() override;
    void OnDestroy() override;

private:
    void OnRewardTaken();

    RewardButtons _rewardButtons;
};

}  // namespace Game::Scripts::UI
