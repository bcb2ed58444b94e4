/*
 * Attaches one handler to two buttons and keeps references and tokens of its own, so Unhook works
 * without the panel.
 */
#include "game/screens/RewardButtons.h"

#include <utility>

#include "game/screens/GameOverPanel.h"

namespace Game::Scripts::UI {

void RewardButtons::Hook(GameOverPanel& panel, std::function<void()> onTaken) {
    // Runs before the empty-handler test, so hooking an empty function just removes the earlier
    // hook.
    Unhook();
    if (!onTaken)
        return;
    _claim = panel._uiGroupWithNoAd.ClaimButton;
    _reject = panel._rejectButton;
    if (engine::ui::Button* claim = _claim.Get())
        _claimToken = claim->OnClick.Add(onTaken);
    if (engine::ui::Button* reject = _reject.Get())
        _rejectToken = reject->OnClick.Add(std::move(onTaken));
}

void RewardButtons::Unhook() {
    if (engine::ui::Button* claim = _claim.Get())
        claim->OnClick.Remove(_claimToken);
    if (engine::ui::Button* reject = _reject.Get())
        reject->OnClick.Remove(_rejectToken);
    // Emptied references make a second Unhook, such as the destructor's, do nothing.
    _claim.Reset();
    _reject.Reset();
    _claimToken = {};
    _rejectToken = {};
}

}  // namespace Game::Scripts::UI
