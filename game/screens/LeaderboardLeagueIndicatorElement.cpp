/*
 * Switches a league badge between three looks by turning its images on and off. SetState hides all
 * four images before showing those the new state needs, so the result does not depend on the
 * previous state. An image that is not set is skipped.
 */
#include "game/screens/LeaderboardLeagueIndicatorElement.h"

#include "engine/core/GameObject.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

namespace {
void Show(const engine::Ref<engine::ui::Image>& image, bool visible) {
    if (engine::ui::Image* i = image.Get())
        i->GetGameObject()->SetActive(visible);
}
}  // namespace

void LeaderboardLeagueIndicatorElement::SetState(LeagueIndicatorState state) {
    _state = state;
    Show(_background, false);
    Show(_outerFrame, false);
    Show(_disabledCupImage, false);
    Show(_enabledCupImage, false);
    switch (state) {
        case LeagueIndicatorState::Passed:
            Show(_enabledCupImage, true);
            break;
        case LeagueIndicatorState::Current:
            Show(_background, true);
            Show(_enabledCupImage, true);
            Show(_outerFrame, true);
            break;
        case LeagueIndicatorState::Locked:
            Show(_disabledCupImage, true);
            break;
    }
}

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
