/*
 * Fills the rows around the player and plays a tween sequence that enlarges the player's row,
 * scrolls the others past it and shrinks it again. UpdateProgress comes before ReorderCompetitors,
 * since it picks the player's row and stores the progress and time the reel reads. Rows that wrap
 * report back through SentToTop and get a new identity. While _reelRunning is set, LateUpdate
 * relabels the rows from their heights, and the closing callback does so once more before raising
 * OrderingCompleted.
 */
#include "game/screens/LeaderboardCompetitorsFrame.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

using UI::LeaderboardCompetitorElement;

float LeaderboardCompetitorsFrame::MovementAmount() const {
    const int rows = RowCount();
    // With five rows each place gained is worth 55.5, one slot, so three places give 166.5. A gain
    // equal to the row count is one full turn of 277.5, the distance between the two wrapping
    // bounds.
    return rows > 0 ? _progressAmount * 277.5f / static_cast<float>(rows) : 0.0f;
}

void LeaderboardCompetitorsFrame::Start() {
    Subscribe();
}

void LeaderboardCompetitorsFrame::LateUpdate() {
    // After the rows' motion and the player's count of this frame.
    if (_reelRunning)
        RelabelByScreenOrder();
}

void LeaderboardCompetitorsFrame::RelabelByScreenOrder() {
    LeaderboardCompetitorElement* player = _playerElement.Get();
    if (!player || !player->_selfRectTransform)
        return;
    // Rows from the top of the window down; the player's row keeps its own count. A row folded
    // away behind the player's row takes no rank until it shows again, so the ranks that show
    // run on without a gap.
    std::vector<LeaderboardCompetitorElement*> rows;
    // The player is kept whatever its fold, because its index in this list is the point from which
    // the other ranks are counted.
    for (auto& row : _competitorElements)
        if (row && row->_selfRectTransform && (row.Get() == player || !row->IsFoldedAway()))
            rows.push_back(row.Get());
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
        return a->_selfRectTransform->AnchoredPosition().y > b->_selfRectTransform->AnchoredPosition().y;
    });
    const auto playerAt = std::find(rows.begin(), rows.end(), player) - rows.begin();
    // If the player shows 7 and is third from the top, the rows read 5, 6, 7, 8, 9. If the player
    // shows 1 and is second, the row above gets 0 and ShowRank hides it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != player)
            rows[i]->ShowRank(player->Position() + static_cast<int>(i) - static_cast<int>(playerAt));
}

void LeaderboardCompetitorsFrame::Subscribe() {
    // Start and SetCompetitors both come here, in either order. A second registration would make
    // each wrap lower a row's position twice.
    if (_subscribed)
        return;
    _subscribed = true;
    // An empty slot still stores a blank token, which keeps token and row indices matched for
    // OnDestroy.
    for (auto& row : _competitorElements)
        _tokens.push_back(row ? row->SentToTop.Add(this, &LeaderboardCompetitorsFrame::OnSentToTop)
                              : engine::EventToken{});
}

void LeaderboardCompetitorsFrame::OnDestroy() {
    // Both lengths are checked because the row list is public and may have changed size since
    // Subscribe.
    for (std::size_t i = 0; i < _tokens.size() && i < _competitorElements.size(); ++i)
        if (auto* row = _competitorElements[i].Get())
            row->SentToTop.Remove(_tokens[i]);
    _tokens.clear();
    _subscribed = false;
}

void LeaderboardCompetitorsFrame::OnSentToTop(LeaderboardCompetitorElement* row) {
    if (!row)
        return;
    const LeaderboardDatabase* database = _database.Get();
    // A wrapped row re-enters one window higher, so in a five-row window rank 9 comes back as 4.
    row->SetData(database ? database->GetName(false) : "", row->Position() - RowCount(),
                 database ? database->GetFlag(false) : nullptr);
}

// SetCompetitors alone leaves the stored progress and time as they were, and the reel's distances
// depend on them, so a fill that a reel will follow has to go through here.
void LeaderboardCompetitorsFrame::UpdateProgress(int playerCurrentPosition, float movementTime,
                                                 int progressAmount) {
    _progressAmount = progressAmount;
    _reorderingTime = movementTime;
    SetCompetitors(playerCurrentPosition, progressAmount);
}

void LeaderboardCompetitorsFrame::SetCompetitors(int playerCurrentPosition, int progressAmount) {
    Subscribe();
    _playerNewPosition = playerCurrentPosition - progressAmount;
    // The player's slot is chosen for the rank after the climb: new ranks 1 and 2 use index 1, and
    // 3 or more use index 2. Going from 8 to 6 gives index 2, so the window first reads 6, 7, 8,
    // 9, 10.
    _playerArrayPosition = std::clamp(_playerNewPosition, 2, 3) - 1;
    const LeaderboardDatabase* database = _database.Get();
    for (int j = 0; j < RowCount(); ++j) {
        LeaderboardCompetitorElement* row = _competitorElements[j].Get();
        if (!row)
            continue;
        const bool isPlayer = j == _playerArrayPosition;
        if (isPlayer) {
            row->GetTransform()->SetAsLastSibling();
            _playerElement = row;
        }
        row->SetElementMask(isPlayer);
        row->SetIsPlayer(isPlayer);
        row->SetOuterFrame(_playerNewPosition == 1);
        row->SetData(database ? database->GetName(isPlayer) : "",
                     playerCurrentPosition + j - _playerArrayPosition,
                     database ? database->GetFlag(isPlayer) : nullptr);
    }
}

int LeaderboardCompetitorsFrame::GetCompetitorCycleMarginToPlayer(int rowIndex) const {
    const int rows = RowCount();
    if (rows <= 0)
        return 0;
    // Adding rows before the second remainder keeps the distance from going negative. With five
    // rows, the player at index 2 and two places gained, rows 1 and 0 are at distances 1 and 2 and
    // return 1, while rows 4 and 3 are at 3 and 4 and return 0.
    const int distance = ((_playerArrayPosition - rowIndex) % rows + rows) % rows;
    return distance <= _progressAmount % rows ? 1 : 0;
}

void LeaderboardCompetitorsFrame::ReorderCompetitors(std::function<void()> onSequenceCompleted) {
    LeaderboardCompetitorElement* player = _playerElement.Get();
    // With no player row chosen there is nothing to animate, but the caller still gets its
    // completion call, at once.
    if (!player) {
        if (onSequenceCompleted)
            onSequenceCompleted();
        return;
    }
    _sequence.Kill();
    engine::Ref<LeaderboardCompetitorsFrame> self(this);
    engine::Ref<LeaderboardCompetitorElement> playerRef(player);
    engine::Transform* playerTransform = player->GetTransform();
    _sequence = engine::Tweens::NewSequence();
    _sequence.SetTarget(this);
    _sequence.Append(
        engine::Tweens::Scale(playerTransform, CompetitorElementScaleAmount, CompetitorElementScaleTime)
            .SetEase(engine::Ease::Linear));
    // Each step runs once per reel even if the timeline reports a callback time twice.
    auto reelStarted = std::make_shared<bool>(false);
    auto orderingReported = std::make_shared<bool>(false);
    _sequence.AppendCallback([self, playerRef, reelStarted] {
        if (*reelStarted)
            return;
        *reelStarted = true;
        LeaderboardCompetitorsFrame* frame = self.Get();
        LeaderboardCompetitorElement* playerRow = playerRef.Get();
        if (!frame || !playerRow)
            return;
        frame->_reelRunning = true;
        playerRow->UpdatePosition(frame->_playerNewPosition, frame->_reorderingTime);
        for (int r = 0; r < frame->RowCount(); ++r) {
            LeaderboardCompetitorElement* row = frame->_competitorElements[r].Get();
            if (!row || row == playerRow)
                continue;
            const int margin = frame->GetCompetitorCycleMarginToPlayer(r);
            // A competitor the player overtakes drops one rank, and the same margin gives it one
            // extra slot of travel to clear the player's row.
            row->SetPosition(row->Position() + margin);
            // The player's row stands raised over the reel; the others fold behind it.
            if (engine::ui::RectTransform* band = playerRow->_selfRectTransform.Get())
                row->SetClearance(band->AnchoredPosition().y,
                                  band->SizeDelta().y * 0.5f * CompetitorElementScaleAmount);
            // Take five rows resting 55.5 apart around zero, the player in the middle and two
            // places gained. The two rows above travel 166.5 and end in the two slots below; the
            // two below travel 111, wrap, and end in the two above. The player's slot stays free.
            row->StartMoving(margin * OneUnitMovementAmount + frame->MovementAmount(), frame->_reorderingTime,
                             -BottomToTopTransferringGap, BottomToTopTransferringGap);
        }
    });
    // The wait equals the time given to the rows and to the rank count, so the player's row does
    // not begin to shrink before the reel's time is up.
    _sequence.AppendInterval(_reorderingTime);
    _sequence.Append(engine::Tweens::Scale(playerTransform, 1.0f, CompetitorElementScaleTime)
                         .SetEase(engine::Ease::Linear));
    _sequence.AppendCallback([self, playerRef, orderingReported] {
        if (*orderingReported)
            return;
        *orderingReported = true;
        if (LeaderboardCompetitorsFrame* frame = self.Get()) {
            // The final labels are written before the event, so listeners find the ranks already
            // settled.
            frame->RelabelByScreenOrder();
            frame->_reelRunning = false;
            frame->OrderingCompleted.Raise();
        }
        if (LeaderboardCompetitorElement* playerRow = playerRef.Get())
            playerRow->SetElementMask(false);
    });
    _sequence.OnComplete([onSequenceCompleted] {
        if (onSequenceCompleted)
            onSequenceCompleted();
    });
}

// Names, flags and ranks stay as they are; SetCompetitors is what replaces them.
void LeaderboardCompetitorsFrame::Reset() {
    _reelRunning = false;
    for (auto& row : _competitorElements)
        if (row)
            row->Reset();
}

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
