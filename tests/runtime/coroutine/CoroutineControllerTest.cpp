/*
 * Checks how coroutines are tracked by key, from the start call through frame-by-frame stepping to
 * their end, whether natural, stopped, failed or lost with the host object. The small routines at
 * the top count or record their steps, and the fixture collects the static started and finished
 * events, so a test can step the world and compare exact frame counts and orders. Later tests
 * cover the timed, conditional and fixed-step shortcuts built on the same tracking. Keys,
 * listeners and the debug flag are static, so every test begins and ends with a reset.
 */
#include "runtime/coroutine/CoroutineController.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"
#include "runtime/coroutine/CoroutineWorker.h"
#include "runtime/coroutine/EnumeratorExtensions.h"

namespace {

using engine::LogType;
using engine::Routine;
using TavloCoroutine::ActionExtensions;
using TavloCoroutine::CoroutineController;
using TavloCoroutine::CoroutineWorker;
using TavloCoroutine::EnumeratorExtensions;
using TavloCoroutine::TavCoroutinePtr;
using TavloLog::TavLog;

const std::string kAlreadyExists =
    "[CoroutineController] : Coroutine ALREADY exists! Key: %s\nHint: You can override it or if you want "
    "multiple "
    "instances then give this coroutine a key!";

// Works on a copy, since replace edits in place, and swaps the two characters of the marker for
// the key. The key "timer" gives a text containing "Key: timer" followed by the hint.
std::string AlreadyExists(const std::string& key) {
    std::string text = kAlreadyExists;
    return text.replace(text.find("%s"), 2, key);
}

// Counts its own steps; yields `frames` times before it ends.
Routine Counter(int* steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*steps;
        co_yield nullptr;
    }
    // The last resumption counts too: with frames = 2 the routine takes three steps, one per
    // frame, and ends in the third.
    ++*steps;
}

// A separate function, so that its generated key differs from Counter's. It has no closing
// increment, so it counts exactly `frames` steps.
Routine OtherCounter(int* steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*steps;
        co_yield nullptr;
    }
}

// Throws on its second resumption, so the counter stays at 1 and the failure comes from a routine
// that has already yielded once.
Routine Failing(int* steps) {
    ++*steps;
    co_yield nullptr;
    throw std::runtime_error("boom");
}

Routine WaitThenMark(float seconds, bool* done) {
    co_yield engine::WaitForSeconds{seconds};
    *done = true;
}

Routine Nested(std::vector<int>* order) {
    order->push_back(1);
    // The outer routine continues only when the yielded one has ended, which puts 4 after 3. The
    // vector is passed as a parameter because a coroutine copies its parameters into its own
    // frame, while captures would stay in the lambda object.
    co_yield [](std::vector<int>* o) -> Routine {
        o->push_back(2);
        co_yield nullptr;
        o->push_back(3);
    }(order);
    order->push_back(4);
}

// One finished event. `stopped` is false for a natural end and also for a routine that threw.
struct Finish {
    std::string key;
    bool stopped;
};

class CoroutineControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoroutineController::Reset();
        // Error messages are written only in debug mode, so without this the tests that count them
        // would find none.
        TavLog::IsDebugModeOn = true;
        CoroutineController::CoroutineStarted.Add([this](TavCoroutinePtr c) { started.push_back(c->Key()); });
        CoroutineController::CoroutineFinished.Add([this](TavCoroutinePtr c, bool stopped) {
            finished.push_back({c->Key(), stopped});
        });
    }
    void TearDown() override {
        // The flag is static and would otherwise stay on for tests outside this fixture.
        TavLog::IsDebugModeOn = false;
        CoroutineController::Reset();
    }

    std::size_t Errors(const std::string& text) { return world.Logs().Count(LogType::Error, text); }

    // Frames last 0.1 s, so Step(5) moves time by half a second. The frame counts and time margins
    // below depend on this.
    engine::testing::TestWorld world{0.1};
    std::vector<std::string> started;
    std::vector<Finish> finished;
};

TEST_F(CoroutineControllerTest, TrackedRoutineStartsNextFrameAndReportsItsNaturalEnd) {
    int steps = 0;
    std::vector<bool> callbacks;
    bool keyPresentWhenStarted = false;
    // Looks the key up from inside the event, which proves that the routine is registered before
    // its start is announced.
    CoroutineController::CoroutineStarted.Add([&](TavCoroutinePtr c) {
        keyPresentWhenStarted = CoroutineController::Coroutines().contains(c->Key());
    });

    auto handle = CoroutineController::StartCoroutine(Counter(&steps, 2), "count", false,
                                                      [&](bool stopped) { callbacks.push_back(stopped); });
    ASSERT_TRUE(handle);
    EXPECT_EQ(steps, 0);  // not stepped inside the start call
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("count"));
    EXPECT_TRUE(keyPresentWhenStarted);
    EXPECT_EQ(started, std::vector<std::string>{"count"});

    world.Step();
    EXPECT_EQ(steps, 1);
    world.Step();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(finished.empty());
    // Two yields were used up in the first two frames. This third resumption ends the routine, and
    // the key, the event and the callback are all settled within the same frame.
    world.Step();
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("count"));
    EXPECT_FALSE(CoroutineController::Coroutines().contains("count"));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].key, "count");
    EXPECT_FALSE(finished[0].stopped);
    EXPECT_EQ(callbacks, std::vector<bool>{false});
    EXPECT_FALSE(handle->Running());
}

// Keys come and go again and again, long and short, under their own names and each other's: every
// start is tracked under its key, every end releases exactly its key and is reported once, and a
// listener on the handle itself hears of the end after the key is released.
TEST_F(CoroutineControllerTest, KeysReleasedAndTakenAgainTrackEveryRoutineUnderItsOwnKey) {
    const std::vector<std::string> keys = {"a", "a key long enough to need room of its own", "b"};
    int steps = 0;
    std::vector<std::string> heardByHandle;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // The index doubles as the number of yields: "a" ends in the first frame, the long key
            // in the second, and "b" would last until the third if it were not stopped first.
            auto handle = CoroutineController::StartCoroutine(Counter(&steps, static_cast<int>(k)), keys[k]);
            ASSERT_TRUE(handle);
            handle->Finished.Add([&heardByHandle](TavCoroutinePtr c, bool) {
                // The handle's own event comes after the key is released, so a listener here could
                // start a new routine under the same key.
                EXPECT_FALSE(CoroutineController::Coroutines().contains(c->Key()));
                heardByHandle.push_back(c->Key());
            });
        }
        EXPECT_EQ(CoroutineController::Coroutines().size(), keys.size());
        for (const std::string& key : keys)
            EXPECT_TRUE(CoroutineController::IsCoroutineRunning(key)) << key;
        CoroutineController::StopCoroutine(keys[2]);  // the longest-running one, stopped
        world.Step(4);
        EXPECT_TRUE(CoroutineController::Coroutines().empty());
    }
    // Three rounds of three keys. Within a round the stopped "b" is reported first, at the stop
    // call, then "a", then the long key, so round r fills the entries from r * 3 on.
    ASSERT_EQ(finished.size(), 9u);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(finished[round * 3].key, "b");
        EXPECT_TRUE(finished[round * 3].stopped);
        EXPECT_EQ(finished[round * 3 + 1].key, "a");
        EXPECT_EQ(finished[round * 3 + 2].key, keys[1]);
        EXPECT_FALSE(finished[round * 3 + 2].stopped);
    }
    EXPECT_EQ(heardByHandle.size(), 9u);
    EXPECT_EQ(Errors("does NOT exist"), 0u);
}

TEST_F(CoroutineControllerTest, YieldedWaitsAndNestedRoutinesPassThroughUnchanged) {
    bool done = false;
    CoroutineController::StartCoroutine(WaitThenMark(1.0f, &done));
    // Half a second of a one-second wait. The further full second below is more than enough to
    // finish it.
    world.Step(5);
    EXPECT_FALSE(done);
    world.AdvanceScaled(1.0);
    EXPECT_TRUE(done);

    std::vector<int> order;
    CoroutineController::StartCoroutine(Nested(&order));
    world.Step(6);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
}

TEST_F(CoroutineControllerTest, SecondRoutineOfOneKindIsRefusedUnlessOverridden) {
    int first = 0, second = 0;
    std::vector<bool> firstCallbacks, secondCallbacks;
    // The routine is created only to derive a key and is not stepped, so the null counter is not
    // dereferenced.
    const std::string key = CoroutineController::GeneratedKey(Counter(nullptr, 0));

    CoroutineController::StartCoroutine(Counter(&first, 100), false,
                                        [&](bool s) { firstCallbacks.push_back(s); });
    world.Step(2);
    // Same function and no explicit key, so the generated key is already taken. The call returns
    // an empty handle and leaves the first routine running.
    EXPECT_FALSE(CoroutineController::StartCoroutine(Counter(&second, 100), false,
                                                     [&](bool s) { secondCallbacks.push_back(s); }));
    EXPECT_EQ(Errors(AlreadyExists(key)), 1u);
    world.Step(2);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(secondCallbacks.empty());  // a refused routine never calls back
    EXPECT_EQ(started.size(), 1u);

    ASSERT_TRUE(CoroutineController::StartCoroutine(Counter(&second, 100), true,
                                                    [&](bool s) { secondCallbacks.push_back(s); }));
    // The override message is below the logger's threshold.
    EXPECT_FALSE(world.Logs().Contains("OVERRIDEN"));
    // The override reports the old routine as stopped at once, before any frame runs; its own
    // callback arrives in the frames stepped below.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].stopped);
    // The first routine has had four frames by now, two before the refused start and two after it.
    const int firstAtOverride = first;
    world.Step(3);
    EXPECT_EQ(first, firstAtOverride);  // the stopped routine is not stepped again
    EXPECT_EQ(firstCallbacks, std::vector<bool>{true});
    EXPECT_EQ(second, 3);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(key));
    EXPECT_EQ(finished.size(), 1u);  // the stopped handle's later end raises nothing more
}

TEST_F(CoroutineControllerTest, StopReleasesTheKeyAtOnceAndCallsBackAtTheNextResumption) {
    int steps = 0;
    std::vector<bool> callbacks;
    CoroutineController::StartCoroutine(Counter(&steps, 100), "loop", false,
                                        [&](bool s) { callbacks.push_back(s); });
    world.Step(2);
    // Two notifications with different timing: the finished event is raised inside this call,
    // while the callback waits for the next frame. That frame delivers the callback without
    // running the body, so the count stays at 2.
    CoroutineController::StopCoroutine("loop");
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("loop"));
    EXPECT_FALSE(CoroutineController::Coroutines().contains("loop"));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].stopped);
    EXPECT_TRUE(callbacks.empty());
    world.Step();
    EXPECT_EQ(callbacks, std::vector<bool>{true});
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(CoroutineControllerTest, StoppingAnUntrackedKeyLogsThatItDoesNotExist) {
    int steps = 0;
    CoroutineController::StartCoroutine(Counter(&steps, 0), "short");
    // With no yields the routine ends in this one frame and gives up its key, so the stop below
    // meets a key that was once valid.
    world.Step();
    ASSERT_FALSE(CoroutineController::Coroutines().contains("short"));
    CoroutineController::StopCoroutine("short");
    EXPECT_EQ(Errors("[CoroutineController] : Coroutine does NOT exist! Key: short"), 1u);
    EXPECT_EQ(finished.size(), 1u);  // only the natural end
}

TEST_F(CoroutineControllerTest, StopAndQueryByRoutineUseTheGeneratedKey) {
    int a = 0, b = 0;
    // The key depends on the routine function and not on its arguments, which is why two Counters
    // collide by default and different functions do not.
    EXPECT_EQ(CoroutineController::GeneratedKey(Counter(&a, 1)),
              CoroutineController::GeneratedKey(Counter(&b, 5)));
    EXPECT_NE(CoroutineController::GeneratedKey(Counter(&a, 1)),
              CoroutineController::GeneratedKey(OtherCounter(&a, 1)));
    EXPECT_EQ(CoroutineController::GeneratedKey(Routine()), "");

    CoroutineController::StartCoroutine(Counter(&a, 100));
    CoroutineController::StartCoroutine(OtherCounter(&b, 100));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(Counter(nullptr, 0)));
    // Stops the running Counter through a fresh one that merely supplies the key. The routine
    // passed in is not the one that was started.
    CoroutineController::StopCoroutine(Counter(nullptr, 0));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(Counter(nullptr, 0)));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(OtherCounter(nullptr, 0)));

    // No routine: nothing happens, not even the "does NOT exist" error.
    CoroutineController::StopCoroutine(Routine());
    EXPECT_EQ(Errors("does NOT exist"), 0u);
}

TEST_F(CoroutineControllerTest, FailingRoutineEndsAndReleasesItsKey) {
    int steps = 0;
    std::vector<bool> callbacks;
    CoroutineController::StartCoroutine(Failing(&steps), "fails", false,
                                        [&](bool s) { callbacks.push_back(s); });
    // The first frame counts, the second throws, and the third shows that nothing more happens.
    // The callback gets false, since a failure is not a stop.
    world.Step(3);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(CoroutineController::Coroutines().contains("fails"));
    EXPECT_EQ(callbacks, std::vector<bool>{false});
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].stopped);
    EXPECT_TRUE(world.Logs().Contains(LogType::Exception, "boom"));
}

TEST_F(CoroutineControllerTest, HandleStoppedDirectlyDoesNotStayTracked) {
    int steps = 0;
    auto handle = CoroutineController::StartCoroutine(Counter(&steps, 100), "direct");
    // Goes around the controller and comes before the first frame, so the body does not run at
    // all, yet the key must still be freed for the start at the end.
    handle->Stop();
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("direct"));
    world.Step();
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(CoroutineController::Coroutines().contains("direct"));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].stopped);
    EXPECT_TRUE(CoroutineController::StartCoroutine(Counter(&steps, 1), "direct"));
}

TEST_F(CoroutineControllerTest, RoutinesLiveOnThePersistentHost) {
    int steps = 0;
    engine::GameObject* starter = world.Create("Starter");
    CoroutineController::StartCoroutine(Counter(&steps, 100), "survivor");
    CoroutineWorker* host = CoroutineWorker::Instance();
    EXPECT_EQ(host->GetGameObject()->Name(), "_CoroutineWorker");
    EXPECT_EQ(host->GetGameObject()->SceneHandle(), engine::World::PersistentSceneHandle);

    // Neither destroying an ordinary object nor loading a scene may cost a step: two frames before
    // the load and two after make exactly four.
    engine::GameObject::Destroy(starter);
    world.Step(2);
    world.GetWorld().LoadScene("Next");
    world.Step(2);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(CoroutineWorker::Instance(), host);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("survivor"));
}

TEST_F(CoroutineControllerTest, DestroyedHostDropsTheKeysOfItsRoutines) {
    int steps = 0;
    std::vector<bool> callbacks;
    CoroutineController::StartCoroutine(Counter(&steps, 100), "hosted", false,
                                        [&](bool s) { callbacks.push_back(s); });
    world.Step();
    // The routine disappears together with its host and is not resumed, so neither the callback
    // nor the finished event comes. Code that waits for either must not rely on it here.
    engine::GameObject::DestroyImmediate(CoroutineWorker::Instance()->GetGameObject());
    world.Step(2);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(callbacks.empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("hosted"));
    // A fresh host takes over.
    EXPECT_TRUE(CoroutineController::StartCoroutine(Counter(&steps, 1), "hosted"));
    // The new routine takes two steps, one before its yield and one after, which brings the shared
    // counter from 1 to 3.
    world.Step(2);
    EXPECT_EQ(steps, 3);
}

TEST_F(CoroutineControllerTest, KeyedTimedActionIsRefusedOrReplaced) {
    int runs = 0;
    CoroutineController::DoAfterGivenTime(
        5, [&] { ++runs; }, "timer");
    world.AdvanceRealtime(2);
    CoroutineController::DoAfterGivenTime(
        5, [&] { ++runs; }, "timer");
    EXPECT_EQ(Errors(AlreadyExists("timer")), 1u);
    // Now 5.2 s after the first start, so the original timer has fired. Had the refused call
    // replaced it, the action would be due only at 7 s.
    world.AdvanceRealtime(3.2);
    EXPECT_EQ(runs, 1);
    world.AdvanceRealtime(5);
    EXPECT_EQ(runs, 1);

    runs = 0;
    CoroutineController::DoAfterGivenTime(
        5, [&] { ++runs; }, "timer");
    world.AdvanceRealtime(2);
    const double second = world.GetWorld().GetClock().realtime;
    // Replacing the timer restarts the whole wait from this moment. The old timer would have fired
    // three seconds from now, which the check on the elapsed time rules out.
    CoroutineController::DoAfterGivenTime(
        5, [&] { ++runs; }, "timer", true);
    double ranAt = -1;
    EXPECT_TRUE(world.StepUntil([&] {
        if (runs > 0 && ranAt < 0)
            ranAt = world.GetWorld().GetClock().realtime;
        return runs > 0;
    }));
    // The tolerance allows for a timer being noticed at a frame boundary, up to a few 0.1 s frames
    // late.
    EXPECT_NEAR(ranAt - second, 5.0, 0.25);
    world.AdvanceRealtime(6);
    EXPECT_EQ(runs, 1);
}

TEST_F(CoroutineControllerTest, StoppedTimedActionNeverRuns) {
    bool ran = false;
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran = true; }, "cancel");
    world.Step(3);
    CoroutineController::StopCoroutine("cancel");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].stopped);
    world.AdvanceRealtime(3);
    EXPECT_FALSE(ran);
}

TEST_F(CoroutineControllerTest, TimedActionsCountRealOrScaledTime) {
    engine::Time::SetTimeScale(0);
    bool real = false, scaled = false, untracked = false;
    CoroutineController::DoAfterGivenTime(
        1, [&] { real = true; }, "real");
    // The last argument selects scaled time, which stands still while the scale is 0, so this
    // action stays pending while the other two run.
    CoroutineController::DoAfterGivenTime(
        1, [&] { scaled = true; }, "scaled", false, false);
    ActionExtensions::DoAfterGivenTime([&] { untracked = true; }, 1);
    world.AdvanceRealtime(1.3);
    EXPECT_TRUE(real);
    EXPECT_TRUE(untracked);
    EXPECT_FALSE(scaled);
    // At double speed each 0.3 s of real time counts as 0.6 s: one advance gives 0.6, short of the
    // 1 s wait, and two give 1.2.
    engine::Time::SetTimeScale(2);
    world.AdvanceRealtime(0.3);
    EXPECT_FALSE(scaled);
    world.AdvanceRealtime(0.3);
    EXPECT_TRUE(scaled);
    // The untracked wait was never registered.
    EXPECT_EQ(started, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(CoroutineControllerTest, ConditionActionRunsOnceWhenThePredicateHolds) {
    bool ready = false;
    int keyed = 0, unkeyed = 0;
    CoroutineController::DoAfterCondition([&] { return ready; }, [&] { ++keyed; }, "cond");
    CoroutineController::DoAfterCondition([&] { return ready; }, [&] { ++unkeyed; });
    world.Step(5);
    EXPECT_EQ(keyed + unkeyed, 0);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("cond"));
    // The predicates hold this variable by reference, so both waiting routines see the change when
    // they are next polled.
    ready = true;
    world.Step(3);
    EXPECT_EQ(keyed, 1);
    EXPECT_EQ(unkeyed, 1);
    EXPECT_FALSE(CoroutineController::Coroutines().contains("cond"));
    world.Step(3);
    EXPECT_EQ(keyed + unkeyed, 2);
}

TEST_F(CoroutineControllerTest, KeyedShortcutsWithATrackedKeyFailBeforeStartingAnything) {
    int steps = 0, runs = 0;
    CoroutineController::StartCoroutine(Counter(&steps, 100), "busy");
    // Unlike DoAfterGivenTime, which logs a refusal, these shortcuts throw on a taken key. The
    // predicate is already true, so a routine started before the key check would run the action in
    // the frames below.
    EXPECT_THROW(CoroutineController::DoAfterCondition([] { return true; }, [&] { ++runs; }, "busy"),
                 engine::ArgumentError);
    EXPECT_THROW(CoroutineController::DoAfterFixedUpdate([&] { ++runs; }, "busy"), engine::ArgumentError);
    world.Step(5);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("busy"));
}

TEST_F(CoroutineControllerTest, FixedUpdateActionWaitsOneFixedStepReadAtTheCall) {
    // With 0.01 s frames a wait of 0.05 s takes about five: after three nothing has run, after
    // seven both have. Had the later value of 0.5 s been used, about fifty would be needed.
    world.SetFrameSeconds(0.01);
    engine::Time::SetFixedDeltaTime(0.05f);
    bool keyed = false, unkeyed = false;
    CoroutineController::DoAfterFixedUpdate([&] { keyed = true; }, "fixed");
    CoroutineController::DoAfterFixedUpdate([&] { unkeyed = true; });
    engine::Time::SetFixedDeltaTime(0.5f);  // a later change does not alter the pending waits
    world.Step(3);
    EXPECT_FALSE(unkeyed);
    world.Step(4);
    EXPECT_TRUE(unkeyed);
    EXPECT_TRUE(keyed);
    EXPECT_FALSE(CoroutineController::Coroutines().contains("fixed"));

    engine::Time::SetFixedDeltaTime(0.05f);
    engine::Time::SetTimeScale(0);
    bool scaled = false;
    // No key, and false for scaled time. Twenty frames are four times the wait, but the frozen
    // scale keeps it pending until time moves again.
    CoroutineController::DoAfterFixedUpdate([&] { scaled = true; }, std::nullopt, false);
    world.Step(20);
    EXPECT_FALSE(scaled);
    engine::Time::SetTimeScale(1);
    world.Step(7);
    EXPECT_TRUE(scaled);
}

TEST_F(CoroutineControllerTest, ExtensionFormsForward) {
    int steps = 0;
    std::vector<bool> callbacks;
    EnumeratorExtensions::StartCoroutine(Counter(&steps, 100), "ext", false,
                                         [&](bool s) { callbacks.push_back(s); });
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("ext"));
    // The routine argument of the keyed stop is not consulted.
    EnumeratorExtensions::StopCoroutine(OtherCounter(nullptr, 0), "ext");
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("ext"));

    EnumeratorExtensions::StartCoroutine(Counter(&steps, 100));
    // Refused because both calls share Counter's generated key; the forwarding form returns the
    // same empty handle as the controller.
    EXPECT_FALSE(EnumeratorExtensions::StartCoroutine(Counter(&steps, 100)));
    EnumeratorExtensions::StopCoroutine(Counter(nullptr, 0));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(Counter(nullptr, 0)));

    int runs = 0;
    ActionExtensions::DoAfterGivenTime([&] { ++runs; }, 1, "once");
    ActionExtensions::DoAfterGivenTime([&] { ++runs; }, 1, "once");  // never overrides
    world.AdvanceRealtime(1.5);
    EXPECT_EQ(runs, 1);
}

TEST_F(CoroutineControllerTest, NothingIsWrittenWhileDebugModeIsOff) {
    // Undoes the fixture's setting. The same call on an untracked key logs an error when debug
    // mode is on.
    TavLog::IsDebugModeOn = false;
    CoroutineController::StopCoroutine("missing");
    EXPECT_EQ(world.Logs().Count(LogType::Error), 0u);
}

}  // namespace
