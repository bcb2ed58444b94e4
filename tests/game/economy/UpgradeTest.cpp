/*
 * Exercises the buying of upgrades from the stored balance and level through to what the player
 * sees on a button and its card. A typical test writes levels and coins into PlayerData, has the
 * controller refresh, presses a button, and then compares the stored values, the texts and the
 * class-level purchase events. The order matters: a change made straight through PlayerData is
 * followed by Initialize, Show or UpdateButtonsState before the buttons are read, and card looks
 * are read after a world step. Prices are also tested as plain numbers, out to infinity and NaN.
 */
#include <cmath>
#include <limits>

#include "engine/platform/Input.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"
#include "game/economy/UpgradeButtons.h"
#include "game/economy/UpgradeButtonsView.h"
#include "game/economy/UpgradeCardLook.h"
#include "tests/game/economy/AreaFixture.h"

namespace {

using namespace economy_testing;

// Builds a fresh canvas and controller for each test and listens to the three purchase events. The
// events are reached through the type rather than the instance, so what lands in raised does not
// depend on holding a particular controller.
class UpgradeTest : public AreaFixture {
protected:
    void SetUp() override {
        AreaFixture::SetUp();
        canvas = engine::ui::CreateCanvas("Hud");
        controller = UpgradeButtonsView::Build(canvas);
        UpgradeController::MouthUpgraded.Add(
            [this](int level) { raised.push_back("Mouth:" + std::to_string(level)); });
        UpgradeController::SpeedUpgraded.Add(
            [this](int level) { raised.push_back("Speed:" + std::to_string(level)); });
        UpgradeController::CapacityUpgraded.Add(
            [this](int level) { raised.push_back("Capacity:" + std::to_string(level)); });
    }
    // Shows the buttons as the upgrade area does and refreshes them for the current balance.
    void Show() {
        // Set levels and balance before calling Show, since the refresh works from the values
        // stored at that moment. A later change needs another refresh before the buttons are
        // checked.
        controller->Initialize();
        controller->ToggleUpgrades(true);
    }

    engine::GameObject* canvas = nullptr;
    UpgradeController* controller = nullptr;
    // Purchases in the order they were announced, as stat name and new level: buying the second
    // mouth level adds "Mouth:2".
    std::vector<std::string> raised;
};

TEST_F(UpgradeTest, ThirtyFiveCoinsCannotBuyTheFirstLevelThirtySixBuyItExactly) {
    UpgradeButton* mouth = controller->MouthButton();
    int pressed = 0;
    mouth->Pressed.Add([&](UpgradeButton* button) {
        EXPECT_EQ(button, mouth);
        ++pressed;
    });
    PlayerData::SetCurrencyAmount(35);
    Show();
    EXPECT_FALSE(mouth->CanBeUpgraded());
    EXPECT_FALSE(mouth->GetButton()->Interactable());
    EXPECT_EQ(mouth->PriceTextField()->GetText(), "36");
    EXPECT_EQ(mouth->LevelTextField()->GetText(), "LEVEL 1");
    EXPECT_EQ(mouth->PriceTextField()->GetColor(), UpgradeButton::DisabledColor);
    // Calling the handler directly goes around the disabled Button, so the handler itself has to
    // refuse 35 coins against a price of 36, without raising Pressed.
    mouth->OnButtonClick();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 35);
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 1);
    EXPECT_EQ(pressed, 0);

    PlayerData::SetCurrencyAmount(36);
    // The boundary is inclusive: a balance equal to the price is enough.
    controller->UpdateButtonsState();
    EXPECT_TRUE(mouth->CanBeUpgraded());
    EXPECT_TRUE(mouth->GetButton()->Interactable());
    EXPECT_EQ(mouth->PriceTextField()->GetColor(), UpgradeButton::EnabledColor);
    mouth->GetButton()->Press();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 2);
    // The test asks for no save, so the purchase has to write the level to the device settings on
    // its own. A bare PlayerData setter is not enough for that.
    EXPECT_EQ(engine::DeviceSettings::GetInt("MouthUpgradeLevel"), 2) << "stored at once, so a kill keeps it";
    EXPECT_EQ(mouth->PriceTextField()->GetText(), "43");
    EXPECT_EQ(mouth->LevelTextField()->GetText(), "LEVEL 2");
    // The balance is now 0 and the next price 43, so the same click that bought the level must
    // also leave the button disabled.
    EXPECT_FALSE(mouth->GetButton()->Interactable());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(raised, std::vector<std::string>{"Mouth:2"});
}

// Each card says what its next level does, with the character's own rule: the belly stops at the
// stat's ceiling of 100 (level 5), and a card at its top level says nothing more.
TEST_F(UpgradeTest, CardsTellWhatTheNextLevelDoes) {
    // The max flag is passed in separately from the level. That lets capacity level 5 read "MAX
    // BELLY" while the button can still be bought, whereas a card flagged as max gets an empty
    // text.
    struct Case {
        UpgradeKind kind;
        int level;
        bool max;
        const char* text;
    };
    for (const Case& c :
         {Case{UpgradeKind::Mouth, 1, false, "+5 SIZE"}, Case{UpgradeKind::Mouth, 19, false, "+5 SIZE"},
          Case{UpgradeKind::Speed, 7, false, "+1 SPEED"}, Case{UpgradeKind::Capacity, 1, false, "+20 BELLY"},
          Case{UpgradeKind::Capacity, 4, false, "+20 BELLY"},
          Case{UpgradeKind::Capacity, 5, false, "MAX BELLY"}, Case{UpgradeKind::Speed, 20, true, ""}})
        EXPECT_EQ(UpgradeCardLook::EffectText(c.kind, c.level, c.max), c.text) << c.level;

    // Starting at level 3, the two presses cost 62 in all for neither more nor less than levels 4
    // and 5 only if the price rule is ignored; by the rule they cost 51 and 62, together 113, well
    // within the 1000 coins.
    PlayerData::SetCapacityUpgradeLevel(3);
    PlayerData::SetCurrencyAmount(1000);
    Show();
    world.Step();
    auto* look = controller->CapacityButton()->GetComponent<UpgradeCardLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->_effectText->GetText(), "+20 BELLY");
    controller->CapacityButton()->GetButton()->Press();
    controller->CapacityButton()->GetButton()->Press();
    // The look is not called directly after the purchases; a world step passes before its text is
    // read again.
    world.Step();
    EXPECT_EQ(PlayerData::CapacityUpgradeLevel(), 5);
    EXPECT_EQ(look->_effectText->GetText(), "MAX BELLY");
}

// A price the balance cannot pay shows on a badge in the warning colour, with the effect greyed;
// one coin more turns it back, and a card at its top level never looks unpayable.
TEST_F(UpgradeTest, UnpayablePriceLooksUnpayable) {
    PlayerData::SetCurrencyAmount(35);
    Show();
    world.Step();
    auto* look = controller->MouthButton()->GetComponent<UpgradeCardLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->ShowsUnpayable());
    EXPECT_EQ(look->_badge->Tint(), UpgradeCardLook::UnpayableBadge);
    EXPECT_EQ(look->_effectText->GetColor(), UpgradeCardLook::EffectUnpayableColor);

    PlayerData::SetCurrencyAmount(36);
    controller->UpdateButtonsState();
    world.Step();
    EXPECT_FALSE(look->ShowsUnpayable());
    EXPECT_EQ(look->_badge->Tint(), UpgradeCardLook::PayableBadge);
    EXPECT_EQ(look->_effectText->GetColor(), UpgradeCardLook::EffectColor);

    // At the top level with no coins the button is disabled, yet the card keeps the payable badge.
    // Unpayable therefore cannot be derived from the button being disabled alone.
    PlayerData::SetSpeedUpgradeLevel(20);
    PlayerData::SetCurrencyAmount(0);
    Show();
    world.Step();
    auto* speed = controller->SpeedButton()->GetComponent<UpgradeCardLook>();
    EXPECT_FALSE(controller->SpeedButton()->GetButton()->Interactable());
    EXPECT_FALSE(speed->ShowsUnpayable());
    EXPECT_EQ(speed->_badge->Tint(), UpgradeCardLook::PayableBadge);
    EXPECT_EQ(speed->_effectText->GetText(), "");
}

TEST_F(UpgradeTest, EachButtonBuysItsOwnStoredLevelAndAnnouncesIt) {
    struct Case {
        UpgradeButton* button;
        // Points at the static PlayerData getter of the stat this button must raise, so a button
        // wired to another stat fails its own case.
        int (*level)();
        std::string event;
    };
    const Case cases[] = {{controller->MouthButton(), &PlayerData::MouthUpgradeLevel, "Mouth:2"},
                          {controller->SpeedButton(), &PlayerData::SpeedUpgradeLevel, "Speed:2"},
                          {controller->CapacityButton(), &PlayerData::CapacityUpgradeLevel, "Capacity:2"}};
    PlayerData::SetCurrencyAmount(200);
    Show();
    int balance = 200;
    for (const Case& c : cases) {
        // Emptied before each press, so the comparison below also fails if one purchase announces
        // a second stat.
        raised.clear();
        c.button->GetButton()->Press();
        // Each stat has its own level and so its own price: all three start at level 1 and cost
        // 36, whatever was bought before. The balance runs 164, 128, 92.
        balance -= 36;
        EXPECT_EQ(c.level(), 2) << c.event;
        EXPECT_EQ(PlayerData::CurrencyAmount(), balance) << c.event;
        EXPECT_EQ(raised, std::vector<std::string>{c.event});
    }
    // The balance fell to 92: every button was re-evaluated after each purchase.
    for (const Case& c : cases)
        EXPECT_TRUE(c.button->GetButton()->Interactable()) << c.event;
    // All three are at level 2 and cost 43, so 42 coins is one short for each of them.
    PlayerData::SetCurrencyAmount(42);
    controller->UpdateButtonsState();
    for (const Case& c : cases)
        EXPECT_FALSE(c.button->GetButton()->Interactable()) << c.event;
}

// Levels run from 1 to 20, which makes 19 purchases; the last one is made from level 19 at 958
// coins.
TEST_F(UpgradeTest, TheNineteenthPurchaseCostsTheLastPriceAndTurnsTheButtonToMaxForGood) {
    PlayerData::SetSpeedUpgradeLevel(19);
    PlayerData::SetCurrencyAmount(958);
    Show();
    UpgradeButton* speed = controller->SpeedButton();
    EXPECT_EQ(speed->PriceTextField()->GetText(), "958");
    auto* priceRect = speed->PriceTextField()->GetComponent<engine::ui::RectTransform>();
    // Taken before the purchase, because reaching the maximum moves the price text 20 units left
    // while the coin icon is hidden.
    const glm::vec2 before = priceRect->AnchoredPosition();
    ASSERT_TRUE(speed->GetButton()->Interactable());
    speed->GetButton()->Press();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
    EXPECT_EQ(PlayerData::SpeedUpgradeLevel(), 20);
    EXPECT_TRUE(speed->IsMaxLevel());
    EXPECT_EQ(speed->PriceTextField()->GetText(), "MAX");
    EXPECT_EQ(speed->LevelTextField()->GetText(), "LEVEL 20");
    EXPECT_FLOAT_EQ(priceRect->AnchoredPosition().x, before.x - 20.0f);
    EXPECT_FALSE(speed->MoneyIcon()->ActiveSelf());
    EXPECT_EQ(raised, std::vector<std::string>{"Speed:20"});

    // Any balance: never interactable again, the text shifted once only, the level clamped.
    PlayerData::SetCurrencyAmount(std::numeric_limits<int>::max());
    controller->Initialize();
    // Initialize and this call both refresh a button that is already at its maximum. The shift
    // must not be applied again, or the text would end up 40 or more units left of its start.
    speed->UpdatePriceText();
    EXPECT_FALSE(speed->CanBeUpgraded());
    EXPECT_FALSE(speed->GetButton()->Interactable());
    EXPECT_FLOAT_EQ(priceRect->AnchoredPosition().x, before.x - 20.0f);
    // The setter clamps to 1..20: 25 is stored as 20 and -3 as 1.
    speed->SetUpgradeLevel(25);
    EXPECT_EQ(PlayerData::SpeedUpgradeLevel(), 20);
    speed->SetUpgradeLevel(-3);
    EXPECT_EQ(PlayerData::SpeedUpgradeLevel(), 1);
}

// With 40 coins the first click pays 36 and leaves 4, below the next price of 43, so the second
// press must change nothing.
TEST_F(UpgradeTest, TwoQuickClicksBuyOnceWhenTheBalanceCoversOneLevel) {
    PlayerData::SetCurrencyAmount(40);
    Show();
    UpgradeButton* capacity = controller->CapacityButton();
    int pressed = 0;
    // The first click disables the button before it pays; a click arriving meanwhile finds it so.
    capacity->Pressed.Add([&](UpgradeButton*) { ++pressed; });
    capacity->SetButtonAction([&] { EXPECT_FALSE(capacity->GetButton()->Interactable()); });
    capacity->GetButton()->Press();
    capacity->GetButton()->Press();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 4);
    EXPECT_EQ(PlayerData::CapacityUpgradeLevel(), 2);
    capacity->RemoveButtonAction();
}

// A button over a free level, to reach prices far beyond any balance.
class FreeLevelButton : public UpgradeButton {
public:
    // A plain member with no storage and no clamping, so a test can set levels far above 20.
    int level = 1;
    int UpgradeLevel() const override { return level; }
    void SetUpgradeLevel(int value) override { level = value; }
    // Left empty so that no level limit is applied through this hook, and a refusal has to come
    // from the price.
    void CheckMaxLevel() override {}
};

TEST_F(UpgradeTest, PricesBeyondAnyBalanceNeitherWrapNorBuy) {
    const struct {
        float price;
        // Sixty-four bits wide, because prices above the int range must keep their value for the
        // comparison with the balance: 3.0e9 stays 3000000000.
        std::int64_t truncated;
    } cases[] = {{43.2f, 43},
                 {0.0f, 0},
                 {-5.0f, 0},
                 {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int64_t>::max()},
                 {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<std::int64_t>::max()},
                 {1e30f, std::numeric_limits<std::int64_t>::max()},
                 {3.0e9f, 3000000000}};
    // Converting a float to an integer type that cannot hold it is undefined in C++, so infinity,
    // NaN and 1e30 have to be caught first. They become the largest 64-bit value, which no int
    // balance reaches; negative prices become 0.
    for (const auto& c : cases)
        EXPECT_EQ(UpgradeButton::TruncatePrice(c.price), c.truncated) << c.price;

    auto* button = world.Create("Free")->AddComponent<FreeLevelButton>();
    auto* ui = button->GetGameObject()->AddComponent<engine::ui::Button>();
    // The button gets just its clickable part. The calls below have to work without the texts, the
    // icon and the other optional parts.
    button->SetParts(ui, nullptr, nullptr, nullptr, nullptr, nullptr);
    button->level = 5000;  // the price rule gives infinity up here
    PlayerData::SetCurrencyAmount(std::numeric_limits<int>::max());
    EXPECT_FALSE(button->CanBeUpgraded());
    button->OnButtonClick();
    EXPECT_EQ(PlayerData::CurrencyAmount(), std::numeric_limits<int>::max());
    EXPECT_EQ(button->level, 5000);
    button->level = 120;  // a finite price above two billion
    // By the growth rule this is roughly 9.5e10. Narrowed to int it could turn into a small or
    // negative price that the balance covers, so it has to be compared at full width.
    EXPECT_GT(button->NextUpgradePrice(), std::numeric_limits<int>::max());
    EXPECT_FALSE(button->CanBeUpgraded());
}

TEST_F(UpgradeTest, DebugClickAddsALevelWithoutPayingOrAnnouncing) {
    PlayerData::SetCurrencyAmount(0);
    Show();
    UpgradeButton* mouth = controller->MouthButton();
    int pressed = 0;
    mouth->Pressed.Add([&](UpgradeButton*) { ++pressed; });
    mouth->DebugButtonClick();
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 2);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 0);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(raised.empty());
    // The debug path leaves the button enabled at a balance of 0, although the next level costs
    // 43. A paid purchase ending with the same balance disables it.
    EXPECT_TRUE(mouth->GetButton()->Interactable());
    EXPECT_EQ(mouth->LevelTextField()->GetText(), "LEVEL 2");
}

TEST_F(UpgradeTest, ControllerReportsTheCheapestPriceAndWhetherEverythingIsMaxed) {
    PlayerData::SetMouthUpgradeLevel(3);
    PlayerData::SetSpeedUpgradeLevel(7);
    PlayerData::SetCapacityUpgradeLevel(5);
    Show();
    // Mouth at level 3 costs 51, capacity at level 5 costs 74 and speed at level 7 costs 107, so
    // the mouth sets the minimum.
    EXPECT_EQ(controller->GetLowestUpgradePrice(), 51);
    EXPECT_FALSE(controller->IsAllMaxLevel());
    PlayerData::SetMouthUpgradeLevel(20);
    PlayerData::SetSpeedUpgradeLevel(20);
    controller->Initialize();
    EXPECT_FALSE(controller->IsAllMaxLevel());
    PlayerData::SetCapacityUpgradeLevel(20);
    // The controller is initialized again after each direct level change, before it is asked. Two
    // stats at 20 are not enough; all three have to be there.
    controller->Initialize();
    EXPECT_TRUE(controller->IsAllMaxLevel());
}

TEST_F(UpgradeTest, ButtonsShowOnlyOnceTheBalanceFirstReachedTheFirstPrice) {
    // Reads the button object's own active flag through the controller each time, so it always
    // reflects the latest call.
    auto shown = [&] { return controller->MouthButton()->GetGameObject()->ActiveSelf(); };
    PlayerData::SetCurrencyAmount(35);
    controller->CheckCurrency(true);
    EXPECT_FALSE(PlayerData::IsReachedSufficientCurrency());
    EXPECT_FALSE(shown());
    PlayerData::SetCurrencyAmount(36);
    controller->CheckCurrency(true);
    EXPECT_TRUE(PlayerData::IsReachedSufficientCurrency());
    EXPECT_TRUE(shown());
    // Once reached it stays so, even after spending.
    PlayerData::SetCurrencyAmount(0);
    controller->CheckCurrency(true);
    EXPECT_TRUE(shown());
    // Starting a level hides the buttons even though the sufficient-currency flag stays set.
    controller->StartButtonPressed();
    EXPECT_FALSE(shown());

    // The debug key U flips the test toggle each time it goes down.
    engine::Input::Current().KeyDown(engine::Key::U);
    world.Step();
    EXPECT_TRUE(controller->testUpgradeButtons);
    EXPECT_TRUE(shown());
    // The release gets a step of its own, so the next press counts as the key going down again and
    // flips the toggle back.
    engine::Input::Current().KeyUp(engine::Key::U);
    world.Step();
    engine::Input::Current().KeyDown(engine::Key::U);
    world.Step();
    EXPECT_FALSE(controller->testUpgradeButtons);
    EXPECT_FALSE(shown());
}

TEST_F(UpgradeTest, ADisabledControllerNoLongerAnnouncesPurchases) {
    PlayerData::SetCurrencyAmount(100);
    Show();
    // Announcing depends on the controller being active, buying does not: the click still pays 36
    // of the 100 coins and stores level 2.
    controller->GetGameObject()->SetActive(false);
    controller->MouthButton()->OnButtonClick();
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 2);
    EXPECT_TRUE(raised.empty());
    controller->GetGameObject()->SetActive(true);
    controller->MouthButton()->OnButtonClick();
    // The second purchase costs 43 of the remaining 64 coins. The list holds just this one, so the
    // purchase made while the controller was off is not announced later.
    EXPECT_EQ(raised, std::vector<std::string>{"Mouth:3"});
}

}  // namespace
