/*
 * Tests particle systems and trails by stepping a world with a fixed time step and counting what
 * is alive. The particle tests start from one helper that sets up a single burst, then override
 * settings before the first step, because the burst is emitted during that step. They cover
 * lifetime, gravity, looping and calls that pass down to child systems. The trail test moves an
 * object by chosen distances and checks which points are kept.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"

namespace {

// Sets up a system that emits count particles once at time 0 and nothing afterwards. Nothing is
// emitted until the world steps, so callers can still change the settings. A parent places the
// system under another one for the family tests.
engine::ParticleSystem* Burst(engine::testing::TestWorld& world, int count,
                              engine::Transform* parent = nullptr) {
    auto* ps = world.Create("Burst", parent)->AddComponent<engine::ParticleSystem>();
    auto& main = ps->Main();
    main.loop = false;
    main.SetDuration(1.0f);
    // Equal ends of the range fix the lifetime at 0.5 s, half the duration, so there is a time
    // when the particles are gone but the system still plays.
    main.startLifetime = {0.5f, 0.5f};
    main.startSpeed = 2.0f;
    main.startSize = {0.2f, 0.4f};
    main.startColor = engine::Color::Red();
    ps->Emission().rateOverTime = 0;
    ps->Emission().bursts = {{0.0f, count}};
    return ps;
}

TEST(ParticleSystemTest, BurstLivesItsLifetimeAndTheSystemEndsAfterItsDuration) {
    engine::testing::TestWorld world(0.05);
    auto* ps = Burst(world, 12);
    world.Step();
    EXPECT_TRUE(ps->IsPlaying());  // plays on awake
    EXPECT_EQ(ps->ParticleCount(), 12);
    for (const engine::Particle& p : ps->Particles()) {
        EXPECT_EQ(p.startColor, engine::Color::Red());
        EXPECT_GE(p.startSize, 0.2f);
        EXPECT_LE(p.startSize, 0.4f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    }
    // The clock is now near 0.65 s: past the 0.5 s lifetime, short of the 1 s duration. The next
    // advance takes it to about 1.15 s, past both.
    world.AdvanceScaled(0.6);
    EXPECT_EQ(ps->ParticleCount(), 0);  // lifetime over
    EXPECT_TRUE(ps->IsPlaying());       // still inside the 1 s duration
    EXPECT_TRUE(ps->IsAlive());
    world.AdvanceScaled(0.5);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FLOAT_EQ(ps->Main().Duration(), 1.0f);

    ps->Play();  // plays again from the start, with a fresh burst
    world.Step();
    EXPECT_EQ(ps->ParticleCount(), 12);
}

TEST(ParticleSystemTest, GravityPullsParticlesDown) {
    engine::testing::TestWorld world(0.02);
    auto* ps = Burst(world, 5);
    // With no start speed, all velocity comes from gravity. At about 9.8 m/s² half a second gives
    // roughly -4.9 m/s and a fall of 1.2 m, so the limits of -4 and -1 leave room for stepping
    // error.
    ps->Main().startSpeed = 0.0f;
    ps->Main().gravityModifier = 1.0f;
    // Outlives the half second simulated here. With the helper's 0.5 s the list could be empty,
    // leaving the loop nothing to check and front() nothing to return.
    ps->Main().startLifetime = 2.0f;
    world.Step();
    world.AdvanceScaled(0.5);
    for (const engine::Particle& p : ps->Particles())
        EXPECT_LT(p.velocity.y, -4.0f);
    EXPECT_LT(ps->WorldPosition(ps->Particles().front()).y, -1.0f);
}

TEST(ParticleSystemTest, LoopingRateAndBurstsRepeatEveryCycle) {
    engine::testing::TestWorld world(0.01);
    auto* ps = Burst(world, 3);
    ps->Main().loop = true;
    // No particle dies within the 2 s, so the live count equals the number emitted.
    ps->Main().startLifetime = 10.0f;
    ps->Emission().rateOverTime = 10;
    world.AdvanceScaled(2.0);
    // Two cycles: 2 x 3 burst particles plus about 20 from the rate.
    EXPECT_NEAR(ps->ParticleCount(), 26, 2);
}

TEST(ParticleSystemTest, StopAndClearReachChildrenUnlessAskedNotTo) {
    engine::testing::TestWorld world(0.05);
    auto* parent = Burst(world, 4);
    auto* child = Burst(world, 6, parent->GetTransform());
    // Looping keeps both systems playing past their 1 s duration, so only the calls under test can
    // stop them.
    parent->Main().loop = child->Main().loop = true;
    world.Step();
    ASSERT_EQ(child->ParticleCount(), 6);

    // false limits the call to the parent; the child must go on playing.
    parent->Stop(false);
    EXPECT_TRUE(parent->IsStopped());
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_EQ(parent->ParticleCount(), 4);  // stopping emission keeps live particles

    parent->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->IsStopped());
    EXPECT_EQ(parent->ParticleCount() + child->ParticleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());

    // Play and Clear are called without arguments here and reach the child by default. The child
    // shows exactly 6 because its old particles were cleared before the new burst.
    parent->Play();
    world.Step();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_EQ(child->ParticleCount(), 6);
    parent->Clear();
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_TRUE(parent->IsAlive());  // still emitting
}

// A pooled burst is played, paused, stopped and cleared again and again with its children: none of
// it allocates, and each call reaches every system of the family, the grandchildren included.
TEST(ParticleSystemTest, FamilyCallsReachEverySystemBelowAndAllocateNothing) {
    engine::testing::TestWorld world(0.05);
    auto* root = Burst(world, 2);
    auto* child = Burst(world, 3, root->GetTransform());
    auto* grandchild = Burst(world, 4, child->GetTransform());
    world.Step();  // first particles: the lists grow to their size once
    const engine::ParticleSystem* family[] = {root, child, grandchild};
    std::uint64_t allocations = 0;
    for (int round = 0; round < 3; ++round) {
        // A new scope each round covers only the calls and the step. Results are held in bools and
        // checked after Count() is read, so nothing the checks allocate can be included.
        engine::testing::AllocationScope scope;
        root->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
        const bool aliveAfterStop = root->IsAlive();
        root->Play();
        const bool allPlaying = child->IsPlaying() && grandchild->IsPlaying();
        root->Pause();
        const bool allPaused = child->IsPaused() && grandchild->IsPaused();
        root->Play();
        // Lets the restarted bursts emit again, so the Clear that follows has particles to remove
        // in all three systems.
        world.Step();
        root->Clear();
        allocations += scope.Count();
        EXPECT_FALSE(aliveAfterStop);
        EXPECT_TRUE(allPlaying);
        EXPECT_TRUE(allPaused);
        for (const engine::ParticleSystem* system : family) {
            EXPECT_TRUE(system->IsPlaying());
            EXPECT_EQ(system->ParticleCount(), 0);
        }
        EXPECT_TRUE(root->IsAlive());
    }
    EXPECT_EQ(allocations, 0u);
}

TEST(TrailRendererTest, DropsPointsAsTheObjectMovesAndForgetsOldOnes) {
    engine::testing::TestWorld world(0.1);
    auto* object = world.Create("Runner");
    auto* trail = object->AddComponent<engine::TrailRenderer>();
    // Far longer than the first six steps of 0.1 s, so no point expires until time is shortened
    // below.
    trail->time = 5.0f;
    trail->minVertexDistance = 0.5f;
    // Each move of 1 exceeds the minimum distance of 0.5, so every step leaves a point, at x = 0,
    // 1, 2 and 3.
    for (int i = 0; i < 4; ++i) {
        object->GetTransform()->SetPosition({static_cast<float>(i), 0, 0});
        world.Step();
    }
    EXPECT_EQ(trail->PositionCount(), 4);
    EXPECT_EQ(trail->Points().back().position, glm::vec3(3, 0, 0));
    // The newest point follows the object; it stays behind once the object is far enough from the
    // point before it, otherwise it is dragged along.
    object->GetTransform()->SetPosition({3.2f, 0, 0});
    // The point at 3 is 1 away from the one at 2, so it stays and a fifth point starts at 3.2.
    // That one is only 0.2 from 3, so the next move drags it to 3.4 and the count stays at 5.
    world.Step();
    EXPECT_EQ(trail->PositionCount(), 5);
    object->GetTransform()->SetPosition({3.4f, 0, 0});
    world.Step();
    EXPECT_EQ(trail->PositionCount(), 5);
    EXPECT_EQ(trail->Points().back().position, glm::vec3(3.4f, 0, 0));
    trail->time = 0.5f;
    // Eight steps make 0.8 s, longer than the new 0.5 s limit. The object stands still, so just
    // the point that follows it is left.
    world.Step(8);
    EXPECT_EQ(trail->PositionCount(), 1);  // everything older than 0.5 s is gone
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
}

}  // namespace
