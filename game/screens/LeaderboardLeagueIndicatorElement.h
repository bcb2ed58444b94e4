/*
 * Holds the images and league name of one cup, plus a state written through SetState and read
 * through State(). LeaderboardTableElement::SetLeague sets it by comparing the cup's place in the
 * bar with the current league's index.
 */
#pragma once
// One league cup in the leaderboard's league bar: passed, current (framed) or locked.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

enum class LeagueIndicatorState : int { Locked = 0, Current = 1, Passed = 2 };

class LeaderboardLeagueIndicatorElement : public engine::Component {
public:
    engine::Ref<engine::ui::Image> _background;
    engine::Ref<engine::ui::Image> _outerFrame;
    engine::Ref<engine::ui::Image> _disabledCupImage;
    engine::Ref<engine::ui::Image> _enabledCupImage;
    std::string LeagueName;

    void SetState(LeagueIndicatorState state);
    LeagueIndicatorState State() const { return _state; }

private:
    // A cup reads as locked until its state is set.
    LeagueIndicatorState _state = LeagueIndicatorState::Locked;
};

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
