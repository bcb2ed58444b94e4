#pragma once
// What opening the level-end screen asks for: won or lost, the coins earned (-1 lets the screen
// choose) and what to run once the player has collected the reward.

#include <functional>
#include <memory>
#include <utility>

#include "navigation/Models/PanelParams.h"

namespace Game::Scripts::UI {

class GameOverPanelParams : public TavloNavigation::Models::PanelParams {
public:
    static constexpr const char* ContentName = "GameOverPanel";

    GameOverPanelParams(bool isSuccess, int earnedCoin, std::function<void()> onCompleted)
        : PanelParams(ContentName),
          IsSuccess(isSuccess),
          EarnedCoin(earnedCoin),
          OnCompleted(std::move(onCompleted)) {}

    bool IsSuccess = false;
    int EarnedCoin = 0;
    std::function<void()> OnCompleted;

    std::shared_ptr<PanelParams> CreateShallowCopy() const override {
        return std::make_shared<GameOverPanelParams>(*this);
    }
    std::string ToString() const override { return "Game.Scripts.UI.GameOverPanelParams"; }
};

}  // namespace Game::Scripts::UI
