/*
 * Hooks the payout buttons in Start and shoots a praise word on a click, provided the panel's
 * current parameters report a success.
 */
#include "game/screens/RewardPraise.h"

namespace Game::Scripts::UI {

void RewardPraise::Start() {
    if (GameOverPanel* panel = _panel.Get())
        _rewardButtons.Hook(*panel, [this] { OnRewardTaken(); });
}

void RewardPraise::OnDestroy() {
    // Ends the hook whose handler captures this.
    _rewardButtons.Unhook();
}

void RewardPraise::OnRewardTaken() {
    GameOverPanel* panel = _panel.Get();
    SuccessWordsElement* words = _successWords.Get();
    if (!panel || !words || !panel->CurrentParams() || !panel->CurrentParams()->IsSuccess)
        return;
    words->ShootRandomWord({}, {});
}

}  // namespace Game::Scripts::UI
