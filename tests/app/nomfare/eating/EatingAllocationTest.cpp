// What the game allocates while the bot eats: the shipped game, headless in simulated time with the
// autoplay bot on a fixed seed, plays its first level; the counting allocator counts what the main
// thread allocates in each frame. The first belly (from the level's start until the bot has been
// paid for it and walks off the exchange) warms the pools up: the eat particles, the coins, the
// tween records and the trigger pairs reach the number the level needs. The second belly is the
// one measured: items swallowed (each scaled down and moved into the mouth, its body shrinking
// with it), the belly filling and pulsing, the coins paid out and flying, the counter and the
// progress bar following. As in the steady-frame test, a frame in which something unrelated and new
// happens (a screen or popup opens, the crossfade runs, the game-management client has a request
// out) is not counted.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/nomfare/GameApp.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/AllocationCounter.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/economy/CollectableCoinBehaviour.h"
#include "game/loop/InGameController.h"
#include "game/stats/PlayerStats.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "tests/app/FreshGameData.h"
#include "tests/app/UnrelatedWork.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Economy::CollectableCoinBehaviour;
using Protokit::Game::Scripts::Controllers::PlayerController;

// Allocations per item swallowed in the measured belly: 6 or 7 items and as many coins make about
// 22, none of them made by the eating path's own code. Where they come from, counted from their
// call stacks:
//     7  the game-management client's periodic session report, which falls into this belly: the
//        stored queue's text read back, the tracked send routine's handle and name, the send's key
//        and callback, and the send routine's frame, made for the first report of the run;
//     8  the walk onto the exchange and off it: the player's subscription to the exchange's
//        completion, made and dropped on every visit (each a copy of the event's handler list),
//        its handler, the running animation's name;
//     3  the physics: buffers growing to a new size (the trigger pairs' table, an object's pair
//        list);
//     4  the stored stats saved, the progress step of the level started, a tween's completion
//        handler, the autoplay bot itself.
// The swallow itself (its tweens, sequences and callbacks, the body shrinking with the item and its
// colliders switched off, the trigger pairs and their handles on the receivers, the pooled eat
// particle and coins handed out and back, the log lines, the coins' landings, the mouth, the IK
// fades, the counter and its catch-up a second of real time later, the progress bar) allocates
// nothing.
constexpr double kAllowedPerItem = 5;
// Where scene objects come from the heap rather than the object pool (under AddressSanitizer), the
// life tokens that trigger delivery's handles make on the receivers' components are allocations
// too: about 25 in a belly.
constexpr double kUnpooledTokensPerItem = 5;
// Frames whose allocations are shown in full when the test fails.
constexpr int kReportedFrames = 3;

class EatingAllocationTest : public apptest::FreshGameData<> {
protected:
};

TEST_F(EatingAllocationTest, SwallowingAFullBellyAndCashingItInAllocatesOnlyTheNamedAllowance) {
    nomfare::GameOptions options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 7;
    options.dataDir = data.Path().string();
    options.frames = 200000;  // a guard only: the run ends once the second belly has been paid for

    std::optional<engine::testing::AllocationScope> frameScope;
    bool eventful = false;    // something new and unrelated happened in the current frame
    bool busyBefore = false;  // a fade ran or a request was out at the end of the frame before
    bool watching = false;
    engine::EventToken startedToken{}, panelToken{}, popupToken{}, coinToken{};
    engine::Ref<TavloNavigation::PanelManager> panels;
    engine::Ref<TavloNavigation::PopupManager> popups;
    engine::Ref<PlayerController> player;
    int exits = 0;        // walks off the exchange: 1 once the first belly is paid for, 2 after the second
    int exitsBefore = 0;  // as the current frame began
    int eatenNow = 0, coinsNow = 0, fullNow = 0;
    long long eaten = 0, coins = 0, fulls = 0, counted = 0, skipped = 0;
    std::uint64_t allocations = 0;
    std::string report;
    int reported = 0;

    options.onFrame = [&](engine::World& world, long long frame) {
        const std::uint64_t count = frameScope ? frameScope->Count() : 0;
        const bool busy = apptest::UnrelatedWorkRuns(world);
        eventful = eventful || busy || busyBefore;
        busyBefore = busy;
        if (frameScope && exitsBefore == 1) {
            eaten += eatenNow;
            coins += coinsNow;
            fulls += fullNow;
            if (eventful) {
                ++skipped;
            } else {
                ++counted;
                allocations += count;
                if (count > 0 && reported < kReportedFrames) {
                    ++reported;
                    report += "frame " + std::to_string(frame) + " made " + std::to_string(count) +
                              " allocation(s):\n" + frameScope->Stacks();
                }
            }
        }
        frameScope.reset();
        eatenNow = coinsNow = fullNow = 0;
        if (!watching) {
            // The run's start drops every class-level handler, so these go in on its first frame.
            watching = true;
            startedToken = InGameController::GameStarted.Add([&] { eventful = true; });
            coinToken = CollectableCoinBehaviour::OnMoneyEarned.Add([&] { ++coinsNow; });
            panels = world.FindObjectOfType<TavloNavigation::PanelManager>();
            popups = world.FindObjectOfType<TavloNavigation::PopupManager>();
            if (auto* manager = panels.Get())
                panelToken = manager->ActiveViewChanged.Add([&](const std::string&) { eventful = true; });
            if (auto* manager = popups.Get())
                popupToken = manager->Opened.Add([&](const std::string&) { eventful = true; });
        }
        if (!player && InGameController::Instance() && InGameController::Instance()->CurrentLevel.Get()) {
            player = Game::Scripts::Character::CharacterSeams::Of(world).LevelPlayer();
            if (PlayerController* p = player.Get()) {
                p->ItemEaten.Add([&](auto*) { ++eatenNow; });
                p->CapacityFull.Add([&] { ++fullNow; });
                p->ExitExchangeArea.Add([&] { ++exits; });
            }
        }
        eventful = false;
        exitsBefore = exits;
        if (exits >= 2)
            world.RequestQuit();
        frameScope.emplace(true);
    };
    nomfare::GameSummary summary;
    const int status = nomfare::RunGame(options, &summary);
    frameScope.reset();
    InGameController::GameStarted.Remove(startedToken);
    CollectableCoinBehaviour::OnMoneyEarned.Remove(coinToken);

    ASSERT_EQ(status, 0);
    ASSERT_EQ(exits, 2) << "the bot was paid for two bellies";
    // The measured belly is a real one: several items, a full belly, a payout, mostly counted.
    EXPECT_GE(eaten, 5);
    EXPECT_GE(fulls, 1);
    EXPECT_GE(coins, 5);
    EXPECT_GT(counted, 10 * skipped) << skipped << " frames had something unrelated and new";
    const double perItem = static_cast<double>(allocations) / static_cast<double>(eaten);
    std::printf("measured belly: %lld items, %lld coins, %llu allocations (%.1f per item) in %lld frames\n",
                eaten, coins, static_cast<unsigned long long>(allocations), perItem, counted);
    const double allowed = kAllowedPerItem + (engine::objectpool::Pooling() ? 0 : kUnpooledTokensPerItem);
    EXPECT_LE(perItem, allowed) << allocations << " allocations for " << eaten << " items\n" << report;
}

}  // namespace
