/*
 * Checks a bone chain that trails behind its parent, waves on its own and keeps the bend of its
 * segments within an angle limit. Each test builds a Tongue in a fresh TestWorld, turns the head
 * or sets the wave, then steps the world and reads the bends back. The Step has to come before the
 * reading, as the chain is moved by frames and not by the setters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/TailChain.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::TailChain;
using engine::Transform;

// A head with a three-segment tongue sticking out forwards.
struct Tongue {
    explicit Tongue(engine::testing::TestWorld& world) {
        head = world.Create("Head")->GetTransform();
        Transform* parent = head;
        for (int i = 0; i < 4; ++i) {
            Transform* t = world.Create("Tongue" + std::to_string(i), parent)->GetTransform();
            t->SetLocalPosition({0, 0, 0.1f});
            bones.push_back(t);
            parent = t;
        }
        // Added last, when the other bones already hang below the first one. Four bones give three
        // segments, one between each neighbouring pair.
        tail = bones[0]->GetGameObject()->AddComponent<TailChain>();
    }
    // Takes the worst segment, because the limit holds for each segment and not for their sum.
    float MaxBend() const {
        float most = 0;
        for (int i = 0; i < tail->SegmentCount(); ++i)
            most = std::max(most, tail->SegmentBend(i));
        return most;
    }
    Transform* head;
    std::vector<Transform*> bones;
    TailChain* tail;
};

TEST(TailChain, LagsBehindATurnButNeverBendsPastTheAngleLimit) {
    for (float limit : {30.0f, 60.0f, 87.0f}) {
        engine::testing::TestWorld world;
        Tongue tongue(world);
        tongue.tail->SetAngleLimit(limit);
        world.Step(10);
        EXPECT_EQ(tongue.tail->SegmentCount(), 3);
        EXPECT_LT(tongue.MaxBend(), 1e-3f);
        // A sharp turn of the head: the tongue trails behind it.
        float most = 0;
        for (int frame = 0; frame < 20; ++frame) {
            // The head gains 25 degrees every frame, 500 in all, so the chain gets no frame in
            // which to catch up.
            tongue.head->SetEulerAngles({0, 25.0f * static_cast<float>(frame + 1), 0});
            world.Step();
            most = std::max(most, tongue.MaxBend());
            ASSERT_LE(tongue.MaxBend(), limit + 1e-3f) << "limit " << limit;
        }
        // This floor is 24 degrees for all three limits, since 25 is below 30, 60 and 87.
        EXPECT_GT(most, std::min(limit, 25.0f) - 1.0f) << "limit " << limit;
        if (limit < 60.0f) {
            EXPECT_NEAR(most, limit, 1e-3f);
        }
        // The chain keeps its segment lengths.
        EXPECT_NEAR(glm::length(tongue.bones[3]->Position() - tongue.bones[2]->Position()), 0.1f, 1e-4f);
        // Held still, it settles back along its rest direction.
        world.Step(120);
        EXPECT_LT(tongue.MaxBend(), 0.5f);
        EXPECT_GT(glm::dot(tongue.bones[0]->Forward(), tongue.head->Forward()), 0.999f);
    }
}

TEST(TailChain, WritableLimitNarrowsTheWaggingSwing) {
    engine::testing::TestWorld world;
    Tongue tongue(world);
    tongue.tail->SetWaveAmplitude(40.0f);
    tongue.tail->SetWaveFrequency(1.0f);
    auto maxBendOverASecond = [&] {
        float most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            world.Step();
            most = std::max(most, tongue.MaxBend());
        }
        return most;
    };
    tongue.tail->SetAngleLimit(87.0f);
    EXPECT_GT(maxBendOverASecond(), 30.0f);
    tongue.tail->SetAngleLimit(30.0f);
    EXPECT_NEAR(maxBendOverASecond(), 30.0f, 1e-3f);
    tongue.tail->SetAngleLimit(500.0f);
    EXPECT_FLOAT_EQ(tongue.tail->AngleLimit(), 180.0f);
}

TEST(TailChain, DisablingStraightensTheChain) {
    engine::testing::TestWorld world;
    Tongue tongue(world);
    tongue.tail->SetWaveAmplitude(40.0f);
    world.Step(10);
    // Without a real bend here, the straightness check below would pass even if disabling did
    // nothing.
    ASSERT_GT(tongue.MaxBend(), 1.0f);
    tongue.tail->SetEnabled(false);
    world.Step();
    EXPECT_GT(glm::dot(tongue.bones[2]->Forward(), tongue.head->Forward()), 0.9999f);
}

}  // namespace
