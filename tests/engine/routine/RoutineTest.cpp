#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/routine/YieldWait.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Routine;
using engine::testing::TestWorld;

struct Host : engine::Component {};

Routine CountFrames(int& counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++counter;
        co_yield nullptr;
    }
}

TEST(Routine, FirstStepRunsAtStartThenOncePerFrame) {
    TestWorld world;
    auto* host = world.Create()->AddComponent<Host>();
    int counter = 0;
    auto handle = host->StartCoroutine(CountFrames(counter, 3));
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(handle.Running());
    world.Step();
    EXPECT_EQ(counter, 2);
    world.Step(2);
    EXPECT_EQ(counter, 3);
    EXPECT_FALSE(handle.Running());
}

TEST(Routine, ScaledAndRealtimeWaits) {
    TestWorld world(0.1);
    auto* host = world.Create()->AddComponent<Host>();
    std::vector<std::string> done;
    host->StartCoroutine([](std::vector<std::string>& out) -> Routine {
        co_yield engine::WaitForSeconds{1.0f};
        out.push_back("scaled");
    }(done));
    host->StartCoroutine([](std::vector<std::string>& out) -> Routine {
        co_yield engine::WaitForSecondsRealtime{1.0f};
        out.push_back("real");
    }(done));
    engine::Time::SetTimeScale(0.5f);
    world.AdvanceRealtime(1.05);
    EXPECT_EQ(done, std::vector<std::string>{"real"});
    world.AdvanceRealtime(1.0);
    EXPECT_EQ(done, (std::vector<std::string>{"real", "scaled"}));
}

TEST(Routine, PredicateFixedStepEndOfFrameAndNesting) {
    TestWorld world(0.02);
    auto* host = world.Create()->AddComponent<Host>();
    bool flag = false;
    std::vector<std::string> order;
    auto child = [](std::vector<std::string>& out) -> Routine {
        out.push_back("child-start");
        co_yield nullptr;
        out.push_back("child-end");
    };
    // Everything the body uses comes in as parameters: they live in the coroutine frame, while a
    // lambda's captures die with the temporary lambda once StartCoroutine returns.
    host->StartCoroutine([](std::vector<std::string>& out, bool& ready, auto makeChild) -> Routine {
        NOMFARE_YIELD_WAIT(engine::WaitUntil{[&ready] { return ready; }});
        out.push_back("until");
        co_yield engine::WaitForFixedUpdate{};
        out.push_back(engine::Time::InFixedTimeStep() ? "fixed" : "not-fixed");
        co_yield engine::WaitForEndOfFrame{};
        out.push_back("end-of-frame");
        co_yield makeChild(out);
        out.push_back("after-child");
    }(order, flag, child));
    world.Step(3);
    EXPECT_TRUE(order.empty());
    flag = true;
    world.Step(5);
    EXPECT_EQ(order, (std::vector<std::string>{"until", "fixed", "end-of-frame", "child-start", "child-end",
                                               "after-child"}));
}

// A wait that owns captures, yielded through the helper, holds them while the routine waits and
// releases them exactly once: a capture destroyed twice would drop the count below the owners.
TEST(Routine, AWaitOwningCapturesIsYieldedWithoutLosingThem) {
    TestWorld world;
    auto* host = world.Create()->AddComponent<Host>();
    auto token = std::make_shared<bool>(false);
    bool resumed = false;
    auto handle = host->StartCoroutine([](std::shared_ptr<bool> flag, bool& done) -> Routine {
        NOMFARE_YIELD_WAIT(engine::WaitUntil{[flag, &done] { return *flag && !done; }});
        done = true;
    }(token, resumed));
    world.Step(3);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(token.use_count(), 3);  // the test, the routine's parameter, the wait's capture
    *token = true;
    world.Step();
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(handle.Running());
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Routine, AFailingRoutineIsLoggedAndEnded) {
    TestWorld world;
    auto* host = world.Create()->AddComponent<Host>();
    auto handle = host->StartCoroutine([]() -> Routine {
        co_yield nullptr;
        throw std::runtime_error("boom");
    }());
    world.Step(2);
    EXPECT_FALSE(handle.Running());
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Exception, "boom"));
}

TEST(Routine, StopsWithItsOwner) {
    TestWorld world;
    auto* go = world.Create();
    auto* host = go->AddComponent<Host>();
    int counter = 0;
    auto a = host->StartCoroutine(CountFrames(counter, 100));
    world.Step();
    go->SetActive(false);
    world.Step(3);
    EXPECT_FALSE(a.Running());
    EXPECT_EQ(counter, 2);
    go->SetActive(true);
    auto b = host->StartCoroutine(CountFrames(counter, 100));
    engine::GameObject::Destroy(go);
    world.Step(3);
    EXPECT_FALSE(b.Running());
    EXPECT_EQ(counter, 4);
}

TEST(Routine, ManualSteppingPassesYieldsThrough) {
    auto inner = []() -> Routine {
        co_yield engine::WaitForSeconds{2.5f};
        co_yield nullptr;
    }();
    ASSERT_TRUE(inner.MoveNext());
    auto* wait = std::get_if<engine::WaitForSeconds>(&inner.Current());
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->seconds, 2.5f);
    EXPECT_TRUE(inner.MoveNext());
    EXPECT_FALSE(inner.MoveNext());
    EXPECT_TRUE(inner.Done());
}

Routine KindA() {
    co_yield nullptr;
}
Routine KindB() {
    co_yield nullptr;
}

TEST(Routine, KindIsSharedByRoutinesOfOneFunction) {
    EXPECT_EQ(KindA().Kind(), KindA().Kind());
    EXPECT_NE(KindA().Kind(), KindB().Kind());
    EXPECT_TRUE(Routine().Kind().empty());
}

}  // namespace

namespace {

// A routine whose frame holds state of its own: what it reads at its start and at its end.
Routine RecordStartAndEnd(std::vector<int>& seen, int value) {
    int local = value;
    seen.push_back(local);
    co_yield nullptr;
    local += 1;
    seen.push_back(local);
}

}  // namespace

// Frames of ended routines are cached and handed to the next routines of their size: a routine
// that gets a used frame starts from its own arguments, with nothing of the one before it, and
// starting routines again and again allocates nothing once the cache holds their frames.
TEST(Routine, ReusedFramesCarryNothingOverAndCostNoAllocation) {
    engine::RoutineRunner runner;
    double now = 0;
    auto frame = [&] {
        now += 0.02;
        runner.SetClock(now, now);
        runner.StepFrame();
    };
    std::vector<int> seen;
    seen.reserve(64);
    auto run = [&](int value) {
        runner.Start(RecordStartAndEnd(seen, value));
        frame();
    };
    run(10);  // warms the cache, the runner's entries and their states up
    const std::size_t cachedAfterOne = engine::routine_frames::Cached();
    EXPECT_GE(cachedAfterOne, 1u) << "an ended routine's frame waits for the next";
    {
        engine::testing::AllocationScope scope(true);
        for (int value : {20, 30, 40})
            run(value);
        EXPECT_EQ(scope.Count(), 0u) << scope.Stacks();
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 11, 20, 21, 30, 31, 40, 41}));
    EXPECT_EQ(engine::routine_frames::Cached(), cachedAfterOne);

    // Two alive at once take two frames; both end with their own values.
    std::vector<int> a, b;
    auto first = runner.Start(RecordStartAndEnd(a, 1));
    auto second = runner.Start(RecordStartAndEnd(b, 2));
    frame();
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{2, 3}));
    // A handle kept from an ended routine still reads it as ended when its entry is reused.
    auto third = runner.Start(RecordStartAndEnd(seen, 50));
    auto fourth = runner.Start(RecordStartAndEnd(seen, 60));
    EXPECT_FALSE(first.Running());
    EXPECT_FALSE(second.Running());
    EXPECT_TRUE(third.Running());
    EXPECT_TRUE(fourth.Running());
    runner.Stop(third);
    frame();
    EXPECT_FALSE(third.Running());
    EXPECT_FALSE(fourth.Running());
    EXPECT_EQ(seen.back(), 61) << "the stopped routine never ran its end";
}
