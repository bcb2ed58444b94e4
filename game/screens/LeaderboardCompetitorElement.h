#pragma once
// One row of the competitor window: flag, name and "#rank", an outline on the player's own row,
// and the reel motion that carries a competitor row down and wraps it to the top.

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenArt.h"

namespace Protokit::TavloFakeLeaderboard::UI {

using ::Game::Scripts::UI::Sprite;

class LeaderboardCompetitorElement : public engine::Component {
public:
    engine::Event<LeaderboardCompetitorElement*> SentToTop;

    engine::Ref<engine::ui::Text> _playerNameText;
    engine::Ref<engine::ui::Text> _playerPositionText;
    engine::Ref<engine::ui::Image> _background;
    engine::Ref<engine::ui::Image> _outerFrame;
    engine::Ref<engine::ui::Image> _countryFlag;
    engine::Ref<engine::ui::RectTransform> _selfRectTransform;
    Sprite _outerFrameForFirstPosition;
    Sprite _outerFrameForNonFirstPosition;

    int Position() const { return _position; }
    void SetPosition(int position) { _position = position; }
    bool IsPlayer() const { return _isPlayer; }
    bool IsMoving() const { return _isMoving; }
    // Folded out of sight behind the player's row (see SetClearance).
    bool IsFoldedAway() const { return _foldAlpha <= 0.0f; }
    const glm::vec2& InitialAnchorPosition() const { return _initialAnchorPosition; }

    void Awake() override;
    void Update() override;

    void SetData(const std::string& name, int position, const Sprite& flag);
    void SetIsPlayer(bool isPlayer);
    // Open: drawn outside the window's mask (the player's row while it is raised).
    void SetElementMask(bool isOpen);
    void SetOuterFrame(bool isFirstPosition);
    // Writes `rank` as the row's shown rank without touching `Position` (the reel relabels the
    // rows by their order on screen). A rank below 1 hides the row: nobody ranks above first.
    void ShowRank(int rank);
    // Counts the shown rank to `newPosition` over `duration` seconds.
    void UpdatePosition(int newPosition, float duration);
    // The band of the row that stays put over the reel (the player's, raised): while moving, this
    // row folds flat as it passes behind that band, so the two never show one over the other.
    // A half height of zero (the default) folds nothing.
    void SetClearance(float centerY, float halfHeight);
    // Moves the row down by `moveAmount` over `duration`, wrapping from the lower to the upper bound.
    void StartMoving(float moveAmount, float duration, float lowerBound, float upperBound);
    // Back to the anchored position the row had when it was created.
    void Reset();

private:
    void WritePositionText(int position);
    // Shown alpha: hidden without a rank of 1 or better, faded near the reel's bounds while moving.
    void ApplyAlpha();
    void FadeAtTheEdges(float y);
    // Folds the row (height and alpha) by how far it reaches into the clearance band.
    void FoldNearTheBand(float y);

    glm::vec2 _initialAnchorPosition{0.0f};
    bool _isMoving = false;
    bool _rankShown = true;
    float _edgeAlpha = 1.0f;
    float _foldAlpha = 1.0f;
    float _bandCenterY = 0;
    float _bandHalfHeight = 0;
    float _lowerBoundYAxisPosition = 0;
    float _upperBoundYAxisPosition = 0;
    float _moveSpeed = 0;
    float _targetedMoveTime = 0;
    float _totalMoveTime = 0;
    int _position = 0;
    bool _isPlayer = false;
    engine::Tween _positionTween;
};

}  // namespace Protokit::TavloFakeLeaderboard::UI
