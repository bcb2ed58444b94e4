/*
 * Checks the league table of the level-end screen: the rank stored for the player, the window of
 * five rows around it, and the reel that scrolls those rows during a climb. The helpers build a
 * real panel, take the table out of it and step the world frame by frame. League and rank live in
 * PlayerData, so a test sets them before UpdateLeaderboard, which fills the rows and settles the
 * gain; PlayUpdateAnimation then stores the new rank and moves the rows. The expected distances
 * rest on a row pitch of 55.5 units.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "game/screens/CountryFlagsContainer.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "game/screens/ScreenPrefabs.h"
#include "tests/game/screens/ScreenFixture.h"

namespace {

using namespace Protokit::TavloFakeLeaderboard;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::Leaderboards::CountryFlagsContainer;

class LeaderboardTest : public screens_testing::ScreenFixture {
protected:
    // Builds a whole panel rather than a lone table, so the table comes with its frame, texts and
    // indicators. The search includes inactive children, and the table is then switched on
    // whatever state the builder left it in. The table belongs to the panel's tree, so the pointer
    // is good only as long as that tree stands.
    UI::LeaderboardTableElement* MakeTable() {
        engine::GameObject* root = Build("GameOverPanel", [](engine::GameObject& r) {
            Game::Scripts::UI::ScreenPrefabs::BuildGameOverPanel(r, false, true);
        });
        auto* table = root->GetComponentInChildren<UI::LeaderboardTableElement>(true);
        table->GetGameObject()->SetActive(true);
        world.Step();
        return table;
    }
    Scripts::LeaderboardCompetitorsFrame* Frame(UI::LeaderboardTableElement* table) {
        return table->_competitorsFrame.Get();
    }
    // Leagues with a fixed gain, so each case knows its places.
    void FixedGain(UI::LeaderboardTableElement* table, int gain) {
        // The gain lies between the two amounts, so equal bounds leave one outcome. A climb still
        // stops at rank 1, however large the gain.
        for (auto& league : table->_leagueData)
            league.MINProgressAmount = league.MAXProgressAmount = gain;
    }
    // A table whose player stands at `rank` and gains `gain` places at this level end.
    UI::LeaderboardTableElement* TableClimbing(int rank, int gain) {
        auto* table = MakeTable();
        // Initialize comes first because on first use it writes its own league and rank, which
        // would replace the rank set on the next line. The gain has to be fixed before
        // UpdateLeaderboard settles it.
        table->Initialize();
        PlayerData::SetLeaderboardPosition(rank);
        FixedGain(table, gain);
        table->UpdateLeaderboard();
        return table;
    }
};

// After the fixture's reset no league is stored, which reads as -1, and building and stepping the
// table must not change that. Initialize turns it into league 0, with the rank equal to the
// league's player count, that is last place.
TEST_F(LeaderboardTest, FirstUseStartsAtTheBottomOfTheFirstLeague) {
    auto* table = MakeTable();
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), -1);
    table->Initialize();
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), 0);
    EXPECT_EQ(PlayerData::LeaderboardPosition(), table->LeagueData()[0].PlayerCount);
    // Later calls leave a stored league alone.
    PlayerData::SetLeaderboardPosition(42);
    table->Initialize();
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 42);
}

// Follows one climb from rank 100 to 93: the filled rows before anything moves, then the stored
// rank, then the places where the rows come to rest.
TEST_F(LeaderboardTest, WindowIsFilledAroundThePlayerAndTheClimbIsStored) {
    auto* table = TableClimbing(100, 7);
    auto* frame = Frame(table);
    EXPECT_EQ(table->ProgressAmount(), 7);
    EXPECT_EQ(frame->PlayerArrayPosition(), 2);
    // The time grows with the gain: (7 - 1) * 1.5 / 19 + 0.5 is about 0.974 s. The half second is
    // the part that does not depend on the gain.
    EXPECT_NEAR(frame->ReorderingTime(), 6 * 1.5f / 19 + 0.5f, 1e-5f);
    EXPECT_NEAR(frame->MovementAmount(), 7 * 55.5f, 1e-3f);
    // With the player in slot 2 the five rows read 98 to 102, best rank first, and only slot 2
    // wears the outer frame.
    for (int j = 0; j < 5; ++j) {
        auto* row = frame->_competitorElements[j].Get();
        EXPECT_EQ(row->Position(), 100 + j - 2) << j;
        EXPECT_EQ(row->_playerPositionText->GetText(), "#" + std::to_string(100 + j - 2));
        EXPECT_EQ(row->IsPlayer(), j == 2);
        EXPECT_EQ(row->_outerFrame->GetGameObject()->ActiveSelf(), j == 2);
    }
    EXPECT_EQ(frame->_competitorElements[2]->_playerNameText->GetText(), "YOU");
    EXPECT_EQ(frame->_competitorElements[2]->_outerFrame->Sprite(),
              frame->_competitorElements[2]->_outerFrameForNonFirstPosition);
    EXPECT_EQ(table->_leagueIndicatorText->GetText(), table->LeagueData()[0].LeagueName + " LEAGUE");
    // Margins: rows one and two above the player (cyclically) take one more unit.
    EXPECT_EQ(frame->GetCompetitorCycleMarginToPlayer(1), 1);
    // The extra unit carries the rows above past the player's slot. A row at 111 that moved only
    // 388.5 would reach -277.5, wrap by 277.5 and rest at 0, the middle slot, which is the
    // player's here. One unit more brings it to -55.5.
    EXPECT_EQ(frame->GetCompetitorCycleMarginToPlayer(0), 1);
    EXPECT_EQ(frame->GetCompetitorCycleMarginToPlayer(4), 0);
    EXPECT_EQ(frame->GetCompetitorCycleMarginToPlayer(3), 0);

    int done = 0, progressEvents = 0;
    table->ProgressUpdateCompleted.Add([&] { ++progressEvents; });
    table->PlayUpdateAnimation([&] { ++done; });
    // The new rank, 100 - 7, is stored within the call that starts the animation; it does not wait
    // for the rows to settle.
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 93);
    // Taken before the first step, so these are the places the rows leave from. The player's entry
    // is a filler, as the loop below skips row 2.
    const float startY[5] = {frame->_competitorElements[0]->_selfRectTransform->AnchoredPosition().y,
                             frame->_competitorElements[1]->_selfRectTransform->AnchoredPosition().y, 0,
                             frame->_competitorElements[3]->_selfRectTransform->AnchoredPosition().y,
                             frame->_competitorElements[4]->_selfRectTransform->AnchoredPosition().y};
    world.SetFrameSeconds(0.01);
    ASSERT_TRUE(world.StepUntil([&] { return done == 1; }, 1000));
    EXPECT_EQ(progressEvents, 1);
    EXPECT_EQ(frame->_competitorElements[2]->_playerPositionText->GetText(), "#93");
    // Every row travelled its distance modulo the window's span of 277.5 and wrapped on the way.
    for (int r : {0, 1, 3, 4}) {
        auto* row = frame->_competitorElements[r].Get();
        const float travel = 7 * 55.5f + frame->GetCompetitorCycleMarginToPlayer(r) * 55.5f;
        float expected = startY[r] - travel;
        // Brings the sum back into the window, whose lower bound is half the span: 277.5 / 2 =
        // 138.75. A row above the player that starts at 55.5 travels 8 * 55.5 = 444 to -388.5, and
        // one wrap puts it at -111.
        while (expected <= -138.75f)
            expected += 277.5f;
        EXPECT_NEAR(row->_selfRectTransform->AnchoredPosition().y, expected, 0.5f) << r;
        EXPECT_FALSE(row->IsMoving());
    }
    // Closing the screen puts the rows back.
    table->Reset();
    EXPECT_NEAR(frame->_competitorElements[0]->_selfRectTransform->AnchoredPosition().y, startY[0], 1e-3f);
}

TEST_F(LeaderboardTest, WrappedRowGetsAFreshCompetitorFiveRanksBetter) {
    auto* table = MakeTable();
    auto* frame = Frame(table);
    frame->SetCompetitors(50, 3);
    auto* row = frame->_competitorElements[4].Get();
    const int before = row->Position();
    // Raises by hand the event that marks a wrapped row, with no reel running. The window holds
    // five rows, so the next rank not yet shown is five better: with 48 to 52 on show, the row at
    // 52 becomes 47.
    row->SentToTop.Raise(row);
    EXPECT_EQ(row->Position(), before - 5);
    EXPECT_EQ(row->_playerPositionText->GetText(), "#" + std::to_string(before - 5));
}

// From rank 2 there is one place left to gain, so the gain is 1 without FixedGain, whatever the
// league's bounds are. One row stands above the player, hence slot 1 instead of 2.
TEST_F(LeaderboardTest, RankTwoClimbsToFirstWithTheFirstPlaceFrame) {
    auto* table = MakeTable();
    table->Initialize();
    PlayerData::SetLeaderboardPosition(2);
    table->UpdateLeaderboard();
    auto* frame = Frame(table);
    EXPECT_EQ(table->ProgressAmount(), 1);
    EXPECT_EQ(frame->PlayerArrayPosition(), 1);
    auto* player = frame->_competitorElements[1].Get();
    // Checked before the animation runs: the frame follows the rank the climb ends at, not the
    // rank 2 it starts from.
    EXPECT_EQ(player->_outerFrame->Sprite(), player->_outerFrameForFirstPosition);
    // The part that grows with the gain is (1 - 1) * 1.5 / 19 = 0, which leaves the fixed half
    // second.
    EXPECT_NEAR(table->GetMovementTime(), 0.5f, 1e-6f);
    int done = 0;
    table->PlayUpdateAnimation([&] { ++done; });
    ASSERT_TRUE(world.StepUntil([&] { return done == 1; }, 200));
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 1);
}

// Throughout the reel, the rows shown read from the top down as consecutive ranks around the
// player's count: no rank twice, none out of order, none above first place.
TEST_F(LeaderboardTest, ReelNeverShowsOneRankTwice) {
    struct Case {
        int start, gain;
    };
    // The cases mix climbs that end at or next to first place with long ones where rows wrap
    // several times: 20 places are 1110 units, four spans of 277.5.
    for (const Case c : {Case{2, 1}, Case{50, 3}, Case{100, 7}, Case{140, 20}, Case{6, 4}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " gain " << c.gain);
        auto* table = MakeTable();
        // Only the first round finds an unset league; later rounds keep the stored one, and each
        // sets its own rank before the update.
        table->Initialize();
        PlayerData::SetLeaderboardPosition(c.start);
        FixedGain(table, c.gain);
        table->UpdateLeaderboard();
        auto* frame = Frame(table);
        int done = 0;
        table->PlayUpdateAnimation([&] { ++done; });
        world.SetFrameSeconds(1.0 / 60.0);
        int frames = 0, rowsSeen = 0;
        // A finished reel ends the loop before the increment, so the count equals the steps run
        // and can be used in the check on rowsSeen. The limit of 400 frames, about 6.7 s, stops a
        // reel that does not complete.
        while (done == 0 && frames++ < 400) {
            world.Step();
            std::vector<std::pair<float, std::string>> shown;
            for (auto& row : frame->_competitorElements) {
                auto* group = row->GetGameObject()->GetComponent<engine::ui::CanvasGroup>();
                // Fully faded rows are left out, since what they read cannot be seen. A row
                // without a CanvasGroup counts as shown.
                if (group && group->Alpha() <= 0)
                    continue;
                shown.emplace_back(row->_selfRectTransform->AnchoredPosition().y,
                                   row->_playerPositionText->GetText());
            }
            // Highest first gives the order on screen; the order of the array stops matching it
            // once a row has wrapped.
            std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.first > b.first; });
            // Drops the leading # to get the top row's number, from which the others must count up
            // by one: a top of 47 asks for 48, then 49.
            const int top = std::stoi(shown.front().second.substr(1));
            ASSERT_GE(top, 1) << "frame " << frames;
            for (std::size_t i = 0; i < shown.size(); ++i)
                ASSERT_EQ(shown[i].second, "#" + std::to_string(top + static_cast<int>(i)))
                    << "frame " << frames;
            rowsSeen += static_cast<int>(shown.size());
        }
        EXPECT_EQ(done, 1);
        // Keeps the test from passing on a nearly empty reel: on average more than four of the
        // five rows must be visible per frame.
        EXPECT_GT(rowsSeen, 4 * frames);
        // The gain is cut so that the climb ends at first place at best: from 6 with gain 4 it
        // ends at 2, from 2 with gain 1 at 1.
        EXPECT_EQ(frame->PlayerElement()->_playerPositionText->GetText(),
                  "#" + std::to_string(c.start - std::min(c.gain, c.start - 1)));
        // Removes the table together with its parent and runs a frame before the next round builds
        // its own.
        engine::GameObject::Destroy(table->GetGameObject()->GetTransform()->Parent()->GetGameObject());
        world.Step();
    }
}

// Rows fade out towards the bound where they wrap and fade in from the other one; at rest every
// row is fully shown again.
TEST_F(LeaderboardTest, RowsFadeNearTheReelsBoundsAndRestFullyShown) {
    auto* table = TableClimbing(100, 7);
    auto* frame = Frame(table);
    auto alphaOf = [](UI::LeaderboardCompetitorElement* row) {
        auto* group = row->GetGameObject()->GetComponent<engine::ui::CanvasGroup>();
        return group ? group->Alpha() : 1.0f;
    };
    int done = 0;
    table->PlayUpdateAnimation([&] { ++done; });
    world.SetFrameSeconds(1.0 / 60.0);
    bool sawFade = false;
    for (int frames = 0; done == 0 && frames < 400; ++frames) {
        world.Step();
        for (auto& row : frame->_competitorElements) {
            const float alpha = alphaOf(row.Get());
            const float y = std::fabs(row->_selfRectTransform->AnchoredPosition().y);
            // Without at least one half-faded sample the checks here would also pass on a reel
            // that does not fade at all.
            if (alpha > 0.05f && alpha < 0.95f)
                sawFade = true;
            // Clear of the player's raised row (where rows fold behind it), see the test below.
            const float fromPlayer =
                std::fabs(row->_selfRectTransform->AnchoredPosition().y -
                          frame->PlayerElement()->_selfRectTransform->AnchoredPosition().y);
            // 111 is two row pitches, the farthest resting slot, and the bound lies at 138.75, so
            // fading is left to the outer 27.75 units. The second condition stays one pitch clear
            // of the player.
            if (y <= 111.0f && fromPlayer >= 55.5f) {
                ASSERT_NEAR(alpha, 1.0f, 1e-3f) << "a row inside the window is fully shown";
            }
        }
    }
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sawFade);
    for (auto& row : frame->_competitorElements)
        EXPECT_NEAR(alphaOf(row.Get()), 1.0f, 1e-3f);
}

// While the reel scrolls, no row that shows covers another or the player's raised row: rows fold
// flat as they pass behind it, and are whole again once they rest.
TEST_F(LeaderboardTest, RowsNeverOverlapWhileTheReelScrolls) {
    struct Case {
        int start, gain;
    };
    // The gains cover slow and fast reels. By the time formula checked above, 1 place takes 0.5 s,
    // or 111 units a second, while 20 places take 2 s, or 555 units a second.
    for (const Case c : {Case{50, 1}, Case{100, 3}, Case{140, 7}, Case{150, 20}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " gain " << c.gain);
        auto* table = TableClimbing(c.start, c.gain);
        auto* frame = Frame(table);
        int done = 0;
        table->PlayUpdateAnimation([&] { ++done; });
        world.SetFrameSeconds(1.0 / 60.0);
        struct Extent {
            float low, high;
        };
        // The vertical extent of a row in the window, as drawn.
        auto extent = [](UI::LeaderboardCompetitorElement* row) {
            const float y = row->_selfRectTransform->AnchoredPosition().y;
            // A row folds through its vertical scale, so the drawn height has to include it: a row
            // 50 units high at scale 0.5 reaches 12.5 units to each side of its centre.
            const float half =
                row->_selfRectTransform->SizeDelta().y * 0.5f * row->GetTransform()->LocalScale().y;
            return Extent{y - half, y + half};
        };
        int frames = 0, folded = 0;
        while (done == 0 && frames++ < 400) {
            world.Step();
            std::vector<Extent> shown;
            UI::LeaderboardCompetitorElement* player = frame->PlayerElement();
            // The player's row goes in whatever its alpha or scale, always at index 0, and the
            // loop skips it so that it is not compared with itself.
            shown.push_back(extent(player));
            for (auto& row : frame->_competitorElements) {
                if (row.Get() == player)
                    continue;
                auto* group = row->GetGameObject()->GetComponent<engine::ui::CanvasGroup>();
                const float scaleY = row->GetTransform()->LocalScale().y;
                // Rows that are faded out or folded flat cover nothing that shows, so they may lie
                // behind any other row.
                if ((group && group->Alpha() <= 0.01f) || scaleY <= 0.01f)
                    continue;
                if (scaleY < 0.99f)
                    ++folded;
                shown.push_back(extent(row.Get()));
            }
            for (std::size_t i = 0; i < shown.size(); ++i)
                for (std::size_t j = i + 1; j < shown.size(); ++j)
                    ASSERT_TRUE(shown[i].high <= shown[j].low + 0.01f ||
                                shown[j].high <= shown[i].low + 0.01f)
                        << "frame " << frames << ": rows " << i << " and " << j << " overlap";
        }
        EXPECT_EQ(done, 1);
        EXPECT_GT(folded, 0) << "rows pass behind the player's row";
        for (auto& row : frame->_competitorElements)
            EXPECT_FLOAT_EQ(row->GetTransform()->LocalScale().y, 1.0f);
        engine::GameObject::Destroy(table->GetGameObject()->GetTransform()->Parent()->GetGameObject());
        world.Step();
    }
}

// Rank 1 on entry to UpdateLeaderboard means that the league is finished. From league 0 the player
// moves on to last place in league 1; in the last league there is nowhere to go, so league and
// rank stay and the table reports completion.
TEST_F(LeaderboardTest, RankOneMovesToTheNextLeagueAndTheLastLeagueCompletes) {
    auto* table = MakeTable();
    table->Initialize();
    PlayerData::SetLeaderboardPosition(1);
    table->UpdateLeaderboard();
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), 1);
    EXPECT_EQ(table->CurrentLeagueDataIndex(), 1);
    EXPECT_EQ(Frame(table)->_competitorElements[Frame(table)->PlayerArrayPosition()]->Position(),
              table->LeagueData()[1].PlayerCount);
    // The state follows from the indicator's index against the current league: 0 lies behind it, 1
    // is the league itself and 2 is still ahead.
    EXPECT_EQ(table->_leagueIndicatorElements[0]->State(), Scripts::LeagueIndicatorState::Passed);
    EXPECT_EQ(table->_leagueIndicatorElements[1]->State(), Scripts::LeagueIndicatorState::Current);
    EXPECT_EQ(table->_leagueIndicatorElements[2]->State(), Scripts::LeagueIndicatorState::Locked);
    EXPECT_TRUE(table->_leagueIndicatorElements[1]->_outerFrame->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(table->_leagueIndicatorElements[2]->_enabledCupImage->GetGameObject()->ActiveSelf());

    const int last = static_cast<int>(table->LeagueData().size()) - 1;
    PlayerData::SetLeaderboardLeagueIndex(last);
    PlayerData::SetLeaderboardPosition(1);
    table->UpdateLeaderboard();
    EXPECT_TRUE(table->IsLeaderboardCompleted());
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), last);
    int done = 0;
    table->PlayUpdateAnimation([&] { ++done; });
    // The callback runs inside the call, with no step in between, so a caller that waits for it is
    // not held up when there is nothing to play.
    EXPECT_EQ(done, 1);
    world.Step(10);
    EXPECT_FALSE(Frame(table)->_competitorElements[0]->IsMoving());
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 1);
}

// An index past the end is brought down to the last league instead of being used as it is. Rank 10
// keeps the end-of-league path, taken at rank 1, out of this test.
TEST_F(LeaderboardTest, StoredLeagueOutOfRangeIsHeldInsideTheList) {
    auto* table = MakeTable();
    PlayerData::SetLeaderboardLeagueIndex(99);
    PlayerData::SetLeaderboardPosition(10);
    table->UpdateLeaderboard();
    EXPECT_EQ(table->CurrentLeagueDataIndex(), static_cast<int>(table->LeagueData().size()) - 1);
}

TEST_F(LeaderboardTest, FlagLookupFallsBackToTheDefault) {
    const CountryFlagsContainer& flags = CountryFlagsContainer::Default();
    EXPECT_EQ(flags.GetFlag("FR"), flags.GetFlag("fr"));
    EXPECT_NE(flags.GetFlag("fr"), flags._defaultFlag);
    EXPECT_EQ(flags.GetFlag("zz"), flags._defaultFlag);
    // The unknown code above got the default flag without this message. Checking the log on both
    // sides of the next lookup ties the message to that lookup alone.
    EXPECT_FALSE(world.Logs().Contains("Country Code is NULL or EMPTY!!!"));
    EXPECT_EQ(flags.GetFlag(""), flags._defaultFlag);
    EXPECT_TRUE(world.Logs().Contains("Country Code is NULL or EMPTY!!!"));
    // A random code has to be a key of the map, so that looking it up finds an entry of its own.
    EXPECT_TRUE(flags.Flags().ContainsKey(flags.GetRandomCountryCode()));
    EXPECT_NE(flags.GetFlag("row"), flags._defaultFlag);
}

TEST_F(LeaderboardTest, LevelEndScreenPlaysTheClimbBeforeItsButtons) {
    engine::GameObject* root = Build("GameOverPanel", [](engine::GameObject& r) {
        Game::Scripts::UI::ScreenPrefabs::BuildGameOverPanel(r, false, true);
    });
    world.Step();
    auto* panel = root->GetComponent<Game::Scripts::UI::GameOverPanel>();
    // Cleared after the panel has been built and stepped, so that Open meets an unset league and
    // the climb starts from last place in league 0.
    PlayerData::SetLeaderboardLeagueIndex(-1);
    TavloNavigation::Models::PanelParamsPtr params =
        std::make_shared<Game::Scripts::UI::GameOverPanelParams>(true, 100, nullptr);
    panel->Open(params);
    const int start = panel->LeaderboardTableElement()->LeagueData()[0].PlayerCount;
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), 0);
    world.Step(5);  // banner landed, the climb is playing
    // The stored rank changes as soon as a climb starts, so a lower number shows that it is under
    // way. The claim button must stay locked until later.
    EXPECT_LT(PlayerData::LeaderboardPosition(), start);
    EXPECT_FALSE(panel->ClaimButton()->Interactable());
    ASSERT_TRUE(world.StepUntil([&] { return panel->ClaimButton()->Interactable(); }, 300));
}

}  // namespace
