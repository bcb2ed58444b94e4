/*
 * Checks that the wiring joins the input, upgrade and area code to the character, and that the
 * connection ends with the wiring or its world. The fixture installs the wiring before a test
 * makes its player; tests then raise the class-level events of the other modules, or call the
 * area-side interface, and read the effect from the player. The last test uses no fixture, because
 * it has to control when its worlds begin and end.
 */
#include "game/character/wiring/CharacterWiring.h"

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "game/character/NavigationBehaviour.h"
#include "game/character/wiring/CharacterAreaAdapter.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/ExchangeAreaBehaviour.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeAreaBehaviour.h"
#include "game/economy/UpgradeController.h"
#include "game/input/InputController.h"

namespace {

using namespace character_test;
using Game::Scripts::Character::CharacterAreaAdapter;
using Game::Scripts::Character::CharacterWiring;
namespace Economy = Game::Scripts::Economy;

class WiringTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        Game::Scripts::Models::PlayerData::SetTutorialPlayed(true);
        CharacterWiring::Install(world.GetWorld());
    }
    // Builds an area on its own object, with separate objects for its navigation target and enter
    // point. As no two areas share a target, the arrow checks can tell which area is being pointed
    // at.
    template <typename Area>
    Area* MakeArea(const char* name) {
        engine::GameObject* object = world.Create(name);
        auto* area = object->AddComponent<Area>();
        area->SetNavigationTarget(world.Create(std::string(name) + "Target")->GetTransform());
        area->SetEnterPoint(world.Create(std::string(name) + "Enter")->GetTransform());
        return area;
    }
};

TEST_F(WiringTest, InputUpgradesAndTheNextLevelAreaReachTheCharacter) {
    PlayerController* player = Player();
    // Raised on the input module's own event and not on the seam, so the player can hear it only
    // through the wiring.
    Game::Scripts::Helpers::InputController::PointerDown.Raise({3, 4});
    EXPECT_TRUE(player->PointerHeld());
    Game::Scripts::Helpers::InputController::PointerUp.Raise();
    EXPECT_FALSE(player->PointerHeld());
    // Raising 2 must leave the speed at 13, one above the 12 that the movement test counts on.
    Economy::UpgradeController::SpeedUpgraded.Raise(2);
    EXPECT_FLOAT_EQ(player->Stat.Speed(), 13);
    int completes = 0;
    PlayerController::Complete.Add([&] { ++completes; });
    // This player was given no target for the final walk, so completion is raised within this call
    // and no step is needed.
    Economy::NextLevelAreaBehaviour::OnNextLevelEntered.Raise();
    EXPECT_EQ(completes, 1);

    CharacterWiring::Uninstall(world.GetWorld());
    // A different value from before: raising 2 again could leave 13 even with the connection still
    // in place.
    Economy::UpgradeController::SpeedUpgraded.Raise(3);
    EXPECT_FLOAT_EQ(player->Stat.Speed(), 13) << "uninstalled: no longer connected";
}

TEST_F(WiringTest, AreasFindTheCharacterByItsHeadAndDrainItsBelly) {
    auto* exchange = MakeArea<Economy::ExchangeAreaBehaviour>("Exchange");
    auto* upgrade = MakeArea<Economy::UpgradeAreaBehaviour>("Upgrade");
    auto* next = MakeArea<Economy::NextLevelAreaBehaviour>("NextLevel");
    // Left uninitialized because InitializePlayer below does that step with the real areas, which
    // must exist by then.
    PlayerController* player = UninitializedPlayer();
    CharacterWiring::InitializePlayer(*player, next, upgrade, exchange);
    EXPECT_EQ(exchange->Player, CharacterAreaAdapter::For(*player));

    engine::Collider* head = player->Head()->GetGameObject()->GetComponent<engine::Collider>();
    // An area meets a collider, not a player, so the lookup starts from the head's collider. The
    // adapter it returns is used throughout the rest of the test.
    Economy::AreaCharacter* character = Economy::AreaSeams::Of(world.GetWorld()).FindCharacter(*head);
    ASSERT_NE(character, nullptr);
    engine::GameObject* stranger = world.Create("Stranger");
    auto* strangerCollider = stranger->AddComponent<engine::SphereCollider>();
    // A collider that belongs to no character gives null, so other objects entering an area are
    // not taken for the player.
    EXPECT_EQ(Economy::AreaSeams::Of(world.GetWorld()).FindCharacter(*strangerCollider), nullptr);

    ASSERT_TRUE(player->Eat(Food(1, 3), [] {}));
    // Added straight to the list without Eat, so the count becomes 2 while the calories stay at
    // the 3 of the first item.
    player->EatenItemList.push_back(EdibleType::Pizza);
    EXPECT_EQ(character->EatenItemCount(), 2u);
    EXPECT_EQ(character->EatenItemKind(1), static_cast<int>(EdibleType::Pizza));
    character->RemoveOldestEatenItem();
    // The pizza was at index 1; removing the oldest item takes the front one and moves the rest
    // down by one.
    EXPECT_EQ(character->EatenItemKind(0), static_cast<int>(EdibleType::Pizza));
    EXPECT_FLOAT_EQ(character->Calorie(), 3);
    character->SetCalorie(1);
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), 1);

    // A full belly points the arrow at the real exchange's target.
    player->Stat.SetCalorie(20);
    // No step is run in between: setting the calories is enough to redirect the arrow.
    EXPECT_EQ(player->Navigation()->Target(), exchange->NavigationTarget());
    character->HideGuidingArrow();
    EXPECT_FALSE(player->Navigation()->GetGameObject()->ActiveSelf());

    // The exchange takes input away until it reports completion.
    bool ready = false;
    character->EnteredExchangeArea(*exchange, [&] { ready = true; });
    // The callback has already run when EnteredExchangeArea returns, while input stays off until
    // the completion event.
    EXPECT_TRUE(ready);
    EXPECT_FALSE(player->InputEnabled());
    exchange->ExchangeCompleted.Raise();
    EXPECT_TRUE(player->InputEnabled());

    character->OnUpgradeAreaEnter(*upgrade);
    EXPECT_FALSE(player->CanMove());
    character->ShowUpgradeArea();
    // The arrow last pointed at the exchange, so this shows a real change of target.
    EXPECT_EQ(player->Navigation()->Target(), upgrade->NavigationTarget());
}

// The seams and the wiring belong to their world: once it has gone, the class-level events it
// listened to keep none of its handlers, and a new world's seams start empty.
TEST(WorldSeamsTest, ANewWorldStartsWithNoneOfAnEarlierWorldsHandlers) {
    using Game::Scripts::Character::CharacterSeams;
    using Game::Scripts::Helpers::InputController;
    // The events are class-level and may already have subscribers, so the counts are compared with
    // these starting values and not with zero.
    const std::size_t speedBefore = Economy::UpgradeController::SpeedUpgraded.SubscriberCount();
    const std::size_t pointerBefore = InputController::PointerDown.SubscriberCount();
    int heard = 0;
    {
        // This world ends with the block and Uninstall is not called, so its destruction alone has
        // to remove the handlers.
        engine::testing::TestWorld first;
        CharacterWiring::Install(first.GetWorld());
        CharacterSeams& seams = CharacterSeams::Of(first.GetWorld());
        seams.SpeedUpgraded.Add([&](int) { ++heard; });
        // Fills a slot that Install is not asked to account for here, so that finding it empty in
        // the second world means something.
        seams.SetProgress = [&](float) { ++heard; };
        Economy::UpgradeController::SpeedUpgraded.Raise(2);
        EXPECT_EQ(heard, 1) << "the wiring carries the purchase to the first world's seams";
        EXPECT_TRUE(seams.JoystickDirection);
        EXPECT_TRUE(Economy::AreaSeams::Of(first.GetWorld()).FindCharacter);
    }
    EXPECT_EQ(Economy::UpgradeController::SpeedUpgraded.SubscriberCount(), speedBefore);
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), pointerBefore);
    // A handler left over from the first world would raise the counter to 2 or reach seams that
    // are gone.
    Economy::UpgradeController::SpeedUpgraded.Raise(3);
    EXPECT_EQ(heard, 1) << "nothing of the first world hears the second run";

    engine::testing::TestWorld second;
    CharacterSeams& fresh = CharacterSeams::Of(second.GetWorld());
    EXPECT_FALSE(fresh.SpeedUpgraded.HasSubscribers());
    EXPECT_FALSE(fresh.SetProgress);
    EXPECT_FALSE(fresh.JoystickDirection);
    EXPECT_FALSE(Economy::AreaSeams::Of(second.GetWorld()).FindCharacter);
    // Creating a world does not install the wiring; that takes a call to Install.
    EXPECT_FALSE(CharacterWiring::Installed(second.GetWorld()));
}

}  // namespace
