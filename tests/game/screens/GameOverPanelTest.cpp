/*
 * Plays through the panel that ends a level: it opens with a result and a coin amount, brings its
 * buttons to life after an animation, pays the coins into PlayerData on a press and later calls a
 * completion callback. The panel tests build it hidden, adjust it where needed, open it and step a
 * simulated world until the state they wait for appears. The callback writes to counters on the
 * fixture, so completion is seen by polling those. One test leaves the panel aside and drives the
 * cover shown over a level swap instead.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/screens/CoverArt.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/RewardPayoutLook.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/screens/SuccessWordsElement.h"
#include "tests/game/screens/ScreenFixture.h"

namespace {

using namespace Game::Scripts::UI;
using Game::Scripts::Models::PlayerData;

// GoogleTest makes a new fixture object for each test, so completed and completedAt start from
// zero there. Within one test they carry over, which is why the tests that open or build several
// panels set completed back to 0 by hand.
class GameOverPanelTest : public screens_testing::ScreenFixture {
protected:
    // Gives the new objects one step and then hides the root. The tests can therefore move gauge
    // ends, change fields or empty the coin list before Open shows the panel, and an Open that is
    // refused can be recognised by the root staying inactive.
    GameOverPanel* MakePanel(bool ads, bool leaderboard) {
        engine::GameObject* root = Build("GameOverPanel", [ads, leaderboard](engine::GameObject& r) {
            ScreenPrefabs::BuildGameOverPanel(r, ads, leaderboard);
        });
        world.Step();
        root->SetActive(false);
        return root->GetComponent<GameOverPanel>();
    }
    // The callback captures the fixture and notes the time together with the count, so a test can
    // measure how long after the last coin the completion came. Passing -1 for coins leaves the
    // choice of the amount to the panel.
    void Open(GameOverPanel* panel, bool success, int coins) {
        TavloNavigation::Models::PanelParamsPtr params =
            std::make_shared<GameOverPanelParams>(success, coins, [this] {
                ++completed;
                completedAt = engine::Time::TimeSinceStart();
            });
        panel->Open(params);
    }
    // Runs until the buttons are live after the banner drop and the expansion.
    void WaitForButtons(GameOverPanel* panel) {
        // ASSERT_TRUE works only in a function returning void, and a failure leaves just this
        // helper; the calling test goes on with its next line.
        ASSERT_TRUE(world.StepUntil([&] { return panel->ClaimButton()->Interactable(); }, 200));
    }

    int completed = 0;
    double completedAt = 0;
};

TEST_F(GameOverPanelTest, ClaimCreditsOnceAtTheFirstCoinAndCompletesASecondAfterTheLast) {
    // A balance other than zero shows that the reward is added and does not replace it: 40 + 150
    // gives the 190 expected below.
    PlayerData::SetCurrencyAmount(40);
    PlayerData::SetPlayerLevel(3);
    GameOverPanel* panel = MakePanel(false, false);
    Open(panel, true, 150);
    EXPECT_EQ(panel->_levelCompleteMessage->GetText(), "LEVEL 3\nCOMPLETED!");
    EXPECT_EQ(panel->EarnedAmountText()->GetText(), "+150");
    // Right after Open the button cannot be used yet, so a press is only meaningful after
    // WaitForButtons.
    EXPECT_FALSE(panel->ClaimButton()->Interactable());
    EXPECT_TRUE(panel->_emojiBackground->ActiveSelf());
    EXPECT_EQ(panel->_emojiImage->Sprite(), panel->_victoryEmoji);
    WaitForButtons(panel);
    EXPECT_NEAR(panel->_topArea->AnchoredPosition().y, 0.0f, 1e-3f);

    panel->ClaimButton()->Press();
    EXPECT_FALSE(panel->ClaimButton()->GetGameObject()->ActiveSelf());
    MovingCoinAnimator* coins = panel->_movingCoin.Get();
    engine::GameObject* firstCoin = coins->_coins.front().Get();
    // Stops at the step in which the balance first moves. The first coin must be gone by then and
    // the whole 150 credited at once, not a share per coin.
    ASSERT_TRUE(world.StepUntil([&] { return PlayerData::CurrencyAmount() != 40; }, 100));
    EXPECT_FALSE(firstCoin->ActiveSelf());
    EXPECT_EQ(PlayerData::CurrencyAmount(), 190);
    EXPECT_EQ(engine::DeviceSettings::GetInt("CurrencyAmount"), 190) << "stored at once, so a kill keeps it";
    EXPECT_EQ(panel->EarnedAmountText()->GetText(), "0");  // the count-down has run its second
    // The last coin switching off marks its arrival, and the one second until completion is
    // measured from here.
    ASSERT_TRUE(world.StepUntil([&] { return !coins->_coins.back()->ActiveSelf(); }, 100));
    const double lastArrival = engine::Time::TimeSinceStart();
    EXPECT_EQ(completed, 0);
    // 0.9 s after the last arrival is just short of the second and 1.2 s is just past it. The
    // tolerance of 0.15 s further down leaves room for the length of a step.
    world.AdvanceScaled(0.9);
    EXPECT_EQ(completed, 0);
    world.AdvanceScaled(0.3);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(completedAt - lastArrival, 1.0, 0.15);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 190);  // credited once
}

// Losing changes the message, the emoji and the background but not the payment. The test sets no
// balance itself and counts on starting from 0, so the reward of 120 is also the final balance.
TEST_F(GameOverPanelTest, LostLevelShowsTryAgainWithoutRaysAndStillPays) {
    GameOverPanel* panel = MakePanel(false, false);
    Open(panel, false, 120);
    EXPECT_EQ(panel->_levelCompleteMessage->GetText(), "TRY\nAGAIN");
    EXPECT_FALSE(panel->_emojiBackground->ActiveSelf());
    EXPECT_EQ(panel->_emojiImage->Sprite(), panel->_defeatEmoji);
    WaitForButtons(panel);
    panel->ClaimButton()->Press();
    ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 200));
    EXPECT_EQ(PlayerData::CurrencyAmount(), 120);
}

TEST_F(GameOverPanelTest, TakingTheRewardOfAWonLevelPopsAPraiseWord) {
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success ? "won" : "lost");
        GameOverPanel* panel = MakePanel(false, true);
        // The panel is still hidden at this point, so the search has to include inactive objects,
        // which is what the true argument asks for.
        auto* words = panel->GetGameObject()->GetComponentInChildren<SuccessWordsElement>(true);
        ASSERT_NE(words, nullptr);
        engine::GameObject* word = words->_successWord->GetGameObject();
        Open(panel, success, 140);
        WaitForButtons(panel);
        EXPECT_FALSE(word->ActiveSelf());
        panel->ClaimButton()->Press();
        // Checked straight after the press with no step between, so the word has to appear within
        // the press itself. Comparing with success covers both passes: shown after a win, still
        // hidden after a loss.
        EXPECT_EQ(word->ActiveSelf(), success);
        ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 400));
        EXPECT_FALSE(word->ActiveSelf());  // gone again before the next level
        // Without this reset the second pass would find completed already at 1 and its wait would
        // end at once, before that pass has paid anything.
        completed = 0;
        engine::GameObject::Destroy(panel->GetGameObject());
        world.Step();
    }
}

// What reacts to the payout hears both buttons that pay it: the plain layout's claim and the
// advert layout's decline, while the advert layout's claim (a video first) pays nothing and
// leaves the praise and the card alone.
TEST_F(GameOverPanelTest, EitherPayoutButtonPopsThePraiseAndStepsTheCardAside) {
    for (const bool ads : {false, true}) {
        SCOPED_TRACE(ads ? "advert layout, decline" : "plain layout, claim");
        GameOverPanel* panel = MakePanel(ads, true);
        auto* words = panel->GetGameObject()->GetComponentInChildren<SuccessWordsElement>(true);
        auto* look = panel->GetGameObject()->GetComponentInChildren<RewardPayoutLook>(true);
        ASSERT_NE(words, nullptr);
        ASSERT_NE(look, nullptr);
        engine::GameObject* word = words->_successWord->GetGameObject();
        engine::ui::CanvasGroup* card = look->_card.Get();
        Open(panel, true, 140);
        WaitForButtons(panel);
        // Starts as the claim button of the plain layout; the advert pass replaces it with the
        // decline button once the advert claim has been shown to change nothing.
        engine::ui::Button* payout = panel->_uiGroupWithNoAd.ClaimButton.Get();
        if (ads) {
            panel->ClaimButton()->Press();
            world.AdvanceRealtime(2.5);  // the decline has grown in by now
            EXPECT_FALSE(word->ActiveSelf());
            EXPECT_FLOAT_EQ(card->Alpha(), 1.0f);
            payout = panel->_rejectButton.Get();
        }
        ASSERT_NE(payout, nullptr);
        payout->Press();
        EXPECT_TRUE(word->ActiveSelf());
        // The card fades in real time and must be fully gone after 0.6 s, while the coins are
        // still on their way and completion is yet to come.
        world.AdvanceRealtime(0.6);
        EXPECT_FLOAT_EQ(card->Alpha(), 0.0f);
        ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 400));
        completed = 0;
        engine::GameObject::Destroy(panel->GetGameObject());
        world.Step();
    }
}

// Paying the reward out: the leaderboard card has stepped aside before the first coin sets off
// from its scatter, the pill reads as emptied once its count reaches "0", and the next opening
// shows both as before.
TEST_F(GameOverPanelTest, CardStepsAsideForTheCoinsAndThePillEmptiesUntilTheNextOpening) {
    GameOverPanel* panel = MakePanel(false, true);
    auto* look = panel->GetGameObject()->GetComponentInChildren<RewardPayoutLook>(true);
    ASSERT_NE(look, nullptr);
    engine::ui::CanvasGroup* card = look->_card.Get();
    engine::ui::CanvasGroup* pill = look->_plainPill.Get();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(pill, nullptr);
    // Ties the faded group to the leaderboard itself, so that the alpha checks below speak about
    // the table the player sees.
    ASSERT_EQ(card->GetGameObject(), panel->_leaderboardTableElement->GetGameObject());
    // The first pass leaves the card faded and the pill emptied; the second finds out whether the
    // next opening brings both back to full alpha and scale.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        completed = 0;
        Open(panel, true, 150);
        WaitForButtons(panel);
        EXPECT_FLOAT_EQ(card->Alpha(), 1.0f);
        EXPECT_EQ(card->GetTransform()->LocalScale(), glm::vec3(1.0f));
        EXPECT_FLOAT_EQ(pill->Alpha(), 1.0f);
        panel->ClaimButton()->Press();
        // The first coin scatters for 0.05 + 0.5 s and waits 0.2 s before it flies.
        world.AdvanceRealtime(0.6);
        // The scatter ends at 0.55 s and the flight starts at 0.75 s, so at 0.6 s the coin is
        // still waiting and the card must already be invisible.
        EXPECT_FLOAT_EQ(card->Alpha(), 0.0f);
        EXPECT_LT(card->GetTransform()->LocalScale().x, 1.0f);
        ASSERT_TRUE(world.StepUntil([&] { return panel->EarnedAmountText()->GetText() == "0"; }, 200));
        // The text reaches "0" slightly before the pill has finished fading, so a further 0.1 s
        // passes before its alpha is compared.
        world.AdvanceRealtime(0.1);
        EXPECT_NEAR(pill->Alpha(), RewardPayoutLook::EmptyPillAlpha, 1e-3f);
        ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 400));
        panel->Close();
    }
}

// The cover over a level swap fades its art with its own image and names the level to come.
TEST_F(GameOverPanelTest, CoverArtFadesWithTheCoverAndNamesTheNextLevel) {
    PlayerData::SetPlayerLevel(4);
    engine::GameObject* cover = Build("Crossfade", [](engine::GameObject& r) {
        r.AddComponent<engine::ui::RectTransform>()->Stretch();
        ScreenPrefabs::BuildCover(r);
    });
    auto* image = cover->GetComponent<engine::ui::Image>();
    auto* art = cover->GetComponentInChildren<CoverArt>(true);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(art, nullptr);
    for (const float alpha : {0.0f, 0.4f, 1.0f}) {
        image->SetColor(engine::Color::White().WithAlpha(alpha));
        // The art takes over the alpha of the image during a step, so each new colour needs one
        // before the group is read.
        world.Step();
        EXPECT_FLOAT_EQ(art->_group->Alpha(), alpha);
    }
    EXPECT_EQ(art->_levelText->GetText(), "LEVEL 4");
    PlayerData::SetPlayerLevel(5);  // the level ended and the cover rises again
    // Switching the cover off and on stands for its next appearance, after which the text has to
    // name the new level 5 in place of 4.
    cover->SetActive(false);
    cover->SetActive(true);
    world.Step();
    EXPECT_EQ(art->_levelText->GetText(), "LEVEL 5");
}

TEST_F(GameOverPanelTest, WithoutCoinSpritesTheRewardIsStillPaidAndTheLevelEnds) {
    GameOverPanel* panel = MakePanel(false, false);
    // With no coins there is no first arrival to trigger the credit, so the balance has to change
    // within the press. The second before completion still applies, and 1.1 s is enough to pass
    // it.
    panel->_movingCoin->_coins.clear();
    Open(panel, true, 130);
    WaitForButtons(panel);
    panel->ClaimButton()->Press();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 130);
    world.AdvanceScaled(1.1);
    EXPECT_EQ(completed, 1);
}

TEST_F(GameOverPanelTest, ChosenAmountIsAMultipleOfTenFromAThousand) {
    GameOverPanel* panel = MakePanel(false, false);
    // The amount varies between openings, so twenty are sampled. Each Open passes fresh parameters
    // with -1, and the panel writes its choice back into EarnedCoin, where the result has to agree
    // with it.
    for (int i = 0; i < 20; ++i) {
        Open(panel, true, -1);
        const int earned = panel->CurrentParams()->EarnedCoin;
        EXPECT_EQ(earned % 10, 0);
        EXPECT_GE(earned, 1000);
        EXPECT_LE(earned, 1990);
        EXPECT_EQ(panel->ResultEarnedAmount(), earned);
        panel->Close();
    }
}

TEST_F(GameOverPanelTest, MissingParametersOpenNothing) {
    GameOverPanel* panel = MakePanel(false, false);
    // Parameters of the base type carry neither result nor coins. The panel logs this and stays
    // hidden, and IsFirstOpen remains true, so the refused call does not use up the first opening.
    panel->Open(TavloNavigation::Models::PanelParamsPtr(
        std::make_shared<TavloNavigation::Models::PanelParams>("GameOverPanel")));
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(panel->IsFirstOpen());
    EXPECT_TRUE(world.Logs().Contains("Panel params required for opening the GameOverPanel."));
}

TEST_F(GameOverPanelTest, ReopeningDoesNotRepeatTheOneTimeSetUp) {
    GameOverPanel* panel = MakePanel(false, false);
    Open(panel, true, 100);
    // The count after the first opening is the reference: a set-up that ran again would add the
    // same elements a second time and make the list longer.
    const std::size_t shrinkCount = panel->ShrinkedElements().size();
    panel->Close();
    // Closing puts the animated parts back to where the opening starts from, the top area raised
    // to 225 and the shrunk elements at scale zero.
    EXPECT_NEAR(panel->_topArea->AnchoredPosition().y, 225.0f, 1e-3f);
    for (const auto& element : panel->ShrinkedElements())
        EXPECT_EQ(element->LocalScale(), glm::vec3(0.0f));
    Open(panel, true, 100);
    EXPECT_EQ(panel->ShrinkedElements().size(), shrinkCount);
    WaitForButtons(panel);
    panel->ClaimButton()->Press();
    panel->ClaimButton()->Press();  // now inactive and non-interactable
    ASSERT_TRUE(world.StepUntil([&] { return completed > 0; }, 200));
    // Two more seconds give a second completion or payment from the repeated press time to show up
    // before the totals are checked.
    world.AdvanceScaled(2.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 100);
}

TEST_F(GameOverPanelTest, GaugeRightOfEveryFieldUsesTheLastFactor) {
    GameOverPanel* panel = MakePanel(true, false);
    // Both ends right of every field's centre.
    panel->_uiGroupWithAd.MultiplierGaugeStartPos->SetAnchoredPosition({600, 0});
    panel->_uiGroupWithAd.MultiplierGaugeEndPos->SetAnchoredPosition({700, 0});
    // Makes the last factor 4, unlike the first field's 2, so a result of 100 x 4 = 400 can only
    // come from the last field.
    panel->_multiplierFields.back().MultiplierValue = 4;
    Open(panel, true, 100);
    WaitForButtons(panel);
    world.Step(3);
    EXPECT_TRUE(panel->IsGaugeRunning());
    EXPECT_EQ(panel->ResultEarnedAmount(), 400);
    EXPECT_EQ(panel->_multipliedAmountText->GetText(), "400");
    EXPECT_EQ(panel->_multiplierFields.front().FieldText->GetText(), "x2");
}

TEST_F(GameOverPanelTest, GaugePicksTheFirstFieldRightOfItAndRejectDropsTheMultiplier) {
    GameOverPanel* panel = MakePanel(true, false);
    // Pinned over the middle field (centre x = 0): the first field right of it is the fourth.
    panel->_uiGroupWithAd.MultiplierGaugeStartPos->SetAnchoredPosition({10, 0});
    // With both ends at the same place the gauge has nowhere to travel, which keeps the chosen
    // field the same however many steps run. The fourth field's factor of 3 turns 100 into 300.
    panel->_uiGroupWithAd.MultiplierGaugeEndPos->SetAnchoredPosition({10, 0});
    Open(panel, true, 100);
    WaitForButtons(panel);
    world.Step(2);
    EXPECT_EQ(panel->ResultEarnedAmount(), 300);
    // The advert claim has no rewarded-video service behind it.
    panel->ClaimButton()->Press();
    world.Step(5);
    EXPECT_TRUE(panel->ClaimButton()->GetGameObject()->ActiveSelf());
    // The reject button grows in two seconds after the drop, then pays the plain amount.
    world.AdvanceRealtime(2.5);
    EXPECT_NEAR(panel->_rejectButton->GetTransform()->LocalScale().x, 1.0f, 1e-3f);
    panel->_rejectButton->Press();
    EXPECT_FALSE(panel->IsGaugeRunning());
    // Declining returns the result from 300 to the plain 100, and that is also what reaches the
    // balance.
    EXPECT_EQ(panel->ResultEarnedAmount(), 100);
    ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 200));
    EXPECT_EQ(PlayerData::CurrencyAmount(), 100);
}

TEST_F(GameOverPanelTest, HugeMultipliedRewardIsHeldAtTheLargestAmount) {
    PlayerData::SetCurrencyAmount(2147483000);
    GameOverPanel* panel = MakePanel(true, false);
    panel->_uiGroupWithAd.MultiplierGaugeStartPos->SetAnchoredPosition({600, 0});
    panel->_uiGroupWithAd.MultiplierGaugeEndPos->SetAnchoredPosition({600, 0});
    // Even doubling this amount gives 3,000,000,000, more than a 32-bit int can hold, so the
    // result has to stop at 2,147,483,647 and not wrap round to a negative number.
    Open(panel, true, 1500000000);
    WaitForButtons(panel);
    world.Step(2);
    EXPECT_EQ(panel->ResultEarnedAmount(), 2147483647);
}

}  // namespace
