/*
 * Drives a number animator against a text component and checks the value it holds, the text it
 * writes and when its completion handlers run. Frames in the fixture's world last 0.1 s, and a
 * timed update advances only as the world is stepped, so the step counts below stand for elapsed
 * time.
 */
#include "runtime/numbers/ScientificNumberAnimator.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Text.h"

namespace {

using TavloUtils::ScientificFloat;
using TavloUtils::ScientificNumberAnimator;

class ScientificNumberAnimatorTest : public ::testing::Test {
protected:
    ScientificNumberAnimatorTest() : world(0.1) {
        text = world.Create("Score")->AddComponent<engine::ui::Text>();
    }
    engine::testing::TestWorld world;
    engine::ui::Text* text = nullptr;
};

TEST_F(ScientificNumberAnimatorTest, WritesTheFormattedValueAndCountsToTheTargetOverTime) {
    ScientificNumberAnimator animator(text, ScientificFloat(1.5f, 4));
    EXPECT_EQ(text->GetText(), "15k");
    int completed = 0;
    animator.UpdateValue(ScientificFloat(2.5f, 4), 0.5f, [&] { ++completed; });
    world.Step(2);  // 0.2 s of 0.5 s
    // Progress is linear: 0.2 / 0.5 is 0.4 of the way from 15000 to 25000, which gives 19000.
    EXPECT_NEAR(static_cast<double>(animator.GetValue()), 19000.0, 1.0);
    EXPECT_EQ(text->GetText(), "19k");
    EXPECT_EQ(completed, 0);
    // Six frames in all make 0.6 s, past the 0.5 s asked for, so the value has to stop at the
    // target and not overshoot.
    world.Step(4);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(animator.GetValue(), ScientificFloat(2.5f, 4)) << "ends exactly on the target";
    EXPECT_EQ(text->GetText(), "25k");
}

TEST_F(ScientificNumberAnimatorTest, ANonPositiveTimeFinishesAtOnceAndFormattersApply) {
    ScientificNumberAnimator animator(text, ScientificFloat(5.0f, 2),
                                      [](const ScientificFloat& v) { return "x" + v.ToString(); });
    EXPECT_EQ(text->GetText(), "x5E+2");
    bool done = false;
    // With a time of 0 no step is needed: handler and text are due before the call returns.
    animator.UpdateValue(ScientificFloat(7.0f, 2), 0, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(text->GetText(), "x7E+2");
}

TEST_F(ScientificNumberAnimatorTest, AnInterruptedUpdateCompletesWithTheLaterOne) {
    ScientificNumberAnimator animator(text, ScientificFloat(1.0f, 0));
    int first = 0, second = 0;
    animator.UpdateValue(ScientificFloat(5.0f, 0), 1.0f, [&] { ++first; });
    world.Step(3);
    animator.UpdateValue(ScientificFloat(9.0f, 0), 0.5f, [&] { ++second; });
    world.Step(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(animator.GetValue(), ScientificFloat(9.0f, 0));
    animator.Dispose();
    EXPECT_EQ(first + second, 2) << "handlers are one-shot";
}

}  // namespace
