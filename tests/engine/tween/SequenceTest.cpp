/*
 * Plays tween sequences in a test world with a fixed frame time and compares the animated values
 * and the order of callbacks with a timeline worked out by hand. Tweens and sequences are made
 * through Tweens while a TestWorld exists, and they advance only when the test steps that world.
 * Once a tween is added to a sequence, the sequence drives it and decides when it ends. The last
 * tests cover rounding at a callback's time and the reuse of records without new allocations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Tweens;
using engine::testing::TestWorld;

// A power of two, so frame times add up without rounding: 8 frames are exactly 1 s.
constexpr double kFrame = 0.125;

// Reads and writes `value` by reference, so the variable must outlive the tween. Linear easing
// keeps expected values simple: start + (end - start) * elapsed / duration.
Tween Linear(float& value, float end, float duration) {
    return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
}

TEST(Sequence, AppendJoinInsertIntervalAndCallbacksFollowTheTimeline) {
    TestWorld world(kFrame);
    float a = 0, b = 0, c = 0;
    std::vector<std::string> log;
    Sequence seq = Tweens::NewSequence();
    // Resulting timeline: "begin" at 0, a from 0 to 0.5, b from 0 to 1 as it joins a's start, the
    // interval from 1 to 1.5 because it follows the longer of the two, "after interval" at 1.5,
    // and c from 1.5 to 2. "quarter" goes in at 0.25 without moving anything.
    seq.AppendCallback([&] { log.push_back("begin"); })
        .Append(Linear(a, 1, 0.5f).OnComplete([&] { log.push_back("a"); }))
        .Join(Linear(b, 1, 1).OnComplete([&] { log.push_back("b"); }))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("after interval"); })
        .Append(Linear(c, 2, 0.5f))
        .InsertCallback(0.25f, [&] { log.push_back("quarter"); })
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2);
    world.Step(2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "quarter"}));
    world.Step(6);  // 1 s: a and b finished
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    world.Step(6);  // 1.75 s
    EXPECT_FLOAT_EQ(c, 1);
    world.Step(2);
    EXPECT_EQ(c, 2);
    // The order follows the timeline, not the order of the calls: "quarter" was added last of the
    // callbacks inside the sequence but runs second.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "quarter", "a", "b", "after interval", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, LaterTweensReadTheirStartWhenTheyAreReached) {
    TestWorld world(kFrame);
    float scale = 1;
    Sequence seq = Tweens::NewSequence();
    // Both tweens are made while scale is 1. A start read at that moment would give 1.5 at the
    // check below, not 0.5 + 1.5 / 2 = 1.25.
    seq.Append(Linear(scale, 0.5f, 0.5f)).Append(Linear(scale, 2, 0.5f));
    world.Step(6);  // 0.75 s: second tween from 0.5 to 2, halfway
    EXPECT_FLOAT_EQ(scale, 1.25f);
}

TEST(Sequence, RestartLoopsReplayFromTheStartForEver) {
    TestWorld world(kFrame);
    float hand = 1, marker = 1;
    int passes = 0;
    Sequence seq = Tweens::NewSequence();
    // One pass: hand shrinks from 0 to 0.5 s, marker grows from 0.5 to 1 s, nothing moves until
    // 1.5 s, then both return by 2 s. Each pass ends on its starting values, so the replay has no
    // jump.
    seq.Append(Linear(hand, 0.9f, 0.5f))
        .Append(Linear(marker, 1.5f, 0.5f))
        .AppendInterval(0.5f)
        .Append(Linear(hand, 1, 0.5f))
        .Join(Linear(marker, 1, 0.5f))
        .AppendCallback([&] { ++passes; })
        .SetLoops(-1);
    world.Step(32);  // two whole passes of 2 s
    EXPECT_EQ(passes, 2);
    EXPECT_FLOAT_EQ(hand, 1);
    EXPECT_FLOAT_EQ(marker, 1);
    world.Step(2);  // 0.25 s into the third pass
    // Halfway from 1 to 0.9. The marker's tween has not been reached in this pass, so it must not
    // show its end value from the one before.
    EXPECT_FLOAT_EQ(hand, 0.95f);
    EXPECT_FLOAT_EQ(marker, 1);
    world.Step(4);  // 0.75 s
    EXPECT_FLOAT_EQ(hand, 0.9f);
    EXPECT_FLOAT_EQ(marker, 1.25f);
    EXPECT_TRUE(seq.IsActive());
}

TEST(Sequence, YoyoPlaysBackwards) {
    TestWorld world(kFrame);
    float value = 0;
    // The handle is dropped at once, and the sequence plays on without it.
    Tweens::NewSequence()
        .Append(Linear(value, 1, 0.5f))
        .Append(Linear(value, 3, 0.5f))
        .SetLoops(2, LoopType::Yoyo);
    // 0.75 s is halfway through the second tween, which starts at 1: 1 + 2 / 2 = 2.
    world.Step(6);
    EXPECT_FLOAT_EQ(value, 2);
    world.Step(4);  // 1.25 s: backwards, a quarter in
    EXPECT_FLOAT_EQ(value, 2);
    // 0.625 s back from the end is 0.375 s on the timeline, and 0.375 / 0.5 = 0.75 of the first
    // tween.
    world.Step(3);  // 1.625 s: in the first tween again
    EXPECT_FLOAT_EQ(value, 0.75f);
    world.Step(3);
    EXPECT_FLOAT_EQ(value, 0);
}

TEST(Sequence, KillByTargetOfAnInnerTweenAndCompleteRunsWhatIsLeft) {
    TestWorld world(kFrame);
    auto* hand = world.Create("Hand")->GetTransform();
    float other = 0;
    std::vector<std::string> log;
    Sequence endless = Tweens::NewSequence();
    endless.Append(Tweens::Scale(hand, 0.9f, 0.5f)).Append(Tweens::Scale(hand, 1, 0.5f)).SetLoops(-1);
    Sequence once = Tweens::NewSequence();
    once.Append(Linear(other, 1, 1).OnComplete([&] { log.push_back("tween"); }))
        .AppendCallback([&] { log.push_back("callback"); })
        .OnComplete([&] { log.push_back("sequence"); });
    world.Step(2);
    EXPECT_TRUE(Tweens::IsTweening(hand));
    // The target belongs to the inner tweens, yet the whole sequence ends. The result counts that
    // one sequence, not its two tweens.
    EXPECT_EQ(Tweens::Kill(hand), 1);
    EXPECT_FALSE(endless.IsActive());
    // Only 0.25 s has been played. Completing jumps to the end and still runs the remaining
    // callbacks in timeline order, the sequence's own last.
    once.Complete();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"tween", "callback", "sequence"}));
}

TEST(Sequence, InnerTweensBelongToTheSequence) {
    TestWorld world(kFrame);
    float value = 0;
    Tween inner = Linear(value, 1, 1);
    Sequence seq = Tweens::NewSequence();
    seq.Append(inner);
    // The appended tween no longer counts by itself, just the sequence that holds it.
    EXPECT_EQ(Tweens::Manager().ActiveCount(), 1u);
    inner.Kill();  // refused: the sequence drives it
    world.Step(4);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Sequence late = Tweens::NewSequence();
    late.Append(inner);  // already in a sequence: refused
    EXPECT_FLOAT_EQ(late.Duration(), 0);
    // Killing the sequence also ends the tweens inside it, which their own handles could not do.
    seq.Kill();
    EXPECT_FALSE(inner.IsActive());
}

TEST(Sequence, DestroyedInnerTargetEndsTheSequenceQuietly) {
    TestWorld world(kFrame);
    auto* edible = world.Create("Edible");
    bool completed = false;
    Sequence seq = Tweens::NewSequence();
    // After one frame, 0.125 of the 0.3 s have passed, so the target is destroyed in mid-tween.
    // The four frames after that reach 0.625 s, where a sequence still running would have
    // completed.
    seq.Append(Tweens::Scale(edible->GetTransform(), 0.0f, 0.3f))
        .Join(Tweens::Move(edible->GetTransform(), glm::vec3(0, 1, 0), 0.3f))
        .OnComplete([&] { completed = true; });
    world.Step();
    engine::GameObject::DestroyImmediate(edible);
    world.Step(4);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(completed);
}

TEST(Sequence, NestedSequencesPrependedIntervalsAndPause) {
    TestWorld world(kFrame);
    float a = 0, b = 0;
    Sequence inner = Tweens::NewSequence();
    inner.Append(Linear(a, 1, 0.25f)).Append(Linear(b, 1, 0.25f));
    Sequence outer = Tweens::NewSequence();
    // Everything already in the sequence moves back by 0.25 s: a now runs from 0.25 to 0.5 s and b
    // from 0.5 to 0.75 s.
    outer.Append(inner).PrependInterval(0.25f);
    EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
    world.Step(2);  // 0.25 s: still in the prepended interval
    EXPECT_EQ(a, 0);
    outer.Pause();
    // These four frames pass in the world but not in the sequence, which resumes at 0.25 s.
    world.Step(4);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(outer.IsPlaying());
    outer.Play();
    world.Step(3);  // 0.625 s of sequence time
    EXPECT_EQ(a, 1);
    // 0.625 s is 0.125 s into b's 0.25 s, so it is halfway.
    EXPECT_FLOAT_EQ(b, 0.5f);
    world.Step();
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST(Sequence, HandlesOutliveTheirWorldHarmlessly) {
    // Both handles are declared outside the block so that they are still there when the world is
    // gone.
    Sequence seq;
    Tween tween;
    {
        TestWorld world(kFrame);
        seq = Tweens::NewSequence();
        // Static, so the reference captured by the tween stays valid for the calls made after the
        // block.
        static float value = 0;
        tween = Linear(value, 1, 1);
        EXPECT_TRUE(seq.IsActive());
    }
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(tween.IsActive());
    // Calls on an ended handle must do nothing, yet still return something to chain the next call
    // on.
    seq.AppendInterval(1).Kill();
    tween.SetEase(Ease::InBack).Complete();
}

}  // namespace

namespace {

TEST(Sequence, ACallbackReachedWithinRoundingFiresOnce) {
    TestWorld world(kFrame);
    int calls = 0;
    float value = 0;
    Sequence seq = Tweens::NewSequence();
    // Three frames land a hair (less than the timeline's tolerance) before the callback's time.
    seq.Append(Linear(value, 1, 1)).InsertCallback(0.3750005f, [&] { ++calls; });
    // Frame 3 ends at 0.375 s, 0.0000005 s short of the callback, and frame 4 passes it. Either
    // frame could take it as due, but just one may run it.
    world.Step(8);
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// A sequence of two tweens and a callback that logs its name.
Sequence NamedSequence(float& a, float& b, std::vector<const char*>& log, const char* name) {
    // The callback sits at 0.25 s, the end of both tweens, so it runs after two frames. It refers
    // to `log` and stores the bare `name` pointer, so both must outlive the sequence.
    Sequence seq = Tweens::NewSequence();
    seq.Append(Linear(a, 1, 0.25f)).Join(Linear(b, 1, 0.25f)).AppendCallback([&log, name] {
        log.push_back(name);
    });
    return seq;
}

}  // namespace

// A sequence's record goes back to the pool when it is killed; the next sequence gets it, with
// the room of its timeline but none of its items, while plain tweens made in between take
// other records. Once warmed up, building and playing such a sequence allocates nothing.
TEST(Sequence, ARecordReusedAfterItsSequenceWasKilledCarriesNothingOverAndAllocatesNothing) {
    TestWorld world(kFrame);
    float a = 0, b = 0, c = 0;
    std::vector<const char*> log;
    // Makes room ahead, so that logging a name does not allocate inside a counted round.
    log.reserve(16);
    Sequence first = NamedSequence(a, b, log, "first");
    // One frame is 0.125 s, half of the sequence, so its callback is still pending when it is
    // killed.
    world.Step(1);
    first.Kill();
    // These take records after the kill, and the two frames below let them finish before the
    // rounds begin.
    for (int i = 0; i < 3; ++i)
        Linear(c, static_cast<float>(i), 0.125f);
    world.Step(2);
    ASSERT_TRUE(log.empty());

    std::uint64_t allocations = 0;
    for (const char* name : {"second", "third", "fourth"}) {
        // Back to 0, so each round animates again and the final checks cannot pass on values left
        // by an earlier one.
        a = b = 0;
        // The first round may still make the records that a sequence and a tween side by side need.
        const bool counted = log.size() > 0;
        // Starts before anything is built, so the count covers making the tweens and the sequence
        // as well as playing them.
        engine::testing::AllocationScope scope;
        Linear(c, 5, 0.125f);  // a plain tween beside it, made first
        Sequence seq = NamedSequence(a, b, log, name);
        // Four frames are 0.5 s, twice the length of the sequence, so it has ended and the next
        // round can use its record.
        world.Step(4);
        EXPECT_FALSE(seq.IsActive());
        if (counted)
            allocations += scope.Count();
    }
    // The sum of the "third" and "fourth" rounds: `log` is still empty when "second" starts, so
    // that one is left out.
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(log, (std::vector<const char*>{"second", "third", "fourth"}))
        << "the killed sequence's callback never ran";
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}
