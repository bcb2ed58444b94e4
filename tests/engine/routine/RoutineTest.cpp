#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/routine/YieldWait.h"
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
