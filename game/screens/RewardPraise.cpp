#include "game/screens/RewardPraise.h"

namespace Game::Scripts::UI {

void RewardPraise::Start() {
    GameOverPanel* panel = _panel.Get();
    if (!panel)
        return;
    // The buttons that pay the reward out: the plain layout's claim and the advert layout's
    // decline (the advert claim asks for a video first).
    _claim = panel->_uiGroupWithNoAd.ClaimButton;
    _reject = panel->_rejectButton;
    if (_claim)
        _claimToken = _claim->OnClick.Add(this, &RewardPraise::OnRewardTaken);
    if (_reject)
        _rejectToken = _reject->OnClick.Add(this, &RewardPraise::OnRewardTaken);
}

void RewardPraise::OnDestroy() {
    if (_claim)
        _claim->OnClick.Remove(_claimToken);
    if (_reject)
        _reject->OnClick.Remove(_rejectToken);
}

void RewardPraise::OnRewardTaken() {
    GameOverPanel* panel = _panel.Get();
    SuccessWordsElement* words = _successWords.Get();
    if (!panel || !words || !panel->CurrentParams() || !panel->CurrentParams()->IsSuccess)
        return;
    words->ShootRandomWord({}, {});
}

}  // namespace Game::Scripts::UI
