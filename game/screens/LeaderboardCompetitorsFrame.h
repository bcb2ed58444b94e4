#pragma once
// The masked five-row window of the competitor leaderboard: fills the rows around the player and
// plays the reel in which the competitors scroll past while the player's rank counts down.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/LeaderboardCompetitorElement.h"
#include "game/screens/LeaderboardDatabase.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

class LeaderboardCompetitorsFrame : public engine::Component {
public:
    static constexpr float CompetitorElementScaleAmount = 1.1f;
    static constexpr float CompetitorElementScaleTime = 0.5f;
    static constexpr float CompetitorElementHeight = 47.0f;
    static constexpr float GapBetweenCompetitorElements = 8.5f;
    static constexpr float BottomToTopTransferringGap = 138.75f;
    static constexpr float OneUnitMovementAmount = 55.5f;
    static constexpr int CompetitorElementCountAboveTheFirstPosition = 1;

    engine::Event<> OrderingCompleted;

    engine::Ref<LeaderboardDatabase> _database;
    engine::Ref<engine::ui::RectTransform> _selfRectTransform;
    // Top row first.
    std::vector<engine::Ref<UI::LeaderboardCompetitorElement>> _competitorElements;

    // How far every competitor row travels for the places gained, besides its own margin.
    float MovementAmount() const;
    UI::LeaderboardCompetitorElement* PlayerElement() const { return _playerElement.Get(); }
    int PlayerArrayPosition() const { return _playerArrayPosition; }
    int PlayerNewPosition() const { return _playerNewPosition; }
    int ProgressAmount() const { return _progressAmount; }
    float ReorderingTime() const { return _reorderingTime; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void SetCompetitors(int playerCurrentPosition, int progressAmount);
    void UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount);
    void ReorderCompetitors(std::function<void()> onSequenceCompleted);
    void Reset();
    // Rewrites every row's shown rank from the rows' order on screen, counted from the player's
    // shown rank: the reel then never shows one rank twice, whatever the rows' speeds.
    void RelabelByScreenOrder();
    bool IsReelRunning() const { return _reelRunning; }
    // 1 when the row sits within the places gained above the player (cyclically), else 0.
    int GetCompetitorCycleMarginToPlayer(int rowIndex) const;

private:
    void Subscribe();
    void OnSentToTop(UI::LeaderboardCompetitorElement* row);
    int RowCount() const { return static_cast<int>(_competitorElements.size()); }

    engine::Ref<UI::LeaderboardCompetitorElement> _playerElement;
    float _reorderingTime = 0;
    int _progressAmount = 0;
    int _playerNewPosition = 0;
    int _playerArrayPosition = 0;
    bool _subscribed = false;
    bool _reelRunning = false;
    std::vector<engine::EventToken> _tokens;
    engine::Sequence _sequence;
};

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
