/*
 * Runs whole visits to the exchange area, from the head's entry to the last coin's return to the
 * pool. After a first second the area takes the oldest item, drains an even share of the calories
 * and issues a coin, repeating at a fixed interval until the belly is empty or the head leaves.
 * The fixture turns each earning event into an amount and a time, so the tests can check order,
 * ranges and spacing. Others cover interrupted visits, busy slots, the payment label and the belt.
 */
#include <cmath>

#include "engine/core/Time.h"
#include "runtime/pool/OrvObjectPoolManager.h"
#include "tests/game/economy/AreaFixture.h"

namespace {

using namespace economy_testing;
using Plugins::OrvObjectPool::OrvObjectPoolManager;

class ExchangeAreaTest : public AreaFixture {
protected:
    void SetUp() override {
        AreaFixture::SetUp();
        // The event carries no amount, so the payment is the growth of the balance since the last
        // event. This works because a coin is credited before it raises the event; a test that set
        // the balance itself would see that change inside the next payment.
        CollectableCoinBehaviour::OnMoneyEarned.Add([this] {
            const int balance = PlayerData::CurrencyAmount();
            payments.push_back(balance - lastBalance);
            paidAt.push_back(engine::Time::TimeSinceStart());
            lastBalance = balance;
        });
    }
    // The template is also the key by which the pool counts and lists the coins still in use.
    const engine::Prefab* CoinTemplate() const { return engine::Resources::Load(AreaPrefabs::CoinPath); }

    std::vector<int> payments;
    std::vector<double> paidAt;
    int lastBalance = 0;
};

TEST_F(ExchangeAreaTest, FiveItemsOfFiftyCaloriesPayOldestFirstOneCoinEveryShareThenComplete) {
    LevelAreaObjects areas = Place();
    ExchangeAreaBehaviour* exchange = areas.exchange;
    ASSERT_NE(exchange, nullptr);
    ASSERT_EQ(exchange->MoneySlots().size(), 5u);
    character.items = {Macaron, Pancake, Hamburger, Sushi, Taco};
    character.calorie = 50;
    int entered = 0, completed = 0;
    double completedAt = -1;
    exchange->EnteredExchangeArea.Add([&] { ++entered; });
    exchange->ExchangeCompleted.Add([&] {
        ++completed;
        completedAt = engine::Time::TimeSinceStart();
    });

    // Moves the head directly instead of through MoveHead, whose three steps could run past the
    // frame in which the exchange starts and spoil the measured start time.
    head->GetTransform()->SetPosition({-6, 0.5f, 10});
    ASSERT_TRUE(world.StepUntil([&] { return exchange->IsExchangerStarted(); }, 5));
    const double start = engine::Time::TimeSinceStart();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(character.calls, (std::vector<std::string>{"HideGuidingArrow", "EnteredExchangeArea"}));
    // The payout lasts 50 / 200 + 0.4 = 0.65 s, shared by five items: 0.13 s each. The calories
    // are shared the same way, 50 / 5 = 10 an item.
    EXPECT_NEAR(exchange->DurationFactor(), 0.13f, 1e-6f);
    EXPECT_FLOAT_EQ(exchange->CalorieDecrementValue(), 10.0f);
    EXPECT_TRUE(exchange->GetComponentInChildren<TreadmillBehaviour>()->IsRunning());

    // Nothing during the first second, then one coin per 0.13 s with 10 calories drained each.
    world.AdvanceScaled(0.95);
    EXPECT_TRUE(payments.empty());
    ASSERT_TRUE(world.StepUntil([&] { return payments.size() == 1; }, 20));
    EXPECT_NEAR(character.calorie, 40.0f, 1e-4f);
    EXPECT_EQ(character.items.size(), 4u);
    ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 200));

    ASSERT_EQ(paidAt.size(), 5u);
    const double frame = world.FrameSeconds() + 1e-9;
    EXPECT_NEAR(paidAt[0] - start, 1.0, frame);
    for (std::size_t i = 1; i < paidAt.size(); ++i)
        EXPECT_NEAR(paidAt[i] - paidAt[i - 1], 0.13, frame) << "coin " << i;
    // Coins fall at 1.00, 1.13, 1.26, 1.39 and 1.52 s, and completion follows one more interval
    // after the last, at 1.65 s.
    EXPECT_NEAR(completedAt - start, 1.65, 2 * frame);
    EXPECT_TRUE(character.items.empty());
    EXPECT_NEAR(character.calorie, 0.0f, 1e-4f);

    // Oldest first: each payment lies in its own kind's range (the top only on an exact draw).
    const int low[] = {1, 8, 12, 2, 11}, high[] = {2, 9, 13, 5, 12};
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(payments[i], low[i]) << i;
        EXPECT_LE(payments[i], high[i]) << i;
    }
    EXPECT_EQ(PlayerData::CurrencyAmount(),
              payments[0] + payments[1] + payments[2] + payments[3] + payments[4]);
    world.AdvanceScaled(1.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(payments.size(), 5u);
    // Completed is not left: the belt still runs and the character has not been let go yet.
    EXPECT_TRUE(exchange->GetComponentInChildren<TreadmillBehaviour>()->IsRunning());
    EXPECT_EQ(character.Count("OnExitExchangeArea"), 0);

    Leave();
    EXPECT_FALSE(exchange->IsExchangerStarted());
    EXPECT_FALSE(exchange->GetComponentInChildren<TreadmillBehaviour>()->IsRunning());
    EXPECT_EQ(character.Count("OnExitExchangeArea"), 1);
    EXPECT_EQ(character.calls.back(), "CheckNextLevelLockState");
    EXPECT_TRUE(world.Logs().Contains("player exited exchange area"));
    // Every coin landed and went back to the pool.
    world.AdvanceScaled(1.5);
    EXPECT_EQ(OrvObjectPoolManager::CountSpawned(CoinTemplate()), 0);
    for (ExchangeMoneyBehaviour* slot : exchange->MoneySlots())
        EXPECT_FALSE(slot->Filled());
}

// The belly is drained in even shares; shares that floats cannot hold exactly must not leave a
// crumb of calories behind once the last item is paid for, or the belly reads as not empty with
// nothing in it (and the upgrades, which want an empty belly, stay shut).
TEST_F(ExchangeAreaTest, TheLastItemPaidLeavesTheBellyExactlyEmpty) {
    // Shares such as 100 / 3 or 0.7 / 7 have no exact float, so subtracting them one by one can
    // end slightly beside zero.
    const struct {
        int items;
        float calorie;
    } cases[] = {{3, 100.0f}, {7, 0.7f}, {6, 1.1f}, {9, 83.3f}};
    ExchangeAreaBehaviour* exchange = Place().exchange;
    ASSERT_NE(exchange, nullptr);
    int completed = 0;
    exchange->ExchangeCompleted.Add([&] { ++completed; });
    for (const auto& c : cases) {
        character.items.assign(static_cast<std::size_t>(c.items), Sushi);
        character.calorie = c.calorie;
        // One area serves all the rows and its completions add up, so each row waits for one more
        // than before.
        const int before = completed;
        MoveHead({-6, 0, 10});
        ASSERT_TRUE(world.StepUntil([&] { return completed == before + 1; }, 400)) << c.items << " items";
        EXPECT_TRUE(character.items.empty());
        // Compares exactly, without a tolerance, since even a tiny remainder would count as a
        // belly that is not empty.
        EXPECT_EQ(character.calorie, 0.0f) << c.items << " items of " << c.calorie << " calories";
        Leave();
    }
}

TEST_F(ExchangeAreaTest, LeavingAfterTwoOfFiveStopsThePayoutAndKeepsTheRestForTheNextVisit) {
    ExchangeAreaBehaviour* exchange = Place().exchange;
    character.items = {Sushi, Sushi, Cookie, Cupcake, Donut};
    character.calorie = 50;
    int completed = 0;
    exchange->ExchangeCompleted.Add([&] { ++completed; });
    MoveHead({-6, 0, 10});
    ASSERT_TRUE(world.StepUntil([&] { return payments.size() == 2; }, 200));
    // Leaving takes three frames of 0.01 s, less than the 0.13 s between coins, so no third coin
    // can slip in on the way out.
    Leave();
    EXPECT_EQ(character.items, (std::vector<int>{Cookie, Cupcake, Donut}));
    EXPECT_NEAR(character.calorie, 30.0f, 1e-4f);
    // Two seconds are far more than the three remaining coins would have needed, so a payout that
    // kept running would show.
    world.AdvanceScaled(2.0);
    EXPECT_EQ(payments.size(), 2u);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(exchange->GetComponentInChildren<TreadmillBehaviour>()->IsRunning());

    // The next visit pays the remaining three in (30 / 200 + 0.4) s after its first second.
    MoveHead({-6, 0, 10});
    // The interval is worked out anew from what is left: 0.55 s over three items is about 0.183 s
    // a coin, while the share stays 30 / 3 = 10.
    EXPECT_NEAR(exchange->DurationFactor(), (30.0f / 200.0f + 0.4f) / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(exchange->CalorieDecrementValue(), 10.0f);
    ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 300));
    ASSERT_EQ(payments.size(), 5u);
    // The remaining items keep their order, Cookie from 5 up, then Cupcake, then Donut from 7 up.
    EXPECT_GE(payments[2], 5);
    EXPECT_GE(payments[4], 7);
    EXPECT_TRUE(character.items.empty());
}

TEST_F(ExchangeAreaTest, AnEmptyBellyWalksThroughWithoutAnExchange) {
    ExchangeAreaBehaviour* exchange = Place().exchange;
    int completed = 0;
    exchange->ExchangeCompleted.Add([&] { ++completed; });
    MoveHead({-6, 0, 10});
    EXPECT_TRUE(exchange->PlayerEntered);
    EXPECT_EQ(character.calls, std::vector<std::string>{"HideGuidingArrow"});
    world.AdvanceScaled(2.0);
    Leave();
    EXPECT_FALSE(exchange->PlayerEntered);
    EXPECT_FALSE(exchange->IsExchangerStarted());
    EXPECT_FALSE(exchange->GetComponentInChildren<TreadmillBehaviour>()->IsRunning());
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(payments.empty());
    // Leaving adds no call either: without an exchange there is no exit notice, animation change
    // or lock check.
    EXPECT_EQ(character.calls, std::vector<std::string>{"HideGuidingArrow"});
}

TEST_F(ExchangeAreaTest, CoinsIssuedWhileEverySlotIsBusyAreStillPaidAndFlownFromTheStartPoint) {
    ExchangeAreaBehaviour* exchange = Place(1).exchange;
    ASSERT_EQ(exchange->MoneySlots().size(), 1u);
    // 0.225 s between coins against a flight of at least 0.8 s: the one slot is busy for the next three.
    character.items = {Cookie, Cookie, Cookie, Cookie};
    character.calorie = 100;
    int completed = 0;
    exchange->ExchangeCompleted.Add([&] { ++completed; });
    int mostUnslotted = 0;
    // Samples the count at each payment and keeps the highest, because coins without a slot land
    // again and the count returns to zero.
    CollectableCoinBehaviour::OnMoneyEarned.Add(
        [&] { mostUnslotted = std::max(mostUnslotted, exchange->UnslottedCoinsInFlight()); });
    MoveHead({-6, 0, 10});
    ASSERT_TRUE(world.StepUntil([&] { return completed == 1; }, 400));
    ASSERT_EQ(payments.size(), 4u);
    for (int paid : payments)
        EXPECT_EQ(paid, 5);
    EXPECT_EQ(PlayerData::CurrencyAmount(), 20);
    EXPECT_GE(mostUnslotted, 1);
    // The coins in flight without a slot start from the coin start point like the others.
    std::vector<CollectableCoinBehaviour*> flying;
    OrvObjectPoolManager::GetSpawned(CoinTemplate(), flying, false);
    // Coins are issued at 1.0, 1.225, 1.45 and 1.675 s and completion comes at 1.9 s, so at least
    // the last three are still within their shortest flight.
    ASSERT_FALSE(flying.empty());
    for (CollectableCoinBehaviour* coin : flying) {
        // The start point is at x = -6 and y = 1. The sideways spread is at most 0.15, and the
        // lift of one unit puts the lowest position at y = 2.
        EXPECT_NEAR(coin->GetTransform()->Position().x, -6.0f, 0.16f);
        EXPECT_GE(coin->GetTransform()->Position().y, 2.0f - 1e-4f);
    }
    world.AdvanceScaled(1.5);
    EXPECT_EQ(exchange->UnslottedCoinsInFlight(), 0);
    EXPECT_EQ(OrvObjectPoolManager::CountSpawned(CoinTemplate()), 0);
    EXPECT_FALSE(exchange->MoneySlots()[0]->Filled());
}

TEST_F(ExchangeAreaTest, PaymentLabelReadsThePaidAmountGrowsThenFadesAndHides) {
    ExchangeAreaBehaviour* exchange = Place().exchange;
    engine::TextLabel* label = exchange->PointTextField();
    ASSERT_NE(label, nullptr);
    engine::GameObject* labelObject = label->GetGameObject();
    EXPECT_FALSE(labelObject->ActiveSelf());
    EXPECT_NEAR(labelObject->GetTransform()->Position().y, 2.5f, 1e-5f);
    // Remembered before the payment, to check that the label returns to its own size afterwards.
    const glm::vec3 scale = labelObject->GetTransform()->LocalScale();

    character.items = {Pancake};
    character.calorie = 10;
    MoveHead({-6, 0, 10});
    ASSERT_TRUE(world.StepUntil([&] { return payments.size() == 1; }, 200));
    ASSERT_EQ(payments[0], 8);
    EXPECT_EQ(label->text, "+8$");
    EXPECT_TRUE(labelObject->ActiveSelf());
    world.AdvanceScaled(0.5);
    // Half a second after the payment the label has grown to a scale of 2, and the fade begins
    // only then.
    EXPECT_NEAR(labelObject->GetTransform()->LocalScale().x, 2.0f, 1e-4f);
    world.AdvanceScaled(0.25);
    // A quarter of a second into the fade the label is about half transparent; the wide bounds
    // leave room for frame timing.
    EXPECT_GT(label->color.a, 0.2f);
    EXPECT_LT(label->color.a, 0.8f);
    world.AdvanceScaled(0.3);
    EXPECT_FALSE(labelObject->ActiveSelf());
    // Scale and colour are put back when the label hides, so the next payment does not start
    // enlarged or faded.
    EXPECT_EQ(labelObject->GetTransform()->LocalScale(), scale);
    EXPECT_EQ(label->color, engine::Color::Green());
}

TEST_F(ExchangeAreaTest, TreadmillScrollsItsOwnMaterialEndlesslyAndStopsWhereItIs) {
    ExchangeAreaBehaviour* exchange = Place().exchange;
    auto* treadmill = exchange->GetComponentInChildren<TreadmillBehaviour>();
    auto* renderer = treadmill->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(treadmill->BeltMaterial(), nullptr);
    EXPECT_EQ(renderer->SharedMaterial().get(), treadmill->BeltMaterial());
    // Another exchange area's belt does not share it.
    auto* other = engine::Resources::Load(AreaPrefabs::ExchangeAreaPath)->Instantiate();
    // With a shared material, starting or stopping one belt would scroll or halt the texture of
    // the other.
    EXPECT_NE(other->GetComponentInChildren<TreadmillBehaviour>()->BeltMaterial(), treadmill->BeltMaterial());

    treadmill->ToggleTradeMill(true);
    world.AdvanceScaled(2.5);
    const float y = treadmill->BeltMaterial()->MainTextureOffset().y;
    // The offset grows by one unit a second and is not wrapped at 1, so 2.5 s give about 2.5.
    EXPECT_NEAR(y, 2.5f, 0.05f);
    treadmill->ToggleTradeMill(false);
    world.AdvanceScaled(1.0);
    // Stopping keeps the offset reached instead of resetting it, so the belt does not jump.
    EXPECT_FLOAT_EQ(treadmill->BeltMaterial()->MainTextureOffset().y, y);
    EXPECT_FALSE(treadmill->IsRunning());
}

}  // namespace
