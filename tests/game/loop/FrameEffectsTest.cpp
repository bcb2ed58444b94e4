/*
 * Exercises the level-swap cover and the confetti emitter by advancing a TestWorld's clock to
 * chosen moments and looking at what has changed. The cover is checked against real time, with the
 * time scale at zero, and the confetti against scaled time. Both behaviours are reached through
 * static state, so the crossfade fixture clears the shared instance around each test and the
 * confetti test removes its own listener.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/loop/ConfettiBehaviour.h"
#include "game/loop/CrossfadeBehaviour.h"

namespace {

using Game::Scripts::Behaviours::ConfettiBatch;
using Game::Scripts::Behaviours::ConfettiBehaviour;
using Game::Scripts::Behaviours::CrossfadeBehaviour;

class CrossfadeTest : public ::testing::Test {
protected:
    // The static instance is cleared before the cover is created, so that this fixture's own
    // component can become the instance.
    CrossfadeTest() : world(0.05) {
        CrossfadeBehaviour::ResetInstance();
        cover = world.Create("Cover");
        image = cover->AddComponent<engine::ui::Image>();
        image->SetColor(engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
        fade = cover->AddComponent<CrossfadeBehaviour>();
        fade->CrossfadeIn = 0.5f;
        fade->CrossfadeOut = 1.0f;
    }
    // Runs before the world member is destroyed, so the static pointer is cleared while the cover
    // still exists.
    ~CrossfadeTest() override { CrossfadeBehaviour::ResetInstance(); }
    engine::testing::TestWorld world;
    engine::GameObject* cover = nullptr;
    engine::ui::Image* image = nullptr;
    CrossfadeBehaviour* fade = nullptr;
};

TEST_F(CrossfadeTest, FadesInOnUnscaledTimeThenOutInProportionToTheCoverage) {
    EXPECT_EQ(CrossfadeBehaviour::Instance(), fade);
    EXPECT_FALSE(cover->ActiveSelf()) << "hidden until a transition begins";
    engine::Time::SetTimeScale(0);  // a paused game still swaps levels
    int covered = 0;
    fade->BeginTransition([&] { ++covered; });
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.0f);
    world.AdvanceRealtime(0.3);
    EXPECT_EQ(covered, 0);
    // 0.6 s in total is past the 0.5 s fade-in, so the callback has run, and exactly once.
    world.AdvanceRealtime(0.3);
    EXPECT_EQ(covered, 1);
    EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);
    // Fading changes only the alpha; the red set in the constructor survives.
    EXPECT_FLOAT_EQ(image->GetColor().r, 0.1f);
    EXPECT_TRUE(world.Logs().Contains("Begin TRANSITION"));

    bool uncovered = false;
    fade->EndTransition([&] { uncovered = true; });
    // The cover is fully opaque, so the fade-out takes the whole 1.0 s: not done at 0.9 s, done at
    // 1.1 s.
    world.AdvanceRealtime(0.9);
    EXPECT_FALSE(uncovered);
    world.AdvanceRealtime(0.2);
    EXPECT_TRUE(uncovered);
    EXPECT_FALSE(cover->ActiveSelf());
    // The time scale is static and would otherwise stay at zero for later tests.
    engine::Time::SetTimeScale(1);
}

TEST_F(CrossfadeTest, EndingWhileTransparentCompletesAtOnceAndASecondCoverRemovesItself) {
    fade->BeginTransition(nullptr);
    bool uncovered = false;
    fade->EndTransition([&] { uncovered = true; });  // still fully transparent: duration 0
    EXPECT_TRUE(uncovered);
    EXPECT_FALSE(cover->ActiveSelf());

    engine::GameObject* second = world.Create("Cover2");
    second->AddComponent<engine::ui::Image>();
    second->AddComponent<CrossfadeBehaviour>();
    // The raw pointer dangles once the object is destroyed, while the Ref can still be tested and
    // then reads false.
    engine::Ref<engine::GameObject> secondRef(second);
    world.Step();
    EXPECT_FALSE(secondRef) << "a second cover destroys its own object";
    EXPECT_EQ(CrossfadeBehaviour::Instance(), fade);
}

class ConfettiTest : public ::testing::Test {
protected:
    ConfettiTest() : world(0.1) {}
    engine::ParticleSystem* AddParticles(const char* name) {
        auto* particles = world.Create(name)->AddComponent<engine::ParticleSystem>();
        // Stopped at once, so that IsPlaying can only turn true through a launch.
        particles->Stop();
        return particles;
    }
    engine::testing::TestWorld world;
};

TEST_F(ConfettiTest, LaunchFiresBatchesInOrderWithTheirDelays) {
    ConfettiBehaviour::Launch();  // no emitter yet: nothing happens
    auto* first = AddParticles("First");
    auto* soon = AddParticles("Soon");
    auto* late = AddParticles("Late");
    auto* emitter = world.Create("Confetti")->AddComponent<ConfettiBehaviour>();
    emitter->_batches = {ConfettiBatch{{first}, 0}, ConfettiBatch{{soon}, 0.01f},
                         ConfettiBatch{{late}, 0.5f}};
    emitter->_delayAfterSequence = 0.2f;
    int ended = 0;
    auto token = ConfettiBehaviour::LaunchEnd.Add([&] { ++ended; });
    EXPECT_TRUE(ConfettiBehaviour::SceneHasConfetti());

    ConfettiBehaviour::Launch();
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(soon->IsPlaying()) << "a delay of 0.01 s or less fires in the same frame";
    EXPECT_FALSE(late->IsPlaying());
    // 0.3 s is short of the late batch's 0.5 s, so the sequence is still waiting when it is
    // launched again.
    world.AdvanceScaled(0.3);
    ConfettiBehaviour::Launch();  // restarts from the first batch
    // 0.6 s after the first launch but only 0.3 s after the second; without the restart the late
    // batch would be playing by now.
    world.AdvanceScaled(0.3);
    EXPECT_FALSE(late->IsPlaying()) << "the restart put the delay back to its start";
    world.AdvanceScaled(0.3);
    EXPECT_TRUE(late->IsPlaying());
    EXPECT_EQ(ended, 0);
    // The end is due 0.5 + 0.2 = 0.7 s after the restart: not yet at 0.6 s, past at 0.9 s.
    world.AdvanceScaled(0.3);
    EXPECT_EQ(ended, 1);
    // LaunchEnd is static and the handler refers to a local counter, so it must go before the test
    // returns.
    ConfettiBehaviour::LaunchEnd.Remove(token);

    emitter->SetEnabled(false);
    EXPECT_FALSE(ConfettiBehaviour::SceneHasConfetti());
}

}  // namespace
