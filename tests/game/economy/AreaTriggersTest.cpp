/*
 * Checks how the areas react when something enters or leaves their triggers, and how the upgrade
 * area works with the HUD's upgrade buttons. The first group covers placement, the hidden next
 * level area and the difference between the head and other colliders. The second builds a real
 * button view and hands it to the area through a seam that counts lookups and can pretend the HUD
 * is missing. Payouts reach the upgrade area through the coin class's shared event, so a test
 * credits the balance first and then raises the event by hand.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UiObjects.h"
#include "game/economy/UpgradeButtonsView.h"
#include "tests/game/economy/AreaFixture.h"

namespace {

using namespace economy_testing;

class AreaTriggersTest : public AreaFixture {};

TEST_F(AreaTriggersTest, PlacedAreasStandAtTheLevelsPointsAndTheNextLevelAreaStartsHidden) {
    LevelAreaObjects areas = Place(3);
    ASSERT_NE(areas.exchange, nullptr);
    ASSERT_NE(areas.upgrade, nullptr);
    ASSERT_NE(areas.nextLevel, nullptr);
    EXPECT_EQ(areas.exchange->GetTransform()->Parent(), level->GetTransform());
    EXPECT_EQ(areas.exchange->GetTransform()->Position(), glm::vec3(-6, 0, 10));
    EXPECT_EQ(areas.upgrade->NavigationTarget()->Position(), glm::vec3(6, 1.5f, 10));
    EXPECT_EQ(areas.nextLevel->WalkTarget()->Position(), glm::vec3(0, 0, 20));
    ASSERT_EQ(areas.exchange->MoneySlots().size(), 3u);
    // The third slot is at -7.2 + 2 * 0.6 = -6.0, compared with a tolerance because the sum is
    // made in floats.
    EXPECT_NEAR(areas.exchange->MoneySlots()[2]->GetTransform()->Position().x, -6.0f, 1e-5f);
    EXPECT_EQ(areas.exchange->EdibleValues().at(Pancake), (std::pair<float, float>{8, 9}));
    EXPECT_TRUE(areas.exchange->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(areas.nextLevel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(level->GetTransform()->ChildCount(), 3u);
}

TEST_F(AreaTriggersTest, LockedNextLevelAreaCannotBeEnteredAndTheUnlockedOneEndsTheLevelOnEntry) {
    LevelAreaObjects areas = Place();
    int entered = 0;
    NextLevelAreaBehaviour::OnNextLevelEntered.Add([&] { ++entered; });
    MoveHead({0, 0, 12});
    EXPECT_EQ(entered, 0);
    Leave();

    // The head has already left, so the next move is a fresh entry into an area that is now
    // active.
    areas.nextLevel->GetGameObject()->SetActive(true);
    MoveHead({0, 0, 12});
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(areas.nextLevel->PlayerEntered);
    EXPECT_EQ(character.calls, std::vector<std::string>{"HideGuidingArrow"});
    // Ten more frames inside the trigger must not report the entry again.
    world.Step(10);
    EXPECT_EQ(entered, 1);
    Leave();
    EXPECT_FALSE(areas.nextLevel->PlayerEntered);
    EXPECT_TRUE(world.Logs().Contains("player exited next level area"));
}

TEST_F(AreaTriggersTest, OtherCollidersMarkTheAreaButOnlyTheHeadIsServedAndAnAreaWithoutPlayerIgnoresExits) {
    // Calls PlaceLevelAreas directly instead of Place, because Place would also set the player.
    LevelAreaObjects areas = PlaceLevelAreas(Layout(5), level->GetTransform(), GameValues());
    // No player given yet: the first entry counts, the exit does not, a second entry is ignored.
    MoveHead({6, 0, 10});
    EXPECT_TRUE(areas.upgrade->PlayerEntered);
    EXPECT_EQ(character.Count("OnUpgradeAreaEnter"), 1);
    Leave();
    // The ignored exit leaves the flag set, and that flag is why the second entry below is not
    // served.
    EXPECT_TRUE(areas.upgrade->PlayerEntered);
    MoveHead({6, 0, 10});
    EXPECT_EQ(character.Count("OnUpgradeAreaEnter"), 1);
    Leave();

    areas.exchange->SetPlayer(&character);
    EXPECT_TRUE(areas.exchange->IsInitialized());
    auto* crate = world.Create("Crate");
    crate->GetTransform()->SetPosition({-20, 0.5f, 10});
    crate->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    crate->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    crate->GetTransform()->SetPosition({-6, 0.5f, 10});
    world.Step(3);
    EXPECT_TRUE(areas.exchange->PlayerEntered);
    // The two calls are those of the first upgrade visit. The crate sets PlayerEntered, but the
    // seam finds no character for its collider, so nobody is served.
    EXPECT_TRUE(character.calls.size() == 2u);  // nothing new for the crate
    crate->GetTransform()->SetPosition({-20, 0.5f, 10});
    world.Step(3);
    EXPECT_TRUE(areas.exchange->PlayerEntered);  // only the head clears it
}

class UpgradeAreaTest : public AreaFixture {
protected:
    void SetUp() override {
        AreaFixture::SetUp();
        canvas = engine::ui::CreateCanvas("Hud");
        controller = UpgradeButtonsView::Build(canvas);
        // Counts every lookup, including those that find nothing, so a test can tell a kept
        // controller from one that is searched for again.
        Seams().FindUpgradeController = [this] {
            ++lookups;
            return hudShown ? controller : nullptr;
        };
    }
    // The mouth button stands for the whole set of buttons here.
    bool Shown() const { return controller->MouthButton()->GetGameObject()->ActiveSelf(); }
    // One coin payout as the exchange makes it: credit, then the class-level notice.
    void Payout(int amount) {
        // The credit comes first because the area compares the balance with the prices when the
        // event arrives; raised earlier, the event would be judged on the old balance.
        PlayerData::AddCurrencyAmount(amount);
        CollectableCoinBehaviour::OnMoneyEarned.Raise();
    }

    engine::GameObject* canvas = nullptr;
    UpgradeController* controller = nullptr;
    bool hudShown = true;
    int lookups = 0;
};

TEST_F(UpgradeAreaTest, StandingInTheAreaShowsTheButtonsUnderTheAreaCameraAndLeavingHidesThem) {
    UpgradeAreaBehaviour* upgrade = Place().upgrade;
    PlayerData::SetCurrencyAmount(50);
    MoveHead({6, 0, 10});
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(controller->MouthButton()->GetButton()->Interactable());
    EXPECT_EQ(character.calls, (std::vector<std::string>{"HideGuidingArrow", "OnUpgradeAreaEnter"}));
    EXPECT_EQ(cameras, std::vector<CameraType>{CameraType::AreaCamera});

    controller->MouthButton()->GetButton()->Press();
    // The press buys level 2, which costs 30 * 1.2 = 36, and 50 - 36 leaves 14.
    EXPECT_EQ(PlayerData::CurrencyAmount(), 14);
    upgrade->PlayUpgradeParticle();
    world.Step(2);
    EXPECT_TRUE(upgrade->UpgradeParticle()->IsPlaying());
    EXPECT_GT(upgrade->UpgradeParticle()->ParticleCount(), 0);

    // Clearing the list here leaves just the calls made on the way out for the last check.
    character.calls.clear();
    Leave();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(cameras, (std::vector<CameraType>{CameraType::AreaCamera, CameraType::FollowCamera}));
    EXPECT_EQ(character.calls, (std::vector<std::string>{"ChangeAnimation:0", "CheckNextLevelLockState"}));
}

TEST_F(UpgradeAreaTest, TheControllerIsLookedUpUntilTheHudIsShownThenKept) {
    UpgradeAreaBehaviour* upgrade = Place().upgrade;
    hudShown = false;
    // A failed lookup must not be remembered, or the area would stay without its buttons after the
    // HUD appears.
    EXPECT_EQ(upgrade->GetUpgradeController(), nullptr);
    MoveHead({6, 0, 10});  // no HUD: the character is still served
    EXPECT_EQ(character.Count("OnUpgradeAreaEnter"), 1);
    Leave();
    hudShown = true;
    const int before = lookups;
    EXPECT_EQ(upgrade->GetUpgradeController(), controller);
    EXPECT_EQ(upgrade->GetUpgradeController(), controller);
    // Two requests add a single lookup: the first finds the controller and the second uses the
    // kept one.
    EXPECT_EQ(lookups, before + 1);
}

TEST_F(UpgradeAreaTest,
       APayoutThatMakesAnUpgradeAffordablePointsTheArrowThereUnlessTheLevelIsUnlockedOrAllMaxed) {
    Place();
    struct Case {
        const char* name;
        int balanceBefore;
        int paid;
        bool unlocked;
        bool allMax;
        bool shows;
    };
    // The cheapest upgrade from level 1 costs 36. So 20 + 15 = 35 falls short, 20 + 16 = 36 is
    // just enough, and the last two rows have ample money but are stopped by the unlocked level or
    // the maxed attributes.
    const Case cases[] = {{"still short", 20, 15, false, false, false},
                          {"exactly affordable", 20, 16, false, false, true},
                          {"next level unlocked", 20, 40, true, false, false},
                          {"every attribute maxed", 5000, 40, false, true, false}};
    for (const Case& c : cases) {
        // Level 20 is the highest level of an attribute. Inside this loop the name hides the
        // fixture's level object.
        const int level = c.allMax ? 20 : 1;
        PlayerData::SetMouthUpgradeLevel(level);
        PlayerData::SetSpeedUpgradeLevel(level);
        PlayerData::SetCapacityUpgradeLevel(level);
        controller->Initialize();
        PlayerData::SetCurrencyAmount(c.balanceBefore);
        character.unlocked = c.unlocked;
        // One area lives through all the rows, so calls from the row before would otherwise be
        // counted again.
        character.calls.clear();
        Payout(c.paid);
        EXPECT_EQ(character.Count("ShowUpgradeArea"), c.shows ? 1 : 0) << c.name;
    }
}

TEST_F(UpgradeAreaTest, ADestroyedAreaStopsListeningToPayouts) {
    UpgradeAreaBehaviour* upgrade = Place().upgrade;
    const std::size_t listeners = CollectableCoinBehaviour::OnMoneyEarned.SubscriberCount();
    engine::GameObject::DestroyImmediate(upgrade->GetGameObject());
    EXPECT_EQ(CollectableCoinBehaviour::OnMoneyEarned.SubscriberCount(), listeners - 1);
    // With 101 coins, level 1 attributes and a locked next level, a listening area would call
    // ShowUpgradeArea, so the zero below comes from the destruction alone.
    PlayerData::SetCurrencyAmount(100);
    Payout(1);
    EXPECT_EQ(character.Count("ShowUpgradeArea"), 0);
}

}  // namespace
