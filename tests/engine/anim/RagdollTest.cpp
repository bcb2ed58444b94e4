#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "AnimTestRig.h"
#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/PoseMatching.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::ActiveRagdoll;
using engine::HumanBodyBones;
using engine::MuscleGroup;

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(glm::length(engine::PoseMatching::RotationError(a, b)));
}

// A character holding its rest pose (arms out), with a ragdoll built on it. One physics step per
// frame.
class RagdollTest : public ::testing::Test {
protected:
    RagdollTest() : world(0.02), body(world) {
        body.animator->AddState(0, "None", nullptr);
        ragdoll = ActiveRagdoll::Build(*body.rig);
        world.Step();
    }
    int Index(HumanBodyBones bone) const { return ragdoll->FindMuscle(body.Bone(bone)); }
    engine::Transform* Physical(HumanBodyBones bone) const {
        return ragdoll->GetMuscle(Index(bone)).rigidbody->GetTransform();
    }

    engine::testing::TestWorld world;
    animtest::Body body;
    ActiveRagdoll* ragdoll;
};

TEST_F(RagdollTest, MusclesAreGroupedAndWeightsStayInRange) {
    EXPECT_EQ(ragdoll->MuscleCount(), 16);
    EXPECT_EQ(ragdoll->MusclesOf(MuscleGroup::Arm).size(), 4u);
    EXPECT_EQ(ragdoll->MusclesOf(MuscleGroup::Hand).size(), 2u);
    EXPECT_EQ(ragdoll->GetMuscle(Index(HumanBodyBones::LeftHand)).group, MuscleGroup::Hand);
    EXPECT_EQ(ragdoll->GetMuscle(Index(HumanBodyBones::RightLowerArm)).group, MuscleGroup::Arm);
    EXPECT_EQ(ragdoll->GetMuscle(Index(HumanBodyBones::Hips)).parent, -1);
    EXPECT_EQ(ragdoll->GetMuscle(Index(HumanBodyBones::LeftLowerArm)).parent,
              Index(HumanBodyBones::LeftUpperArm));

    ragdoll->SetAllMuscleWeights(0);
    ragdoll->SetMuscleWeights(MuscleGroup::Hand, 1);
    for (int i = 0; i < ragdoll->MuscleCount(); ++i)
        EXPECT_FLOAT_EQ(ragdoll->MuscleWeight(i),
                        ragdoll->GetMuscle(i).group == MuscleGroup::Hand ? 1.0f : 0.0f)
            << ragdoll->GetMuscle(i).name;
    ragdoll->SetMuscleWeight(0, 2.5f);
    EXPECT_FLOAT_EQ(ragdoll->MuscleWeight(0), 1.0f);
    ragdoll->SetMuscleWeight(0, -1.0f);
    EXPECT_FLOAT_EQ(ragdoll->MuscleWeight(0), 0.0f);
    ragdoll->SetMappingWeight(3.0f);
    EXPECT_FLOAT_EQ(ragdoll->MappingWeight(), 1.0f);
}

TEST_F(RagdollTest, MappingWeightBlendsTheShownPoseFromAnimationToPhysics) {
    const glm::vec3 animatedHips = body.Bone(HumanBodyBones::Hips)->Position();
    const glm::vec3 animatedHand = body.Bone(HumanBodyBones::LeftHand)->Position();
    // Limp: the bodies fall and fold while the animation holds its pose.
    ragdoll->SetAllMuscleWeights(0);
    world.Step(25);
    ASSERT_LT(Physical(HumanBodyBones::Hips)->Position().y, animatedHips.y - 0.8f);
    for (float mapping : {0.0f, 0.5f, 1.0f}) {
        ragdoll->SetMappingWeight(mapping);
        world.Step();
        const glm::vec3 physicalHips = Physical(HumanBodyBones::Hips)->Position();
        const glm::vec3 shownHips = body.Bone(HumanBodyBones::Hips)->Position();
        EXPECT_NEAR(glm::length(shownHips - glm::mix(animatedHips, physicalHips, mapping)), 0.0f, 1e-4f)
            << mapping;
        const glm::quat physicalArm = Physical(HumanBodyBones::LeftLowerArm)->Rotation();
        const glm::quat shownArm = body.Bone(HumanBodyBones::LeftLowerArm)->Rotation();
        EXPECT_LT(AngleBetween(shownArm, glm::slerp(glm::quat(1, 0, 0, 0), physicalArm, mapping)), 0.1f)
            << mapping;
    }
    // Fully mapped, the whole figure stands where the bodies are.
    EXPECT_LT(glm::length(body.Bone(HumanBodyBones::LeftHand)->Position() -
                          Physical(HumanBodyBones::LeftHand)->Position()),
              0.05f);
    ragdoll->SetMappingWeight(0.0f);
    world.Step();
    EXPECT_LT(glm::length(body.Bone(HumanBodyBones::LeftHand)->Position() - animatedHand), 1e-4f);
}

// Hangs a figure by its hips (pins off, so only the muscles' rotations act) with the arm and hand
// muscles at one weight, and reports after two seconds how far the left upper arm's body is from
// the animated rotation and how far the left hand's body has sunk below the animated hand.
struct ArmHold {
    float error;
    float droop;
    float chestError;
};

ArmHold HoldArmsWithWeight(float weight) {
    engine::testing::TestWorld w(0.02);
    animtest::Body b(w);
    b.animator->AddState(0, "None", nullptr);
    ActiveRagdoll* r = ActiveRagdoll::Build(*b.rig);
    r->GetMuscle(r->FindMuscle(b.Bone(HumanBodyBones::Hips))).rigidbody->SetIsKinematic(true);
    for (int i = 0; i < r->MuscleCount(); ++i)
        r->SetPinWeight(i, 0);
    r->SetMuscleWeights(MuscleGroup::Arm, weight);
    r->SetMuscleWeights(MuscleGroup::Hand, weight);
    w.Step(100);
    auto physical = [&](HumanBodyBones bone) {
        return r->GetMuscle(r->FindMuscle(b.Bone(bone))).rigidbody.Get();
    };
    return {
        AngleBetween(physical(HumanBodyBones::LeftUpperArm)->Rotation(),
                     b.Bone(HumanBodyBones::LeftUpperArm)->Rotation()),
        b.Bone(HumanBodyBones::LeftHand)->Position().y - physical(HumanBodyBones::LeftHand)->Position().y,
        AngleBetween(physical(HumanBodyBones::Chest)->Rotation(), b.Bone(HumanBodyBones::Chest)->Rotation())};
}

TEST(RagdollMuscles, MuscleWeightDecidesHowFirmlyALimbHoldsTheAnimatedPose) {
    const ArmHold full = HoldArmsWithWeight(1.0f);
    const ArmHold half = HoldArmsWithWeight(0.5f);
    const ArmHold limp = HoldArmsWithWeight(0.0f);
    // Full weight holds the outstretched arm against gravity.
    EXPECT_LT(full.error, 5.0f);
    EXPECT_LT(std::abs(full.droop), 0.05f);
    // Without muscle the arm hangs down to its joint limit.
    EXPECT_GT(limp.error, 60.0f);
    EXPECT_GT(limp.droop, 0.4f);
    // Half weight sits in between.
    EXPECT_GT(half.error, full.error);
    EXPECT_LT(half.error, limp.error);
    // The spine kept its full weight throughout.
    for (const ArmHold& hold : {full, half, limp})
        EXPECT_LT(hold.chestError, 2.0f);
}

TEST_F(RagdollTest, PinnedBodiesFollowTheAnimatedCharacterAcrossTheWorld) {
    // Full muscle and pin weights: the ragdoll keeps up with the walking character.
    for (int frame = 0; frame < 100; ++frame) {
        body.object->GetTransform()->Translate({0, 0, 0.02f}, true);  // 1 unit per second
        world.Step();
    }
    const glm::vec3 lag =
        body.Bone(HumanBodyBones::Hips)->Position() - Physical(HumanBodyBones::Hips)->Position();
    EXPECT_LT(glm::length(lag), 0.25f);
    EXPECT_GT(Physical(HumanBodyBones::Hips)->Position().z, 1.5f);
}

TEST_F(RagdollTest, DestroyedRagdollNoLongerDrivesOrMapsAnything) {
    ragdoll->SetMappingWeight(1.0f);
    world.Step(5);
    engine::GameObject::Destroy(ragdoll->GetGameObject());
    world.Step(5);
    EXPECT_EQ(world.GetWorld().Service<engine::PhysicsWorld>().BodyCount(), 0u);
    // The animation shows again, unmapped.
    EXPECT_NEAR(body.Bone(HumanBodyBones::Hips)->Position().y, 0.95f, 1e-4f);
}

}  // namespace
