/*
 * Follows a single coin from issue to landing, without an exchange area around it. InitCoin
 * readies the coin; MoveInitial then credits the amount, raises the class-wide OnMoneyEarned, and
 * starts a flight that ends in the coin's own OnCollected and an optional landing callback. The
 * tests fix that order, the seeded draws behind the flight, the balance limit, and what is left of
 * a flight once the coin is disposed and reused from the pool. Balance and event are shared by the
 * coins, so the fixture resets both around each test.
 */
#include "game/economy/CollectableCoinBehaviour.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/PlayerData.h"
#include "runtime/pool/OrvObjectPoolManager.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace {

using Game::Scripts::Economy::CollectableCoinBehaviour;
using Game::Scripts::Models::PlayerData;
using Plugins::OrvObjectPool::OrvObjectPoolManager;
using Plugins::OrvStats::PlayerStats;

// Records what touches its object.
struct TouchLog : engine::Component {
    // Holds one name per trigger entry, so a single "Coin" means a single contact.
    std::vector<std::string> touched;
    void OnTriggerEnter(engine::Collider& other) override {
        touched.push_back(other.GetGameObject()->Name());
    }
};

class CollectableCoinTest : public game_testing::StatStoreFixture {
protected:
    void SetUp() override {
        StatStoreFixture::SetUp();
        PlayerData::ResetStats();
        PlayerStats::Initialize(PlayerData::Stats());
        // The event belongs to the class and outlives a test, while the listeners added here refer
        // to local variables of their test. It is therefore emptied before and after each one.
        CollectableCoinBehaviour::OnMoneyEarned.Clear();
        engine::Random::InitState(7);
    }
    void TearDown() override {
        CollectableCoinBehaviour::OnMoneyEarned.Clear();
        StatStoreFixture::TearDown();
    }

    // The coin is only placed and given its amount; nothing is paid until the test calls InitCoin
    // and then MoveInitial.
    CollectableCoinBehaviour* MakeCoin(glm::vec3 position, int amount) {
        auto* go = world.Create("Coin");
        go->GetTransform()->SetLocalScale(glm::vec3(0.4f));
        go->GetTransform()->SetPosition(position);
        auto* coin = go->AddComponent<CollectableCoinBehaviour>();
        coin->Amount = amount;
        return coin;
    }
};

TEST_F(CollectableCoinTest, IssuedCoinCreditsAtOnceThenFliesUpAndReportsItsArrival) {
    PlayerData::SetCurrencyAmount(10);
    const glm::vec3 slot{2.0f, 0.5f, -1.0f};
    CollectableCoinBehaviour* coin = MakeCoin(slot, 7);
    int earned = 0, collected = 0;
    int balanceWhenEarned = -1;
    bool flyingWhenEarned = true;
    // Listens from inside the event, because the order of credit, event and flight can no longer
    // be seen once MoveInitial returns.
    CollectableCoinBehaviour::OnMoneyEarned.Add([&] {
        ++earned;
        balanceWhenEarned = PlayerData::CurrencyAmount();
        flyingWhenEarned = coin->IsFlying();
    });
    coin->OnCollected.Add([&] { ++collected; });

    coin->InitCoin();
    coin->MoveInitial();
    EXPECT_EQ(PlayerData::CurrencyAmount(), 17);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(balanceWhenEarned, 17);  // credited before the event
    EXPECT_FALSE(flyingWhenEarned);    // the event comes before the flight
    EXPECT_TRUE(coin->IsFlying());

    // Lifted off the slot by one unit with a small sideways spread.
    const glm::vec3 start = coin->GetTransform()->Position();
    EXPECT_FLOAT_EQ(start.y, slot.y + 1.0f);
    EXPECT_LE(std::abs(start.x - slot.x), 0.15f + 1e-5f);
    EXPECT_LE(std::abs(start.z - slot.z), 0.3f + 1e-5f);

    world.AdvanceScaled(0.75);
    EXPECT_EQ(collected, 0);
    const float y = coin->GetTransform()->Position().y;
    EXPECT_GT(y, start.y);
    // Ease-in: after at least 0.75 / 1.2 of the flight it has covered less than that share.
    EXPECT_LT(y - start.y, 2.0f * 0.75f);

    // The clock has already advanced 0.75 s since the issue, so that much is taken off to get the
    // starting time.
    const double issued = engine::Time::TimeSinceStart() - 0.75;
    EXPECT_TRUE(world.StepUntil([&] { return collected > 0; }, 40));
    const double flight = engine::Time::TimeSinceStart() - issued;
    EXPECT_GE(flight, 0.8 - 1e-6);
    // The flight lasts between 0.8 and 1.2 s, and the arrival shows only at a frame's end, so one
    // frame is allowed on top.
    EXPECT_LE(flight, 1.2 + world.FrameSeconds());
    EXPECT_EQ(collected, 1);
    // Arrival reports to OnCollected but does not raise the earning event a second time.
    EXPECT_EQ(earned, 1);
    // The coin ends at 0.5 + 3.0 = 3.5, two units above its lifted start at 1.5, and keeps the
    // sideways offset it was given.
    EXPECT_NEAR(coin->GetTransform()->Position().y, slot.y + 3.0f, 1e-4f);
    EXPECT_NEAR(coin->GetTransform()->Position().x, start.x, 1e-5f);
    world.Step(30);
    EXPECT_EQ(collected, 1);
}

TEST_F(CollectableCoinTest, TheSidewaysSpreadThenTheDepthSpreadThenTheFlightTimeAreDrawnInThatOrder) {
    // The same seed must give the same flight on every compiler: the draws follow the axes' order.
    engine::Random::InitState(1234);
    // Takes the same three draws the coin will take, then restores the seed so that the coin
    // repeats them. Each draw has its own statement because C++ does not fix the order in which
    // function arguments are evaluated.
    const float x = engine::Random::Range(-0.15f, 0.15f);
    const float z = engine::Random::Range(-0.3f, 0.3f);
    const float duration = engine::Random::Range(0.8f, 1.2f);
    engine::Random::InitState(1234);
    world.SetFrameSeconds(0.01);

    const glm::vec3 slot{2.0f, 0.5f, -1.0f};
    CollectableCoinBehaviour* coin = MakeCoin(slot, 1);
    int collected = 0;
    coin->OnCollected.Add([&] { ++collected; });
    coin->InitCoin();
    const double issued = engine::Time::TimeSinceStart();
    coin->MoveInitial();
    const glm::vec3 start = coin->GetTransform()->Position();
    // Exact equality also shows that nothing between the reseeding and MoveInitial uses the
    // generator; one extra draw would shift both offsets and the flight time.
    EXPECT_EQ(start.x, slot.x + x);
    EXPECT_EQ(start.z, slot.z + z);
    ASSERT_TRUE(world.StepUntil([&] { return collected > 0; }, 200));
    EXPECT_NEAR(engine::Time::TimeSinceStart() - issued, duration, world.FrameSeconds() + 1e-6);
}

TEST_F(CollectableCoinTest, EveryCoinRaisesTheClassEventOnceAndTheBalanceNeverOverflows) {
    // The first coin of 5 would pass the limit by 2, so the balance stops at INT_MAX. The next two
    // coins cannot raise it, yet each still raises its event.
    PlayerData::SetCurrencyAmount(INT_MAX - 3);
    int earned = 0;
    CollectableCoinBehaviour::OnMoneyEarned.Add([&] { ++earned; });
    for (int i = 0; i < 3; ++i) {
        CollectableCoinBehaviour* coin = MakeCoin({0, 0, 0}, 5);
        coin->InitCoin();
        coin->MoveInitial();
    }
    EXPECT_EQ(earned, 3);
    EXPECT_EQ(PlayerData::CurrencyAmount(), INT_MAX);
    EXPECT_TRUE(PlayerData::Stats().At("CurrencyAmount").IsDirty());
}

TEST_F(CollectableCoinTest, TouchingAFlyingCoinChangesNothing) {
    CollectableCoinBehaviour* coin = MakeCoin({0, 0, 0}, 4);
    auto* sensor = coin->GetGameObject()->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(0.5f);
    sensor->SetIsTrigger(true);
    coin->InitCoin();
    coin->MoveInitial();
    ASSERT_EQ(PlayerData::CurrencyAmount(), 4);
    // The listeners join after the issue, so both counters start from zero and show only what the
    // touch causes.
    int earned = 0, collected = 0;
    CollectableCoinBehaviour::OnMoneyEarned.Add([&] { ++earned; });
    coin->OnCollected.Add([&] { ++collected; });

    // A kinematic head sweeps through the coin's path.
    auto* head = world.Create("Head");
    head->GetTransform()->SetPosition({-2.0f, 1.2f, 0.0f});
    head->AddComponent<engine::SphereCollider>()->SetRadius(0.6f);
    head->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* log = head->AddComponent<TouchLog>();
    // Twelve moves of 0.4 carry the head from x = -2.0 to 2.8 in 0.24 s, well inside the shortest
    // flight of 0.8 s, so the coin is still in the air when the head has passed.
    for (int i = 0; i < 12; ++i) {
        head->GetTransform()->Translate({0.4f, 0.0f, 0.0f}, true);
        world.Step(1, 0.02);
    }
    // Shows that the head really met the coin; without this the unchanged counters would prove
    // nothing.
    EXPECT_EQ(log->touched, std::vector<std::string>{"Coin"});
    EXPECT_EQ(PlayerData::CurrencyAmount(), 4);
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(collected, 0);
    EXPECT_TRUE(coin->IsFlying());
    EXPECT_TRUE(world.StepUntil([&] { return collected == 1; }, 200));
}

TEST_F(CollectableCoinTest, PooledCoinStartsFreshOnReuseAndADisposedFlightStaysSilent) {
    engine::Prefab coinTemplate("Prefabs/TestCoin", [](engine::GameObject& root) {
        root.GetTransform()->SetLocalScale(glm::vec3(0.5f));
        root.AddComponent<CollectableCoinBehaviour>();
    });
    auto* coin = OrvObjectPoolManager::Spawn<CollectableCoinBehaviour>(&coinTemplate, glm::vec3(1, 0, 1));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->InitialScale(), glm::vec3(0.5f));
    int collected = 0;
    coin->OnCollected.Add([&] { ++collected; });
    coin->Amount = 3;
    coin->InitCoin();
    coin->MoveInitial();
    coin->GetTransform()->SetLocalScale(glm::vec3(0.1f));  // shrunk while in use

    // Handed back half-way through its flight (the level ended).
    world.AdvanceScaled(0.3);
    // At 0.3 s even the shortest flight is unfinished. Dispose comes before Recycle so that no
    // running flight can move the object after the pool has it back.
    coin->Dispose();
    EXPECT_FALSE(coin->IsFlying());
    OrvObjectPoolManager::Recycle(coin);

    auto* again = OrvObjectPoolManager::Spawn<CollectableCoinBehaviour>(&coinTemplate, glm::vec3(5, 0, 5));
    // The pool must return the same object, or the checks below would look at a coin with no
    // earlier flight.
    ASSERT_EQ(again, coin);
    again->GetTransform()->SetLocalScale(glm::vec3(0.2f));
    again->InitCoin();
    // InitCoin restores the template's scale of 0.5, whatever scale the last use or the test left
    // behind.
    EXPECT_EQ(again->GetTransform()->LocalScale(), glm::vec3(0.5f));
    // Two seconds exceed the longest flight of 1.2 s, so a leftover of the old one would have
    // moved the coin or reported by now.
    world.AdvanceScaled(2.0);
    EXPECT_EQ(collected, 0);  // the old flight never reports
    EXPECT_EQ(again->GetTransform()->Position(), glm::vec3(5, 0, 5));
    // The balance still holds the 3 from the first issue: the second use ran InitCoin without
    // MoveInitial, and InitCoin by itself pays nothing.
    EXPECT_EQ(PlayerData::CurrencyAmount(), 3);
}

TEST_F(CollectableCoinTest, TheLandingIsToldOnceAfterTheArrivalAndNeverAfterTheCoinIsHandedBack) {
    // Landed: the arrival's listeners hear first, then the landing, once; a second flight without
    // a landing set tells nobody. Handed back mid-flight: the landing is forgotten.
    CollectableCoinBehaviour* coin = MakeCoin({0, 0, 0}, 1);
    std::vector<std::string> heard;
    coin->OnCollected.Add([&] { heard.push_back("collected"); });
    // A landing serves one flight and is dropped once told, while OnCollected listeners stay for
    // later flights. Hence the second flight below adds "collected" but no "landed".
    coin->SetLanding([&] { heard.push_back("landed"); });
    coin->InitCoin();
    coin->MoveInitial();
    ASSERT_TRUE(world.StepUntil([&] { return !coin->IsFlying(); }, 200));
    EXPECT_EQ(heard, (std::vector<std::string>{"collected", "landed"}));
    coin->MoveInitial();
    ASSERT_TRUE(world.StepUntil([&] { return !coin->IsFlying(); }, 200));
    EXPECT_EQ(heard, (std::vector<std::string>{"collected", "landed", "collected"}));

    int landings = 0;
    coin->SetLanding([&] { ++landings; });
    coin->MoveInitial();
    world.AdvanceScaled(0.3);
    // Dispose drops the pending landing along with the flight, so the full flight that follows has
    // none to tell.
    coin->Dispose();
    coin->InitCoin();
    coin->MoveInitial();
    ASSERT_TRUE(world.StepUntil([&] { return !coin->IsFlying(); }, 200));
    EXPECT_EQ(landings, 0);
}

}  // namespace
