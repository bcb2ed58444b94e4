/*
 * Exercises the in-level display: coin counter, progress bar, belly meter, banners and
 * notifications, with the loading panel and screen scaling beside them. A test builds the display
 * from its prefab, changes PlayerData or calls one of the static entry points, advances real or
 * scaled time and reads the resulting texts, fills and positions. Those static calls need no
 * reference to an element, and some keep a request or the last state for elements built later.
 * Setting a value before or after building the display therefore tests different things.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeButtonsView.h"
#include "game/screens/BellyMeter.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/screens/UIScaleUtility.h"
#include "game/screens/UiNotification.h"
#include "tests/game/screens/ScreenFixture.h"

namespace {

using namespace Game::Scripts::UI;
using Game::Scripts::Models::PlayerData;

// The display is built fresh by the tests that use it, since several of them have to set a balance
// or make a static request before it exists.
class HudTest : public screens_testing::ScreenFixture {
protected:
    engine::GameObject* MakeHud() {
        engine::GameObject* root =
            Build("InGamePanel", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
        world.Step();
        return root;
    }
};

TEST_F(HudTest, CoinCounterCountsToEveryNewBalanceAndSettlesASecondLater) {
    // Set before the display is built, so the counter starts at this balance and shows it
    // shortened to 12K without counting up to it.
    PlayerData::SetCurrencyAmount(12000);
    engine::GameObject* hud = MakeHud();
    auto* counter = hud->GetComponentInChildren<CurrencyElement>(true);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->_currencyText->GetText(), "12K");
    EXPECT_EQ(counter->CurrentCoin(), 12000);

    PlayerData::AddCurrencyAmount(3000);
    world.Step(5);  // half way through the count
    const std::string midway = counter->_currencyText->GetText();
    EXPECT_NE(midway, "12K");
    EXPECT_NE(midway, "15K");
    // The text and CurrentCoin run apart during a count: the text moves at once, while CurrentCoin
    // keeps the old amount until the second is over.
    EXPECT_EQ(counter->CurrentCoin(), 12000);
    world.AdvanceRealtime(1.0);
    EXPECT_EQ(counter->_currencyText->GetText(), "15K");
    EXPECT_EQ(counter->CurrentCoin(), 15000);
}

TEST_F(HudTest, SecondChangeDuringACountStartsFromTheAmountShownAtRest) {
    PlayerData::SetCurrencyAmount(100);
    engine::GameObject* hud = MakeHud();
    auto* counter = hud->GetComponentInChildren<CurrencyElement>(true);
    PlayerData::AddCurrencyAmount(100);
    world.Step(3);
    // Comes three steps into the first count, while CurrentCoin is still 100. The balance is now
    // 300, but the new count has to begin at 100 again.
    PlayerData::AddCurrencyAmount(100);
    world.Step(1);
    world.Step(1);
    // The second count restarted from 100 (not yet updated), so the text is near its start.
    EXPECT_LT(std::stoi(counter->_currencyText->GetText()), 200);
    world.AdvanceRealtime(1.5);
    EXPECT_EQ(counter->_currencyText->GetText(), "300");
    EXPECT_EQ(counter->CurrentCoin(), 300);
}

// Each change brings the amount at rest up to date a second of real time after itself, to the
// balance of that moment, also while the game's time is held.
TEST_F(HudTest, AmountAtRestCatchesUpASecondOfRealTimeAfterEachChange) {
    PlayerData::SetCurrencyAmount(100);
    engine::GameObject* hud = MakeHud();
    auto* counter = hud->GetComponentInChildren<CurrencyElement>(true);
    // With game time held, only timers that run on real time can bring the amount up to date.
    world.GetWorld().HoldGameTime(true);
    PlayerData::AddCurrencyAmount(100);  // settles at 1.0 s
    world.AdvanceRealtime(0.5);
    PlayerData::AddCurrencyAmount(100);  // settles at 1.5 s
    world.AdvanceRealtime(0.4);
    EXPECT_EQ(counter->CurrentCoin(), 100) << "not yet a second since the first change";
    world.AdvanceRealtime(0.2);
    // The catch-up due at 1.0 s belongs to the first change, yet it reads 300 and not 200, because
    // the second change was made at 0.5 s.
    EXPECT_EQ(counter->CurrentCoin(), 300) << "the first catch-up takes the balance of its moment";
    PlayerData::AddCurrencyAmount(100);  // settles at 2.1 s
    world.AdvanceRealtime(0.5);
    EXPECT_EQ(counter->CurrentCoin(), 400) << "the second change's own catch-up, before the third's";
    PlayerData::AddCurrencyAmount(-50);  // settles at 2.6 s
    world.AdvanceRealtime(0.6);
    // It is now 2.2 s. The catch-up of the third change, due at 2.1 s, already finds the 350 left
    // by the deduction at 1.6 s; the deduction's own, due at 2.6 s, will change nothing more.
    EXPECT_EQ(counter->CurrentCoin(), 350);
    world.AdvanceRealtime(1.0);
    EXPECT_EQ(counter->CurrentCoin(), 350);
    // A change after every catch-up is done starts the catching up again.
    PlayerData::AddCurrencyAmount(50);
    world.AdvanceRealtime(1.1);
    EXPECT_EQ(counter->CurrentCoin(), 400);
}

TEST_F(HudTest, InsufficientFundsShakesTheCoinContainerAndRestsItStraight) {
    engine::GameObject* hud = MakeHud();
    auto* counter = hud->GetComponentInChildren<CurrencyElement>(true);
    ScreenSeams::Of(world.GetWorld()).InsufficientFunds();
    // One short step of 0.05 s catches the container in mid-shake. The absolute value is taken
    // because it may swing either way. Ten more steps, half a second, must bring it back to
    // straight.
    world.Step(1, 0.05);
    EXPECT_GT(std::abs(counter->_coinContainer->LocalEulerAngles().z), 0.5f);
    world.Step(10, 0.05);
    EXPECT_NEAR(counter->_coinContainer->LocalEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(HudTest, ProgressBarShowsTruncatedPercentAndFill) {
    engine::GameObject* hud = MakeHud();
    auto* bar = hud->GetComponentInChildren<ProgressBar>(true);
    struct Case {
        float value;
        const char* text;
    };
    // 0.999 is the case that tells truncation from rounding: 99.9 becomes 99, so 100 appears only
    // when the bar is really full. The fill keeps the exact value.
    for (const Case& c : {Case{0.0f, "%0"}, Case{0.5f, "%50"}, Case{0.999f, "%99"}, Case{1.0f, "%100"}}) {
        ProgressBar::SetProgress(c.value);
        EXPECT_EQ(bar->_percentage->GetText(), c.text);
        EXPECT_FLOAT_EQ(bar->_progressFill->FillAmount(), c.value);
    }
    EXPECT_TRUE(world.Logs().Contains("OnProgressSet0.5"));
}

// The unlock mark stands on the bar where the next level unlocks, wherever that is.
TEST_F(HudTest, ProgressBarMarksTheUnlockPoint) {
    engine::GameObject* hud = MakeHud();
    auto* bar = hud->GetComponentInChildren<ProgressBar>(true);
    ASSERT_TRUE(bar->_unlockMark.Get());
    EXPECT_FLOAT_EQ(bar->_unlockMark->AnchorMin().x, 0.8f) << "the default unlock point";
    ProgressBar::SetUnlockFraction(0.6f);
    // Both anchors have to move together; if only one did, the mark would stretch along the bar
    // and not stand at a single point.
    EXPECT_FLOAT_EQ(bar->_unlockMark->AnchorMin().x, 0.6f);
    EXPECT_FLOAT_EQ(bar->_unlockMark->AnchorMax().x, 0.6f);
    // A fraction above 1 is limited to 1, which keeps the mark at the end of the bar.
    ProgressBar::SetUnlockFraction(1.7f);
    EXPECT_FLOAT_EQ(bar->_unlockMark->AnchorMin().x, 1.0f) << "kept on the bar";
}

// The belly meter reads fill against capacity and turns to the full state with the head; a meter
// made later shows the last state at once.
TEST_F(HudTest, BellyMeterShowsFillAgainstCapacityAndTheFullState) {
    engine::GameObject* hud = MakeHud();
    auto* meter = hud->GetComponentInChildren<BellyMeter>(true);
    ASSERT_NE(meter, nullptr);
    // Show keeps its last state for meters made later, so this holds only if no belly state has
    // been shown before this display was built.
    EXPECT_EQ(meter->_label->GetText(), "0/0");
    struct Case {
        BellyState state;
        const char* text;
        float fill;
    };
    // 12 of 20 fills 0.6 of the meter. In the last case 44 of 40 would be 1.1, so the fill stops
    // at 1 while the label still gives the true numbers. A capacity of zero is met only in the
    // label before the first state.
    for (const Case& c : {Case{{12, 20, false}, "12/20", 0.6f}, Case{{20, 20, true}, "20/20", 1.0f},
                          Case{{0, 40, false}, "0/40", 0.0f}, Case{{44, 40, true}, "44/40", 1.0f}}) {
        BellyMeter::Show(c.state);
        EXPECT_EQ(meter->_label->GetText(), c.text);
        EXPECT_FLOAT_EQ(meter->_fill->FillAmount(), c.fill) << c.text;
        // The colour is expected to follow the full flag of the state that was passed in.
        EXPECT_EQ(meter->_fill->GetColor(), c.state.full ? meter->_fullColor : meter->_color) << c.text;
    }
    engine::GameObject* later =
        Build("Later", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
    EXPECT_EQ(later->GetComponentInChildren<BellyMeter>(true)->_label->GetText(), "44/40");
}

TEST_F(HudTest, RequestsBeforeAnyBannerOrBarAreShownOnceTheFirstExists) {
    // No banner or bar exists yet, so both requests have to be held until the display is built
    // below.
    InfoPanel::SetInfoPanel(InfoType::NextLevelUnlocked);
    ProgressBar::SetProgress(0.25f);
    EXPECT_FALSE(InfoPanel::IsInitialized());
    engine::GameObject* hud = MakeHud();
    auto* info = hud->GetComponentInChildren<InfoPanel>(true);
    auto* bar = hud->GetComponentInChildren<ProgressBar>(true);
    EXPECT_EQ(info->_infoText->GetText(), "NEXT LEVEL UNLOCKED");
    EXPECT_TRUE(info->_infoPanel->ActiveSelf());
    EXPECT_EQ(bar->_percentage->GetText(), "%25");
    // Released once: a second banner does not replay the held request.
    info->_infoText->SetText("");
    Build("Second", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
    EXPECT_EQ(info->_infoText->GetText(), "");
}

TEST_F(HudTest, BannerPopsInThenHidesTwoSecondsAfterItsGrowth) {
    engine::GameObject* hud = MakeHud();
    auto* info = hud->GetComponentInChildren<InfoPanel>(true);
    InfoPanel::SetInfoPanel(InfoType::CapacityFull);
    EXPECT_EQ(info->_infoText->GetText(), "CAPACITY FULL");
    // Early enough that the banner is still growing, so its scale has to lie strictly between 0
    // and 1.
    world.AdvanceRealtime(0.2);
    const float partway = info->_infoPanel->GetTransform()->LocalScale().x;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    // At 2.4 s the banner is still up and at 2.7 s it is gone. The two seconds count from the end
    // of its growth; counted from the request, it would have vanished before the first of these
    // checks.
    world.AdvanceRealtime(2.2);
    EXPECT_TRUE(info->_infoPanel->ActiveSelf());
    world.AdvanceRealtime(0.3);
    EXPECT_FALSE(info->_infoPanel->ActiveSelf());
    // A value with no message of its own clears the text, so the previous message does not stay
    // behind.
    InfoPanel::SetInfoPanel(static_cast<InfoType>(7));
    EXPECT_EQ(info->_infoText->GetText(), "");
}

TEST_F(HudTest, SecondNotificationWithinTwoSecondsIsDropped) {
    engine::GameObject* hud = MakeHud();
    auto* notice = hud->GetComponentInChildren<UiNotification>(true);
    // Show is static and works through the registered instance, so the notification has to be set
    // before the first call.
    UiNotification::SetInstance(notice);
    UiNotification::Show("I'm Full", false);
    // Arrives while the first message is still showing. It is dropped and not queued: the text
    // stays as it was, and the same message has to be sent again later to appear.
    UiNotification::Show("It's so big!!", true);
    EXPECT_EQ(notice->_txtNotification->GetText(), "I'm Full");
    EXPECT_TRUE(notice->_txtNotification->GetGameObject()->ActiveSelf());
    world.AdvanceScaled(1.9);
    EXPECT_FALSE(notice->CanAnimate());
    world.AdvanceScaled(0.3);
    EXPECT_TRUE(notice->CanAnimate());
    EXPECT_FALSE(notice->_txtNotification->GetGameObject()->ActiveSelf());
    // The animation changes the scale, which has to be back at 1 when it ends, or the next message
    // would start from a wrong size.
    EXPECT_NEAR(notice->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
    UiNotification::Show("It's so big!!", true);
    EXPECT_EQ(notice->_txtNotification->GetText(), "It's so big!!");
    EXPECT_EQ(notice->_txtNotification->GetTransform()->Position(), notice->_bottomTransform->Position());
    // Back at the top place afterwards, wherever the bottom one moved it.
    auto* textRect = notice->_txtNotification->GetGameObject()->GetComponent<engine::ui::RectTransform>();
    // Despite its name, this holds the place the text has just been given at the bottom. One step
    // later the text must have moved away from it, which gives the following Show a displacement
    // to undo.
    const glm::vec2 top = textRect->AnchoredPosition();
    world.Step();
    EXPECT_NE(textRect->AnchoredPosition(), top);
    world.AdvanceScaled(2.2);
    UiNotification::Show("I'm Full", false);
    EXPECT_EQ(textRect->AnchoredPosition(), glm::vec2(0.0f));
}

TEST_F(HudTest, PanelsWriteTheLevelAndClearSuccess) {
    PlayerData::SetPlayerLevel(7);
    engine::GameObject* hud = MakeHud();
    auto* panel = hud->GetComponent<InGamePanel>();
    // Plain base parameters are enough for this panel and for the loading panel below, as neither
    // needs a result or an amount to open.
    panel->Open(TavloNavigation::Models::PanelParamsPtr(
        std::make_shared<TavloNavigation::Models::PanelParams>("InGamePanel")));
    EXPECT_EQ(panel->_levelText->GetText(), "LEVEL 7");
    int closed = 0;
    // Counts the notifications, since closing has to raise the event exactly once.
    panel->Closed.Add([&](bool) { ++closed; });
    panel->Close();
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_EQ(closed, 1);

    engine::GameObject* loadingRoot =
        Build("LoadingPanel", [](engine::GameObject& r) { ScreenPrefabs::BuildLoadingPanel(r); });
    auto* loading = loadingRoot->GetComponent<LoadingPanel>();
    // Set to true first, because a flag that was already false could not show that Open clears it.
    loading->IsSuccess = true;
    loading->Open(TavloNavigation::Models::PanelParamsPtr(
        std::make_shared<TavloNavigation::Models::PanelParams>("LoadingPanel")));
    EXPECT_FALSE(loading->IsSuccess);
}

TEST_F(HudTest, AspectScalingFollowsTheScreenShapeAndRestores) {
    struct Case {
        int width, height;
        float factor;
    };
    // The widths divided by the heights are about 0.46, 2.17 and 0.21. The first keeps the scale,
    // the wide shape raises it by 1.7 and the very narrow one halves it, so a scale of 2 becomes
    // 2, 3.4 and 1.
    for (const Case& c : {Case{1125, 2436, 1.0f}, Case{2436, 1125, 1.7f}, Case{500, 2436, 0.5f}}) {
        engine::Screen::Current().SetResolution(c.width, c.height, false);
        engine::GameObject* go = world.Create("Scaled");
        // The object is inactive while its scale is set and the component added, so the factor is
        // applied when it is switched on, to a starting scale of 2. Starting from 2 and not 1 also
        // shows that the factor multiplies and that switching off restores the object's own scale.
        go->SetActive(false);
        go->GetTransform()->SetLocalScale(glm::vec3(2.0f));
        go->AddComponent<UIScaleUtility>();
        go->SetActive(true);
        EXPECT_NEAR(go->GetTransform()->LocalScale().x, 2.0f * c.factor, 1e-4f) << c.width;
        go->SetActive(false);
        EXPECT_NEAR(go->GetTransform()->LocalScale().x, 2.0f, 1e-4f);
    }
}

// The HUD as a tall phone shows it, with the upgrade cards out: on the game's canvas (the 1080 x
// 1920 design, expanded to the screen's shape) every piece drawn lies inside the part of the
// screen no notch or home bar covers, and the level title and the coin counter stay apart.
TEST_F(HudTest, EveryPieceStaysInsideTheSafeAreaOfTallScreens) {
    struct Case {
        int width, height;
        float top, bottom;  // covered pixels
    };
    for (const Case& c : {Case{1080, 1920, 0, 0}, Case{720, 1600, 0, 0}, Case{720, 1600, 90, 50},
                          Case{1080, 2400, 130, 70}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " covered " << c.top << "/" << c.bottom);
        engine::Screen::Current().SetResolution(c.width, c.height, false);
        engine::ui::UiSystem& ui = engine::ui::UiSystem::Current();
        // The screen and the UI system each hold a size of their own, so both are given the same
        // one; the covered edges go to the UI system alone.
        ui.SetScreen(c.width, c.height, 160);
        ui.SetSafeAreaInsets(0, c.top, 0, c.bottom);
        auto* scaler = canvas->GetComponent<engine::ui::Canvas>();
        scaler->SetScaleMode(engine::ui::Canvas::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1080, 1920});
        scaler->SetScreenMatch(engine::ui::Canvas::ScreenMatch::Expand);

        engine::GameObject* hud = MakeHud();
        Game::Scripts::Economy::UpgradeButtonsView::Build(hud);
        // Cards may be built hidden, and the bounds check below visits active objects only, so
        // each one is switched on to be included.
        for (auto* button : hud->GetComponentsInChildren<Game::Scripts::Economy::UpgradeButton>(true))
            button->GetGameObject()->SetActive(true);
        PlayerData::SetPlayerLevel(12);
        hud->GetComponent<InGamePanel>()->Open(TavloNavigation::Models::PanelParamsPtr(
            std::make_shared<TavloNavigation::Models::PanelParams>("InGamePanel")));
        InfoPanel::SetInfoPanel(InfoType::NextLevelUnlocked);
        world.AdvanceRealtime(0.6);  // the banner has grown to full size

        // Measured from the bottom edge upwards, so the rectangle starts at the lower covered
        // strip. For 720 x 1600 with 90 and 50 covered it runs from 50 to 1510, a height of 1460.
        const engine::ui::Rect safe{0, c.bottom, static_cast<float>(c.width), c.height - c.top - c.bottom};
        int checked = 0;
        for (auto* graphic : hud->GetComponentsInChildren<engine::ui::Graphic>(false)) {
            const engine::ui::Rect r = engine::ui::Rt(graphic->GetGameObject())->ScreenBounds();
            const std::string& name = graphic->GetGameObject()->Name();
            // Half a pixel of slack on each side absorbs rounding in the scaled layout.
            EXPECT_GE(r.x, safe.x - 0.5f) << name;
            EXPECT_GE(r.y, safe.y - 0.5f) << name;
            EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f) << name;
            EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f) << name;
            ++checked;
        }
        // Guards against an empty pass: if the search found few or no graphics, the loop above
        // would succeed without having checked the display.
        EXPECT_GT(checked, 30);
        const engine::ui::Rect title =
            engine::ui::Rt(hud->GetTransform()->Find("LevelText")->GetGameObject())->ScreenBounds();
        const engine::ui::Rect coins =
            engine::ui::Rt(hud->GetTransform()->Find("CurrencyElement")->GetGameObject())->ScreenBounds();
        EXPECT_LT(title.x + title.width, coins.x) << "the title and the coin counter overlap";
        // The top row sits right under the covered edge, the cards right over the bottom one.
        EXPECT_LT(c.height - c.top - (title.y + title.height), 0.1f * c.height);
        // Removes this display before the next screen shape builds its own, so that two of them do
        // not share the canvas.
        engine::GameObject::Destroy(hud);
        world.Step();
    }
}

}  // namespace
