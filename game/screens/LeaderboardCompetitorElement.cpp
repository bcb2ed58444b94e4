/*
 * Carries one leaderboard row down the reel, wrapping it at the lower bound and raising SentToTop
 * so that a listener can refill it. StartMoving stores speed, bounds and time, and Update uses
 * them up frame by frame. Each moving frame gives two factors, one for the reel's edges and one
 * for the clearance band, which ApplyAlpha multiplies unless the shown rank hides the row. The
 * stored position and the shown rank are separate values, so the label can change while the
 * position stays.
 */
#include "game/screens/LeaderboardCompetitorElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Protokit::TavloFakeLeaderboard::UI {

void LeaderboardCompetitorElement::Awake() {
    if (!_selfRectTransform)
        _selfRectTransform = GetGameObject()->GetComponent<engine::ui::RectTransform>();
    // Reset returns the row to this point, so it has to be read before the row first moves.
    if (_selfRectTransform)
        _initialAnchorPosition = _selfRectTransform->AnchoredPosition();
}

void LeaderboardCompetitorElement::SetData(const std::string& name, int position, const Sprite& flag) {
    if (_playerNameText)
        _playerNameText->SetText(name);
    if (_countryFlag)
        _countryFlag->SetSprite(flag);
    _position = position;
    WritePositionText(position);
}

void LeaderboardCompetitorElement::WritePositionText(int position) {
    if (_playerPositionText)
        _playerPositionText->SetText(fmt::format("#{}", position));  // fmt: g++ 12 misreads "#" + text
    // A rank of 0 or less hides the row through its alpha alone, so the object stays active and
    // goes on moving with the reel.
    _rankShown = position >= 1;
    ApplyAlpha();
}

void LeaderboardCompetitorElement::ApplyAlpha() {
    const float alpha = _rankShown ? _edgeAlpha * _foldAlpha : 0.0f;
    auto* group = GetGameObject()->GetComponent<engine::ui::CanvasGroup>();
    // The group is added only once the row has to be less than opaque. An existing group is
    // written at 1 too, or a faded row would never come back.
    if (!group && alpha < 1.0f)
        group = GetGameObject()->AddComponent<engine::ui::CanvasGroup>();
    if (group)
        group->SetAlpha(alpha);
}

void LeaderboardCompetitorElement::FadeAtTheEdges(float y) {
    // The outermost resting rows stand at four fifths of the reel's travel; beyond them a row fades
    // out towards the bound where it wraps, and fades in from the other bound, so the reel turns
    // without a row popping away or into view.
    const float bound = std::max(std::fabs(_lowerBoundYAxisPosition), std::fabs(_upperBoundYAxisPosition));
    const float span = bound * 0.2f;
    // With bounds of 138.75 either way the span is 27.75: a row at 111 is still opaque, at 124.875
    // it is at half alpha, and at the bound it is gone.
    _edgeAlpha = span > 0.0f ? std::clamp((bound - std::fabs(y)) / span, 0.0f, 1.0f) : 1.0f;
    ApplyAlpha();
}

void LeaderboardCompetitorElement::SetClearance(float centerY, float halfHeight) {
    _bandCenterY = centerY;
    _bandHalfHeight = std::max(0.0f, halfHeight);
}

void LeaderboardCompetitorElement::FoldNearTheBand(float y) {
    float fold = 1.0f;
    const float ownHalf = _selfRectTransform ? _selfRectTransform->SizeDelta().y * 0.5f : 0.0f;
    // For a row 47 high and a band half height of 25.85, a centre distance of 49.35 or more leaves
    // the row whole, 37.6 folds it to half, and 25.85 or less folds it flat.
    if (_bandHalfHeight > 0 && ownHalf > 0) {
        // The row's folded half height never reaches past the band's edge.
        fold = std::clamp((std::fabs(y - _bandCenterY) - _bandHalfHeight) / ownHalf, 0.0f, 1.0f);
    }
    GetTransform()->SetLocalScale({1.0f, fold, 1.0f});
    _foldAlpha = fold;
    ApplyAlpha();
}

void LeaderboardCompetitorElement::ShowRank(int rank) {
    WritePositionText(rank);
}

void LeaderboardCompetitorElement::SetIsPlayer(bool isPlayer) {
    _isPlayer = isPlayer;
}

void LeaderboardCompetitorElement::SetElementMask(bool isOpen) {
    for (engine::ui::Graphic* graphic : GetGameObject()->GetComponentsInChildren<engine::ui::Graphic>(true))
        graphic->SetMaskable(!isOpen);
}

// Reads _isPlayer, so SetIsPlayer has to run first.
void LeaderboardCompetitorElement::SetOuterFrame(bool isFirstPosition) {
    engine::ui::Image* frame = _outerFrame.Get();
    if (!frame)
        return;
    frame->GetGameObject()->SetActive(_isPlayer);
    frame->SetSprite(isFirstPosition ? _outerFrameForFirstPosition : _outerFrameForNonFirstPosition);
}

void LeaderboardCompetitorElement::UpdatePosition(int newPosition, float duration) {
    // An earlier count is stopped so that two tweens never write the rank together. The new one
    // updates _position as well as the text, because the frame counts the other rows' ranks from
    // the player's position.
    _positionTween.Kill();
    engine::Ref<LeaderboardCompetitorElement> self(this);
    _positionTween = engine::Tweens::To([self] { return self ? self->_position : 0; },
                                        [self](int value) {
                                            if (LeaderboardCompetitorElement* row = self.Get()) {
                                                row->_position = value;
                                                row->WritePositionText(value);
                                            }
                                        },
                                        newPosition, duration)
                         .SetEase(engine::Ease::Linear)
                         .SetTarget(this);
}

void LeaderboardCompetitorElement::StartMoving(float moveAmount, float duration, float lowerBound,
                                               float upperBound) {
    _lowerBoundYAxisPosition = lowerBound;
    _upperBoundYAxisPosition = upperBound;
    _targetedMoveTime = duration;
    _moveSpeed = duration > 0 ? moveAmount / duration : 0;
    _totalMoveTime = 0;
    _isMoving = true;
    // A zero-length move ends at once, without moving.
    if (duration <= 0) {
        _isMoving = false;
        SetElementMask(false);
    }
}

void LeaderboardCompetitorElement::Update() {
    if (!_isMoving || !_selfRectTransform)
        return;
    if (_totalMoveTime < _targetedMoveTime) {
        float step = engine::Time::DeltaTime();
        // The last step is cut to the time left, so the row covers the requested distance whatever
        // the frame rate: with 0.02 seconds left, a 0.05-second frame moves it for 0.02.
        if (_totalMoveTime + step > _targetedMoveTime)
            step = _targetedMoveTime - _totalMoveTime;
        _totalMoveTime += engine::Time::DeltaTime();
        glm::vec2 position = _selfRectTransform->AnchoredPosition();
        position.x = 0;
        position.y -= _moveSpeed * step;
        _selfRectTransform->SetAnchoredPosition(position);
        // The overshoot is carried over to keep the rows' spacing: with bounds of 138.75 either
        // way, -140 becomes 137.5. One wrap is made per frame, so a single step must stay shorter
        // than the distance between the bounds.
        if (position.y <= _lowerBoundYAxisPosition) {
            position.y = _upperBoundYAxisPosition - (_lowerBoundYAxisPosition - position.y);
            _selfRectTransform->SetAnchoredPosition(position);
            SentToTop.Raise(this);
        }
        FadeAtTheEdges(position.y);
        FoldNearTheBand(position.y);
    }
    // Tested in the same frame as the last step, so IsMoving turns false as soon as the row has
    // arrived.
    if (_totalMoveTime >= _targetedMoveTime) {
        _totalMoveTime = 0;
        _isMoving = false;
        SetElementMask(false);
    }
}

void LeaderboardCompetitorElement::Reset() {
    _isMoving = false;
    _totalMoveTime = 0;
    if (_selfRectTransform)
        _selfRectTransform->SetAnchoredPosition(_initialAnchorPosition);
    // Only the motion factors are restored. A row whose shown rank is below 1 stays hidden until a
    // new rank is written.
    _edgeAlpha = 1.0f;
    _foldAlpha = 1.0f;
    GetTransform()->SetLocalScale(glm::vec3(1.0f));
    ApplyAlpha();
}

}  // namespace Protokit::TavloFakeLeaderboard::UI
