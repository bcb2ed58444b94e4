/*
 * Exercises the process-wide connection state by faking what the platform reports and moving a
 * test world's clock. Changes enter in two ways: tests either call the static setters directly, or
 * call Initialize and let the polling coroutine pick up the override. The fixture listens to both
 * static events and writes them into one list of strings, so most tests check the order of events
 * as well as the final flag. All this state is static, so the fixture resets it around each test
 * and the resets must come before the listeners are added.
 */
#include "runtime/connectivity/InternetConnectionController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ClassState.h"
#include "engine/net/Reachability.h"
#include "engine/testing/TestWorld.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

using engine::NetworkReachability;
using engine::Reachability;
using TavloCoroutine::CoroutineController;
using TavloUtils::InternetConnectionController;

constexpr auto None = NetworkReachability::NotReachable;
constexpr auto Carrier = NetworkReachability::ReachableViaCarrierDataNetwork;
constexpr auto Lan = NetworkReachability::ReachableViaLocalAreaNetwork;

class InternetConnectionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override comes first so that nothing later in the test depends on the real network
        // of the machine running it.
        Reachability::SetOverride(None);
        CoroutineController::Reset();
        InternetConnectionController::Reset();
        // Listeners go on after the resets. Tests that expect a subscriber count of 1 rely on this
        // being the sole lasting listener.
        InternetConnectionController::StatusChanged.Add(
            [this](bool has) { events.push_back(std::string("status(") + (has ? "true" : "false") + ")"); });
        // The argument is the connection flag from before the change: going from None to Lan logs
        // source(false), and going from Lan to None logs source(true).
        InternetConnectionController::ConnectionSourceChanged.Add(
            [this](bool had) { events.push_back(std::string("source(") + (had ? "true" : "false") + ")"); });
    }
    void TearDown() override {
        // The listeners capture the fixture while the events are static, so they have to be
        // dropped here, before the fixture is destroyed.
        InternetConnectionController::Reset();
        CoroutineController::Reset();
        Reachability::ClearOverride();
    }

    // Initialises, then runs the frame in which the polling routine reads the platform first.
    void StartWatching() {
        InternetConnectionController::Initialize();
        // A tracked routine is not stepped inside the call that starts it. This frame makes the
        // first read happen, so later waits count from a known poll.
        world.Step();
    }

    engine::testing::TestWorld world;
    // Both events share one list, so comparing it checks their relative order too.
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(InternetConnectionControllerTest, StartsDisconnectedAndSilentWithoutNetwork) {
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    EXPECT_EQ(InternetConnectionController::InternetReachability(), None);
    StartWatching();
    // Three seconds cover several polls. Each reads the kind already stored, so no event is
    // raised.
    world.AdvanceRealtime(3);
    EXPECT_TRUE(InternetConnectionController::IsInitialized());
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    EXPECT_EQ(events, Events{});
}

TEST_F(InternetConnectionControllerTest, NetworkPresentAtStartIsReportedInsideInitialize) {
    Reachability::SetOverride(Lan);
    // No frame is stepped after this call, so the expected events can only come from a read made
    // by Initialize itself.
    InternetConnectionController::Initialize();
    EXPECT_TRUE(InternetConnectionController::HasConnection());
    EXPECT_EQ(events, (Events{"source(false)", "status(true)"}));
}

TEST_F(InternetConnectionControllerTest, ReachabilityChangesRaiseEventsInOrder) {
    struct Case {
        NetworkReachability from, to;
        Events expected;
        bool connected;
    };
    // A changed kind raises the source event; the status event follows only if the flag flips too.
    // Carrier to Lan therefore gives one event, Lan to None gives two, and Lan to Lan gives none.
    const std::vector<Case> cases = {
        {None, Lan, {"source(false)", "status(true)"}, true},
        {None, Carrier, {"source(false)", "status(true)"}, true},
        {Carrier, Lan, {"source(true)"}, true},
        {Lan, Carrier, {"source(true)"}, true},
        {Lan, None, {"source(true)", "status(false)"}, false},
        {Lan, Lan, {}, true},
    };
    for (const auto& c : cases) {
        InternetConnectionController::SetInternetReachability(c.from);
        // State carries over from the previous row, so moving to the starting kind may raise
        // events of its own. They are discarded here to leave just those of the tested transition.
        events.clear();
        InternetConnectionController::SetInternetReachability(c.to);
        EXPECT_EQ(events, c.expected)
            << engine::NetworkReachabilityName(c.from) << " -> " << engine::NetworkReachabilityName(c.to);
        EXPECT_EQ(InternetConnectionController::HasConnection(), c.connected);
        EXPECT_EQ(InternetConnectionController::InternetReachability(), c.to);
    }
}

TEST_F(InternetConnectionControllerTest, ConnectionSourceChangedSeesTheFlagBeforeTheChange) {
    // Starts as true so that the check fails if the listener is not called at all, as well as if
    // it sees the new flag.
    bool flagDuringSourceEvent = true;
    InternetConnectionController::ConnectionSourceChanged.Add(
        [&](bool) { flagDuringSourceEvent = InternetConnectionController::HasConnection(); });
    InternetConnectionController::SetInternetReachability(Lan);
    EXPECT_FALSE(flagDuringSourceEvent);
}

TEST_F(InternetConnectionControllerTest, SettingTheFlagRaisesOnlyOnChange) {
    InternetConnectionController::SetHasConnection(false);
    EXPECT_EQ(events, Events{});
    InternetConnectionController::SetHasConnection(true);
    // Repeats the current value, so three calls after the first check give two events.
    InternetConnectionController::SetHasConnection(true);
    InternetConnectionController::SetHasConnection(false);
    EXPECT_EQ(events, (Events{"status(true)", "status(false)"}));
    // The flag alone does not touch the stored kind.
    EXPECT_EQ(InternetConnectionController::InternetReachability(), None);
}

TEST_F(InternetConnectionControllerTest, PollingFollowsThePlatformWithinASecond) {
    StartWatching();
    Reachability::SetOverride(Lan);
    // The first read was in StartWatching and the next is due about a second later: 0.9 s is too
    // early, and 1.1 s in total is past it.
    world.AdvanceRealtime(0.9);
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    world.AdvanceRealtime(0.2);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
    EXPECT_EQ(events, (Events{"source(false)", "status(true)"}));

    Reachability::SetOverride(Carrier);
    // Each 1.05 s step is just longer than the polling interval, so one poll sees Carrier and the
    // next sees None. Carrier adds source(true); None adds source(true) and status(false).
    world.AdvanceRealtime(1.05);
    Reachability::SetOverride(None);
    world.AdvanceRealtime(1.05);
    EXPECT_EQ(events,
              (Events{"source(false)", "status(true)", "source(true)", "source(true)", "status(false)"}));
}

TEST_F(InternetConnectionControllerTest, PollingCountsRealTimeNotGameTime) {
    StartWatching();
    // Scaled time now stands still. A poll waiting on game time would not come round again and the
    // flag would stay false.
    world.GetWorld().GetClock().timeScale = 0;
    Reachability::SetOverride(Lan);
    world.AdvanceRealtime(1.1);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
}

TEST_F(InternetConnectionControllerTest, InitializeRunsOnceAsOneTrackedRoutine) {
    InternetConnectionController::Initialize();
    InternetConnectionController::Initialize();
    // Must be an ASSERT, because the next line dereferences begin(), which is invalid on an empty
    // map.
    ASSERT_EQ(CoroutineController::Coroutines().size(), 1u);
    const std::string key = CoroutineController::Coroutines().begin()->first;
    EXPECT_NE(key.find("PollInternetReachability"), std::string::npos) << key;
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(key));
}

TEST_F(InternetConnectionControllerTest, WatcherSurvivesSceneLoads) {
    StartWatching();
    world.GetWorld().LoadScene("Next");
    // Changed only after the load, so just a poll made in the new scene can notice it.
    Reachability::SetOverride(Carrier);
    world.AdvanceRealtime(1.1);
    EXPECT_TRUE(InternetConnectionController::HasConnection());
}

TEST_F(InternetConnectionControllerTest, ActionRunsAtOnceWhenConnected) {
    InternetConnectionController::SetInternetReachability(Lan);
    int runs = 0;
    // The flag is already set, so the action runs inside this call and no waiting listener is left
    // on StatusChanged.
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(InternetConnectionController::StatusChanged.SubscriberCount(), 1u);  // only the fixture's
}

TEST_F(InternetConnectionControllerTest, WaitingActionsRunInOrderAtTheFirstPollWithNetworkAndOnlyOnce) {
    StartWatching();
    std::vector<int> order;
    InternetConnectionController::DoAfterConnectionAvailable([&] { order.push_back(1); });
    InternetConnectionController::DoAfterConnectionAvailable([&] { order.push_back(2); });
    world.AdvanceRealtime(2.5);
    EXPECT_EQ(order, std::vector<int>{});

    Reachability::SetOverride(Lan);
    world.AdvanceRealtime(1.05);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(InternetConnectionController::StatusChanged.SubscriberCount(), 1u);

    // Losing and regaining the network raises status(true) a second time. Actions that were still
    // waiting would make the list 1, 2, 1, 2.
    Reachability::SetOverride(None);
    world.AdvanceRealtime(1.05);
    Reachability::SetOverride(Lan);
    world.AdvanceRealtime(1.05);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(InternetConnectionControllerTest, WaitingActionIgnoresLossAndRunsOnceEvenIfTheFlagFlapsInside) {
    int runs = 0;
    InternetConnectionController::DoAfterConnectionAvailable([&] {
        ++runs;
        // The action itself drops and restores the connection.
        InternetConnectionController::SetHasConnection(false);
        // Raises status(true) while the action is still running. The waiter has to be disarmed
        // before it calls the action, or this line would run it again.
        InternetConnectionController::SetHasConnection(true);
    });
    // Raised by hand because the flag is already false, so SetHasConnection(false) would raise
    // nothing and the waiter would not hear of a loss.
    InternetConnectionController::StatusChanged.Raise(false);
    EXPECT_EQ(runs, 0);
    InternetConnectionController::SetHasConnection(true);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(InternetConnectionController::StatusChanged.SubscriberCount(), 1u);
}

TEST_F(InternetConnectionControllerTest, ResetStopsPollingAndForgetsState) {
    Reachability::SetOverride(Lan);
    StartWatching();
    InternetConnectionController::Reset();
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    EXPECT_FALSE(InternetConnectionController::IsInitialized());
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
    // The override still says Lan, so a routine that outlived the reset would turn the flag back
    // on within this time.
    world.AdvanceRealtime(1.5);
    EXPECT_FALSE(InternetConnectionController::HasConnection());

    // Also when the scheduler has already forgotten the routine's key.
    StartWatching();
    // Clearing the coroutine keys first means the next Reset finds no tracked key for its routine,
    // yet polling must still end.
    CoroutineController::Reset();
    InternetConnectionController::Reset();
    world.AdvanceRealtime(1.5);
    EXPECT_FALSE(InternetConnectionController::HasConnection());
}

TEST_F(InternetConnectionControllerTest, TheProcessWideResetForgetsTheWatcherToo) {
    Reachability::SetOverride(Lan);
    StartWatching();
    // Makes sure there is a connected state to forget; otherwise the checks below could pass
    // without the reset doing anything.
    ASSERT_TRUE(InternetConnectionController::HasConnection());
    engine::ClassState::ResetAll();
    EXPECT_FALSE(InternetConnectionController::IsInitialized());
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    EXPECT_EQ(InternetConnectionController::StatusChanged.SubscriberCount(), 0u);
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
}

}  // namespace
