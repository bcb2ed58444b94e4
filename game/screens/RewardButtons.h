#pragma once
// The level-end panel's buttons that pay the reward out: the plain layout's claim and the advert
// layout's decline (the advert claim asks for a video first and pays nothing by itself). The parts
// of the screen that react to the payout hook one handler to both and unhook it when they go.

#include <functional>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Button.h"

namespace Game::Scripts::UI {

class GameOverPanel;

class RewardButtons {
public:
    RewardButtons() = default;
    ~RewardButtons() { Unhook(); }
    RewardButtons(const RewardButtons&) = delete;
    RewardButtons& operator=(const RewardButtons&) = delete;

    // Runs `onTaken` on every click of either of `panel`'s payout buttons, in place of an earlier hook.
    void Hook(GameOverPanel& panel, std::function<void()> onTaken);
    // Stops it; buttons already destroyed are left alone.
    void Unhook();

private:
    engine::Ref<engine::ui::Button> _claim;
    engine::Ref<engine::ui::Button> _reject;
    engine::EventToken _claimToken;
    engine::EventToken _rejectToken;
};

}  // namespace Game::Scripts::UI
