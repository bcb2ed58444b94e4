#pragma once
// The whole competitor leaderboard of the level-end screen: the stored rank and league, the league
// bar, and the competitor window that plays the climb of each finished level. Reaching rank 1 moves
// the player to the bottom of the next league at the next level end.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Text.h"
#include "game/screens/LeaderboardCompetitorsFrame.h"
#include "game/screens/LeaderboardLeagueIndicatorElement.h"
#include "game/screens/LeagueData.h"

namespace Protokit::TavloFakeLeaderboard::UI {

class LeaderboardTableElement : public engine::Component {
public:
    static constexpr float PlayerElementMoveMinTime = 0.5f;
    static constexpr float PlayerElementMoveMaxTime = 2.0f;

    engine::Event<> ProgressUpdateCompleted;

    engine::Ref<Scripts::LeaderboardCompetitorsFrame> _competitorsFrame;
    std::vector<engine::Ref<Scripts::LeaderboardLeagueIndicatorElement>> _leagueIndicatorElements;
    engine::Ref<engine::ui::Text> _leagueIndicatorText;
    std::vector<UI::LeagueData> _leagueData;

    const std::vector<UI::LeagueData>& LeagueData() const { return _leagueData; }
    int PlayerCurrentPosition() const { return _playerCurrentPosition; }
    int ProgressAmount() const { return _progressAmount; }
    int CurrentLeagueDataIndex() const { return _currentLeagueDataIndex; }
    const UI::LeagueData& CurrentLeagueData() const { return _currentLeagueData; }

    // First use: a player without a league starts in the first one at its bottom rank.
    void Initialize();
    // Per level end: league change at rank 1, league bar, places gained and the window's rows.
    void UpdateLeaderboard();
    // Stores the new rank and plays the climb; `onUpdateAnimationComplete` runs when it has ended
    // (at once when the leaderboard is completed).
    void PlayUpdateAnimation(std::function<void()> onUpdateAnimationComplete);
    void Reset();
    // Rank 1 of the last league.
    bool IsLeaderboardCompleted() const;
    void SetNextLeague();
    void SetLeague();
    // Seconds the rows scroll for the places gained: 0.5 for one place up to 2.0 for twenty or more.
    float GetMovementTime() const;
    void SetLeagueName(const std::string& leagueName);

private:
    // The stored league index held inside the league list (stored data may be out of range).
    int ValidLeagueIndex(int index) const;

    int _playerCurrentPosition = 0;
    int _progressAmount = 0;
    int _currentLeagueDataIndex = 0;
    UI::LeagueData _currentLeagueData;
};

}  // namespace Protokit::TavloFakeLeaderboard::UI
