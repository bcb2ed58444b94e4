/*
 * Checks the timing rules of tweens: ease curves, loops, delays, callbacks, killing, reuse of
 * records and waiting from a coroutine. Tweens here mostly write a local variable through a getter
 * and a setter, so the value after a given number of frames can be compared with plain arithmetic.
 * A test creates the world, starts its tweens, and steps; nothing moves between steps. The handles
 * returned by the factories stay usable after a tween has ended, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;
using engine::testing::TestWorld;

// Frames of 1/8 s add up exactly in floating point.
constexpr double kFrame = 0.125;

// The start value is not passed in: the tween reads it through the getter when it begins to play.
// Both closures hold a reference, so the variable must outlive the last step that runs the tween.
Tween FloatTween(float& value, float end, float duration) {
    return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
}

TEST(Ease, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    struct Case {
        Ease ease;
        // Expected value at the middle of the curve. An In curve and its Out partner mirror each
        // other, so their halves add up to 1: InExpo is 2^-5 = 0.03125 and OutExpo 0.96875. The
        // Back curves leave the range from 0 to 1 on purpose.
        float half;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f}, {Ease::InExpo, 0.03125f},    {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},  {Ease::InSine, 0.2928932f},  {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},  {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},
    };
    for (const Case& c : cases) {
        // Adds the curve's name to a failure, which would otherwise not tell which row of the
        // table was wrong.
        SCOPED_TRACE(std::string(engine::EaseName(c.ease)));
        EXPECT_NEAR(engine::EaseValue(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(engine::EaseValue(c.ease, 1), 1, 1e-6);
        EXPECT_NEAR(engine::EaseValue(c.ease, 0.5f), c.half, 1e-5);
    }
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

TEST(Tween, ValueRunsFromTheStartValueToTheEndOverItsDuration) {
    TestWorld world(kFrame);
    float value = 2;
    int completions = 0;
    Tween tween = FloatTween(value, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(value, 2);  // nothing happens before the next frame
    world.Step(4);
    // Half of the way from 2 to 10 is 6.
    EXPECT_FLOAT_EQ(value, 6);
    world.Step(4);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // Steps past the end show that completion is reported once and not on later frames.
    world.Step(4);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, DefaultEaseIsOutQuad) {
    TestWorld world(kFrame);
    float value = 0;
    FloatTween(value, 1, 1);
    world.Step(4);
    // No ease was set, so the value follows 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST(Tween, EveryValueTypeThroughGetterAndSetter) {
    TestWorld world(kFrame);
    int i = 0;
    glm::vec2 v2(0);
    glm::vec3 v3(0);
    glm::vec4 v4(0);
    Color c = Color::Black();
    Tweens::To([&] { return i; }, [&](int v) { i = v; }, 10, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(2, 4), 1).SetEase(Ease::Linear);
    Tweens::To([&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, glm::vec3(2, 4, 8), 1).SetEase(Ease::Linear);
    Tweens::To([&] { return v4; }, [&](glm::vec4 v) { v4 = v; }, glm::vec4(1, 2, 3, 4), 1)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color v) { c = v; }, Color::White().WithAlpha(0), 1)
        .SetEase(Ease::Linear);
    world.Step(3);    // 0.375 s
    EXPECT_EQ(i, 4);  // 3.75 rounded
    // Progress 0.375 and these products have exact binary forms, so strict equality holds without
    // a tolerance.
    EXPECT_EQ(v2, glm::vec2(0.75f, 1.5f));
    EXPECT_EQ(v3, glm::vec3(0.75f, 1.5f, 3));
    EXPECT_EQ(v4, glm::vec4(0.375f, 0.75f, 1.125f, 1.5f));
    // The colour channels rise from 0 to 0.375 while alpha falls from 1 towards 0 and has reached
    // 0.625.
    EXPECT_EQ(c, Color(0.375f, 0.375f, 0.375f, 0.625f));
}

TEST(Tween, LoopsRestartYoyoAndIncremental) {
    TestWorld world(kFrame);
    float restart = 0, yoyo = 1, incremental = 0;
    FloatTween(restart, 1, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    // Scale-like pulse: 4 loops back and forth end where they began.
    FloatTween(yoyo, 1.1f, 0.5f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo);
    Tween endless = FloatTween(incremental, 1, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    world.Step(5);  // 0.625 s
    // The second play is 0.125 s old, a quarter of its 0.5 s.
    EXPECT_FLOAT_EQ(restart, 0.25f);
    // The second yoyo play runs backwards: a quarter of the way from 1.1 down to 1.
    EXPECT_NEAR(yoyo, 1.075f, 1e-6);
    world.Step(5);  // 1.25 s
    EXPECT_FLOAT_EQ(restart, 1);
    // The third play, from 1 s to 1.5 s, runs forwards again and is half way.
    EXPECT_NEAR(yoyo, 1.05f, 1e-6);
    world.Step(10);  // 2.5 s
    EXPECT_FLOAT_EQ(yoyo, 1);
    // Two whole passes plus half of the third; each pass adds 1 to where the last one ended.
    EXPECT_FLOAT_EQ(incremental, 2.5f);
    EXPECT_TRUE(endless.IsActive());
    // The two finite tweens have ended and no longer count, which leaves the endless one.
    EXPECT_EQ(Tweens::Manager().ActiveCount(), 1u);
}

TEST(Tween, DelayReadsTheStartValueWhenItEnds) {
    TestWorld world(kFrame);
    float value = 0;
    std::vector<std::string> calls;
    FloatTween(value, 10, 1)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnStart([&] { calls.push_back("start@" + std::to_string(value)); })
        .OnComplete([&] { calls.push_back("complete"); });
    world.Step(2);
    value = 6;  // changed during the delay: the tween starts from here
    world.Step(2);
    // Four frames use up exactly the 0.5 s of delay, so the tween has started but has no play time
    // yet.
    EXPECT_EQ(value, 6);
    ASSERT_EQ(calls.size(), 1u);
    // std::to_string prints a float with six decimals. The 6 in it proves that the start callback
    // sees the value set during the delay.
    EXPECT_EQ(calls[0], "start@6.000000");
    world.Step(4);
    // Half a second of play from 6 towards 10.
    EXPECT_FLOAT_EQ(value, 8);
    world.Step(4);
    EXPECT_EQ(calls.back(), "complete");
}

TEST(Tween, UnscaledTimeRunsWhileTheGameIsPaused) {
    TestWorld world(kFrame);
    float scaled = 0, unscaled = 0;
    FloatTween(scaled, 1, 1).SetEase(Ease::Linear);
    FloatTween(unscaled, 1, 1).SetEase(Ease::Linear).SetUnscaledTime();
    // A scale of zero stops scaled time altogether, while the frames still deliver their full
    // 0.125 s of unscaled time.
    engine::Time::SetTimeScale(0);
    world.Step(4);
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    // At double speed one frame is worth 0.25 s to the scaled tween and still 0.125 s to the
    // unscaled one.
    engine::Time::SetTimeScale(2);
    world.Step(1);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.625f);
}

TEST(Tween, SnappingRoundsToWholeNumbers) {
    TestWorld world(kFrame);
    glm::vec2 position(0);
    Tweens::To([&] { return position; }, [&](glm::vec2 v) { position = v; }, glm::vec2(10, -10), 1)
        .SetEase(Ease::Linear)
        .SetSnapping();
    world.Step(3);
    // 3.75 becomes 4 and -3.75 becomes -4: rounding goes to the nearest whole number, not
    // downwards.
    EXPECT_EQ(position, glm::vec2(4, -4));
}

TEST(Tween, CallbacksRunInOrderAndOncePerFrame) {
    TestWorld world(kFrame);
    float value = 0;
    std::vector<std::string> calls;
    FloatTween(value, 1, 0.25f)
        .OnStart([&] { calls.push_back("start"); })
        .OnUpdate([&] { calls.push_back("update"); })
        .OnComplete([&] { calls.push_back("complete"); })
        .OnKill([&] { calls.push_back("kill"); });
    world.Step(4);
    // A 0.25 s tween lasts two frames. Its last frame still reports an update before complete and
    // kill, and the two further steps add nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "update", "update", "complete", "kill"}));
}

TEST(Tween, KillCompleteAndKillByTarget) {
    TestWorld world(kFrame);
    float a = 0, b = 0, c = 0;
    int completions = 0;
    // The ints are not read; their addresses serve as keys that group the tweens.
    int targetA = 0, targetB = 0;
    Tween ta = FloatTween(a, 1, 1).SetTarget(&targetA).OnComplete([&] { ++completions; });
    FloatTween(b, 1, 1).SetTarget(&targetB).OnComplete([&] { ++completions; });
    Tween tc = FloatTween(c, 1, 1).SetTarget(&targetA).OnComplete([&] { ++completions; });
    world.Step(2);
    const float reached = a;

    ta.Kill();  // without completing: stays where it is
    EXPECT_FALSE(ta.IsActive());
    EXPECT_EQ(completions, 0);
    world.Step();
    EXPECT_EQ(a, reached);

    EXPECT_TRUE(Tweens::IsTweening(&targetA));
    // Passing true finishes the tween instead of dropping it: c jumps to 1 and its completion
    // callback runs. The count is 1 because ta was killed before.
    EXPECT_EQ(Tweens::Kill(&targetA, true), 1);  // only tc is left on targetA
    EXPECT_FALSE(tc.IsActive());
    EXPECT_EQ(c, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tweens::IsTweening(&targetA));
    EXPECT_LT(b, 1);

    EXPECT_EQ(Tweens::KillAll(), 1);
    // KillAll did not complete the tween on b, so the counter stays where it was.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::Manager().ActiveCount(), 0u);
}

TEST(Tween, CompleteJumpsToTheEndOfTheLastLoopEvenDuringTheDelay) {
    TestWorld world(kFrame);
    float value = 3;
    int completions = 0;
    Tween tween =
        FloatTween(value, 5, 1).SetDelay(2).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completions; });
    // One frame uses just 0.125 s of the 2 s delay, so no play has begun when Complete is called.
    world.Step();
    tween.Complete();
    EXPECT_EQ(value, 5);  // 3 yoyo plays end forwards
    EXPECT_EQ(completions, 1);
    tween.Complete();  // stale now
    EXPECT_EQ(completions, 1);
}

TEST(Tween, StaleHandlesAreHarmlessAndRecordsAreReused) {
    TestWorld world(kFrame);
    float first = 0, second = 0;
    // Lasts a single frame, so its record is free again after the first step.
    Tween old = FloatTween(first, 1, 0.125f);
    world.Step();
    EXPECT_FALSE(old.IsActive());
    const std::size_t pool = Tweens::Manager().PoolSize();
    Tween fresh = FloatTween(second, 1, 1).SetEase(Ease::Linear);
    EXPECT_EQ(Tweens::Manager().PoolSize(), pool);  // the finished record came back
    // Old and new handle share an index, so the index alone cannot tell them apart; the calls on
    // the old one below must still not reach the new tween.
    EXPECT_EQ(fresh.index, old.index);
    old.Kill();
    // Had this reached the new tween, five loops would keep it active after the eight steps below.
    old.SetEase(Ease::InBack).SetLoops(5);
    world.Step(8);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_FALSE(Tween().IsActive());
}

TEST(Tween, DestroyedTargetEndsItsTweensQuietly) {
    TestWorld world(kFrame);
    auto* object = world.Create("Mover");
    int callbacks = 0;
    Tween move = Tweens::Move(object->GetTransform(), glm::vec3(10, 0, 0), 1)
                     .OnUpdate([&] { ++callbacks; })
                     .OnComplete([&] { ++callbacks; })
                     .OnKill([&] { ++callbacks; });
    world.Step();
    // One OnUpdate call so far. Destruction must add neither a completion nor a kill callback.
    const int afterOne = callbacks;
    engine::GameObject::DestroyImmediate(object);
    // Ten frames are longer than the tween's whole second, so a surviving tween would have run its
    // callbacks by then.
    world.Step(10);
    EXPECT_EQ(callbacks, afterOne);
    EXPECT_FALSE(move.IsActive());
}

TEST(Tween, CallbacksMayKillAndCreateTweens) {
    TestWorld world(kFrame);
    float a = 0, b = 0;
    Tween self;
    // The handle is declared beforehand and captured by reference, so the callback finds it filled
    // in by the time the first update runs.
    self = FloatTween(a, 1, 1).OnUpdate([&] { self.Kill(); });
    Tween chained;
    FloatTween(b, 1, 0.25f).OnComplete([&] {
        // Runs from inside a completion callback, while the frame's tweens are still being
        // processed. The tween created right after it must survive the sweep.
        Tweens::KillAll();
        chained = FloatTween(b, 0, 0.25f).SetEase(Ease::Linear);
    });
    world.Step(2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(chained.IsActive());
    // The chained tween exists but waits for the next frame, so b still shows the end of the first
    // one.
    EXPECT_EQ(b, 1);
    world.Step(2);
    EXPECT_EQ(b, 0);
}

TEST(Tween, DelayedCallUsesUnscaledTimeByDefault) {
    TestWorld world(kFrame);
    int unscaledCalls = 0, scaledCalls = 0;
    Tweens::DelayedCall(0.5f, [&] { ++unscaledCalls; });
    // The last argument switches to scaled time, so at a time scale of zero this call does not
    // come due.
    Tweens::DelayedCall(
        0.5f, [&] { ++scaledCalls; }, false);
    engine::Time::SetTimeScale(0);
    world.Step(3);
    // Three frames are 0.375 s, short of the 0.5 s; the fourth reaches it exactly.
    EXPECT_EQ(unscaledCalls, 0);
    world.Step(1);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 0);
    world.Step(10);
    EXPECT_EQ(unscaledCalls, 1);
}

struct Starter : engine::Component {
    float value = 0;
    void Update() override {
        // The equality test makes a single tween, from within a frame that is already running.
        if (engine::Time::FrameCount() == 2)
            FloatTween(value, 1, 0.5f).SetEase(Ease::Linear);
    }
};

TEST(Tween, MadeDuringAFrameItStartsOnTheNext) {
    TestWorld world(kFrame);
    auto* starter = world.Create()->AddComponent<Starter>();
    world.Step(2);
    // The second step created the tween and did not advance it. The third gives it 0.125 of 0.5 s,
    // hence 0.25.
    EXPECT_EQ(starter->value, 0);
    world.Step();
    EXPECT_FLOAT_EQ(starter->value, 0.25f);
}

TEST(Tween, RoutinesCanWaitForCompletion) {
    struct Host : engine::Component {};
    TestWorld world(kFrame);
    auto* host = world.Create()->AddComponent<Host>();
    float value = 0;
    bool resumed = false;
    Tween tween = FloatTween(value, 1, 0.5f);
    // Handle and flag come in as parameters, not captures. The closure is a temporary that dies at
    // the end of this statement, while parameters live on in the coroutine's frame.
    host->StartCoroutine([](Tween t, bool& flag) -> engine::Routine {
        co_yield t.WaitForCompletion();
        flag = true;
    }(tween, resumed));
    // The tween ends during the fourth step, after the routine has already looked, so the routine
    // resumes one frame later.
    world.Step(4);  // the routine step runs before the tween pass
    EXPECT_FALSE(resumed);
    world.Step();
    EXPECT_TRUE(resumed);
}

}  // namespace
