/*
 * Turns the stored rank and league into what the level-end screen shows, then stores the climb.
 * Initialize gives a new player a starting league and rank. UpdateLeaderboard then caches both,
 * changes league if due, and picks the places gained; PlayUpdateAnimation subtracts those places,
 * stores the rank and starts the rows moving. Call them in that order, with one
 * PlayUpdateAnimation per update, because it works on the cached rank and gain.
 */
#include "game/screens/LeaderboardTableElement.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "game/flow/PlayerData.h"
#include "game/flow/StatKeys.h"
#include "game/stats/PlayerStats.h"

namespace Protokit::TavloFakeLeaderboard::UI {

using Game::Scripts::Models::PlayerData;

void LeaderboardTableElement::Initialize() {
    if (_leagueData.empty())
        return;
    // The league index is stored as -1 until the player first meets the leaderboard.
    const bool hasLeague = Plugins::OrvStats::PlayerStats::HasStat(
                               Game::Scripts::Models::StatKeys::LeaderboardLeagueTypeIndex) &&
                           PlayerData::LeaderboardLeagueIndex() >= 0;
    if (!hasLeague) {
        PlayerData::SetLeaderboardLeagueIndex(0);
        // The bottom rank equals the league's PlayerCount, so with the default leagues a new
        // player starts at 150.
        PlayerData::SetLeaderboardPosition(_leagueData[0].PlayerCount);
    }
}

// Needs a non-empty league list, since the clamp has no valid range without one. With five
// leagues, a stored 7 gives 4 and a stored -1 gives 0.
int LeaderboardTableElement::ValidLeagueIndex(int index) const {
    const int last = static_cast<int>(_leagueData.size()) - 1;
    if (index < 0 || index > last) {
        engine::Log::Warning("Leaderboard league index " + std::to_string(index) +
                             " is out of range; using " + std::to_string(std::clamp(index, 0, last)));
        return std::clamp(index, 0, last);
    }
    return index;
}

void LeaderboardTableElement::UpdateLeaderboard() {
    if (_leagueData.empty())
        return;
    _playerCurrentPosition = PlayerData::LeaderboardPosition();
    _currentLeagueDataIndex = ValidLeagueIndex(PlayerData::LeaderboardLeagueIndex());
    // The completion test reads the cached rank and index, so both must be loaded first. In the
    // last league it holds the player at rank 1 instead of moving on.
    if (_playerCurrentPosition == 1 && !IsLeaderboardCompleted())
        SetNextLeague();
    // Copied after the possible league change, so the gain below is drawn from the new league's
    // bounds.
    _currentLeagueData = _leagueData[_currentLeagueDataIndex];
    SetLeague();

    int gained =
        engine::Random::Range(_currentLeagueData.MINProgressAmount, _currentLeagueData.MAXProgressAmount + 1);
    // Stops the climb at rank 1: from rank 10 a draw of 30 is cut to 9. At rank 1 the gain becomes
    // 0.
    if (_playerCurrentPosition - gained < 2)
        gained = _playerCurrentPosition - 1;
    _progressAmount = gained;
    if (Scripts::LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get())
        frame->UpdateProgress(_playerCurrentPosition, GetMovementTime(), _progressAmount);
}

void LeaderboardTableElement::PlayUpdateAnimation(std::function<void()> onUpdateAnimationComplete) {
    // Tested before the gain is subtracted, so the climb that reaches rank 1 of the last league is
    // still played.
    if (IsLeaderboardCompleted()) {
        if (onUpdateAnimationComplete)
            onUpdateAnimationComplete();
        return;
    }
    _playerCurrentPosition -= _progressAmount;
    // Stored before the animation starts, so the new rank does not depend on the rows finishing
    // their move.
    PlayerData::SetLeaderboardPosition(_playerCurrentPosition);
    Scripts::LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get();
    if (!frame) {
        if (onUpdateAnimationComplete)
            onUpdateAnimationComplete();
        return;
    }
    // The handler must remove itself, but its token exists only once Add has returned; the shared
    // pointer lets it read the token later.
    auto token = std::make_shared<engine::EventToken>();
    engine::Ref<Scripts::LeaderboardCompetitorsFrame> frameRef(frame);
    engine::Ref<LeaderboardTableElement> self(this);
    *token = frame->OrderingCompleted.Add([token, frameRef, self] {
        if (frameRef)
            frameRef->OrderingCompleted.Remove(*token);
        if (self)
            self->ProgressUpdateCompleted.Raise();
    });
    frame->ReorderCompetitors(std::move(onUpdateAnimationComplete));
}

void LeaderboardTableElement::Reset() {
    if (Scripts::LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get())
        frame->Reset();
}

bool LeaderboardTableElement::IsLeaderboardCompleted() const {
    return !_leagueData.empty() && _currentLeagueDataIndex == static_cast<int>(_leagueData.size()) - 1 &&
           _playerCurrentPosition == 1;
}

void LeaderboardTableElement::SetNextLeague() {
    const int current = PlayerData::LeaderboardLeagueIndex();
    // Already at the last league, the index is held there. The maximum int is left as it is
    // because adding 1 would overflow.
    const int next = ValidLeagueIndex(current < std::numeric_limits<int>::max() ? current + 1 : current);
    PlayerData::SetLeaderboardLeagueIndex(next);
    _currentLeagueDataIndex = next;
    _currentLeagueData = _leagueData[next];
    _playerCurrentPosition = _currentLeagueData.PlayerCount;
}

void LeaderboardTableElement::SetLeague() {
    for (int i = 0; i < static_cast<int>(_leagueIndicatorElements.size()); ++i) {
        Scripts::LeaderboardLeagueIndicatorElement* indicator = _leagueIndicatorElements[i].Get();
        if (!indicator)
            continue;
        if (i < _currentLeagueDataIndex) {
            indicator->SetState(Scripts::LeagueIndicatorState::Passed);
        } else if (i == _currentLeagueDataIndex) {
            indicator->SetState(Scripts::LeagueIndicatorState::Current);
            SetLeagueName(_currentLeagueData.LeagueName + " LEAGUE");
        } else {
            indicator->SetState(Scripts::LeagueIndicatorState::Locked);
        }
    }
}

float LeaderboardTableElement::GetMovementTime() const {
    // The places are limited to 1..20 and spread evenly over the time range: 10 places give 9 *
    // 1.5 / 19 + 0.5, about 1.21 seconds.
    const int places = std::clamp(_progressAmount, 1, 20);
    return static_cast<float>(places - 1) * (PlayerElementMoveMaxTime - PlayerElementMoveMinTime) / 19.0f +
           PlayerElementMoveMinTime;
}

void LeaderboardTableElement::SetLeagueName(const std::string& leagueName) {
    if (_leagueIndicatorText)
        _leagueIndicatorText->SetText(leagueName);
}

}  // namespace Protokit::TavloFakeLeaderboard::UI
