/*
 * Checks that hands, feet and head reach for goals on top of the animated pose. A GoalSetter
 * component hands its fields to the animator inside the IK callback, so a test changes those
 * fields, steps the world once and then reads the bones' world positions and rotations. The
 * animation holds the rest pose throughout, which makes any difference from it the work of IK. The
 * last test calls the two-bone solver directly on a leg instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtx/quaternion.hpp>

#include "AnimTestRig.h"
#include "engine/anim/LimbIK.h"

namespace {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::HumanBodyBones;

// Sets goals the way a game component does: inside the IK callback.
class GoalSetter : public engine::Component {
public:
    AvatarIKGoal goal = AvatarIKGoal::LeftHand;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float positionWeight = 1, rotationWeight = 0;
    bool useHint = false;
    glm::vec3 hint{0};
    float hintWeight = 1;
    bool lookAt = false;
    glm::vec3 lookAtPosition{0};
    engine::LimbIK::LookAtWeights look;
    // Grows by one entry per callback and is never emptied here, so a test that compares it clears
    // it first.
    std::vector<int> layersSeen;

    void OnAnimatorIK(int layer) override {
        layersSeen.push_back(layer);
        auto* animator = GetComponent<engine::Animator>();
        animator->SetIKPosition(goal, position);
        animator->SetIKPositionWeight(goal, positionWeight);
        animator->SetIKRotation(goal, rotation);
        animator->SetIKRotationWeight(goal, rotationWeight);
        // The cast works only while the goal and hint enums list the limbs in the same order, so
        // that a hand's goal value is also its elbow's hint value.
        const auto hintId = static_cast<AvatarIKHint>(static_cast<int>(goal));
        if (useHint) {
            animator->SetIKHintPosition(hintId, hint);
            animator->SetIKHintPositionWeight(hintId, hintWeight);
        }
        if (lookAt) {
            animator->SetLookAtWeight(look.weight, look.body, look.head, look.eyes, look.clamp);
            animator->SetLookAtPosition(lookAtPosition);
        }
    }
};

class IKTest : public ::testing::Test {
protected:
    IKTest() : body(world) {
        body.animator->AddState(0, "None", nullptr);  // the rest pose: arms stretched sideways
        setter = body.object->AddComponent<GoalSetter>();
        // With both goal weights at 0 the first Step leaves the rest pose untouched, and tests can
        // record it as the animated reference before raising a weight.
        setter->positionWeight = 0;
        world.Step();
    }
    glm::vec3 Pos(HumanBodyBones bone) const { return body.Bone(bone)->Position(); }

    engine::testing::TestWorld world;
    animtest::Body body;
    GoalSetter* setter;
};

// The tolerance applies to each axis separately, so the distance between the points may be
// slightly larger than eps.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(IKTest, HandAndFootReachTheirTargetsBendingTowardsTheHint) {
    struct Case {
        AvatarIKGoal goal;
        HumanBodyBones mid, end;
        glm::vec3 target, hint;
    };
    const Case cases[] = {
        // Elbow bent behind, then in front.
        {AvatarIKGoal::LeftHand,
         HumanBodyBones::LeftLowerArm,
         HumanBodyBones::LeftHand,
         {-0.45f, 1.1f, 0.2f},
         {-0.4f, 1.3f, -0.6f}},
        {AvatarIKGoal::LeftHand,
         HumanBodyBones::LeftLowerArm,
         HumanBodyBones::LeftHand,
         {-0.45f, 1.1f, 0.2f},
         {-0.4f, 1.3f, 0.9f}},
        {AvatarIKGoal::RightHand,
         HumanBodyBones::RightLowerArm,
         HumanBodyBones::RightHand,
         {0.3f, 1.5f, 0.3f},
         {0.5f, 1.0f, 0.0f}},
        // A squatting leg with the knee to the front, then to the back.
        {AvatarIKGoal::LeftFoot,
         HumanBodyBones::LeftLowerLeg,
         HumanBodyBones::LeftFoot,
         {-0.1f, 0.35f, 0.1f},
         {-0.1f, 0.6f, 1.0f}},
        {AvatarIKGoal::RightFoot,
         HumanBodyBones::RightLowerLeg,
         HumanBodyBones::RightFoot,
         {0.1f, 0.35f, 0.0f},
         {0.1f, 0.6f, -1.0f}},
    };
    // The same setter serves all cases. When the goal moves to another limb, the previous limb is
    // no longer set and falls back to its animated pose.
    for (const Case& c : cases) {
        setter->goal = c.goal;
        setter->position = c.target;
        setter->positionWeight = 1;
        setter->useHint = true;
        setter->hint = c.hint;
        world.Step();
        ExpectNear(Pos(c.end), c.target, 1e-3f);
        // The middle joint lies on the hint's side of the line from the limb's root to the target.
        const glm::vec3 root =
            body.Bone(static_cast<HumanBodyBones>(static_cast<int>(c.mid) - 2))->Position();
        // The root lookup above subtracts 2 because the bone enum alternates left and right: the
        // upper bone of a limb comes two values before the lower bone on the same side. Reordering
        // that enum would pick the wrong root.
        const glm::vec3 axis = glm::normalize(c.target - root);
        // Removes the part of the offset that runs along the root-to-target line and keeps the
        // sideways part. Two points whose sideways parts have a positive dot product lie on the
        // same side of the line.
        auto side = [&](const glm::vec3& p) {
            const glm::vec3 v = p - root;
            return v - axis * glm::dot(v, axis);
        };
        EXPECT_GT(glm::dot(side(Pos(c.mid)), side(c.hint)), 0.0f) << "mid joint bends away from the hint";
        // Bone lengths survive the solve.
        EXPECT_NEAR(glm::length(Pos(c.end) - Pos(c.mid)), glm::length(body.rig->RestLocalPosition(c.end)),
                    1e-4f);
    }
}

TEST_F(IKTest, OutOfReachTargetStraightensTheLimbTowardsIt) {
    // About three units to the side, while the arm is only 0.54 long.
    setter->position = {-3.0f, 1.33f + 1.0f, 0};
    setter->positionWeight = 1;
    world.Step();
    const glm::vec3 shoulder = Pos(HumanBodyBones::LeftUpperArm);
    const glm::vec3 toHand = glm::normalize(Pos(HumanBodyBones::LeftHand) - shoulder);
    const glm::vec3 toTarget = glm::normalize(setter->position - shoulder);
    // A dot product of 0.9999 allows less than one degree between the two directions.
    EXPECT_GT(glm::dot(toHand, toTarget), 0.9999f);
    // The hand ends at the full length of upper and lower arm, 0.28 + 0.26 = 0.54, which is
    // possible only with a straight elbow.
    EXPECT_NEAR(glm::length(Pos(HumanBodyBones::LeftHand) - shoulder), 0.28f + 0.26f, 1e-3f);
}

TEST_F(IKTest, PositionWeightBlendsBetweenAnimatedAndTargetPosition) {
    const glm::vec3 animated = Pos(HumanBodyBones::LeftHand);
    const glm::vec3 target{-0.4f, 1.05f, 0.25f};
    for (float w : {0.0f, 0.5f, 1.0f}) {
        setter->position = target;
        setter->positionWeight = w;
        world.Step();
        // Each weight is measured from the same animated position, not from the previous frame's
        // result, so the pose must be evaluated afresh before IK each frame. At 0.5 the hand is
        // halfway along the straight line to the target.
        ExpectNear(Pos(HumanBodyBones::LeftHand), glm::mix(animated, target, w), 1e-3f);
    }
}

TEST_F(IKTest, RotationWeightBlendsTheEndBoneTowardsTheGoalRotation) {
    setter->position = {-0.45f, 1.1f, 0.2f};
    const glm::quat goal = engine::Transform::FromEuler({30, 60, 0});
    setter->rotation = goal;
    setter->rotationWeight = 0;
    world.Step();
    // The rotation the hand has without any rotation goal, and so the starting point of the blend.
    const glm::quat carried = body.Bone(HumanBodyBones::LeftHand)->Rotation();
    for (float w : {0.5f, 1.0f}) {
        setter->rotationWeight = w;
        world.Step();
        const glm::quat expected = glm::slerp(carried, goal, w);
        // The magnitude is compared because q and -q describe the same rotation.
        EXPECT_GT(std::abs(glm::dot(body.Bone(HumanBodyBones::LeftHand)->Rotation(), expected)), 0.9999f)
            << w;
    }
}

TEST_F(IKTest, GoalsLapseWhenNoLongerSetAndOnlyIKLayersAreCalledBack) {
    const glm::vec3 animated = Pos(HumanBodyBones::LeftHand);
    setter->position = {-0.4f, 1.05f, 0.25f};
    setter->positionWeight = 1;
    world.Step();
    ASSERT_GT(glm::length(Pos(HumanBodyBones::LeftHand) - animated), 0.1f);
    // A disabled component gets no IK callback, so nothing sets the goal this frame. The hand must
    // return to the animation although the last weight given was 1.
    setter->SetEnabled(false);
    world.Step();
    ExpectNear(Pos(HumanBodyBones::LeftHand), animated, 1e-4f);

    setter->SetEnabled(true);
    // The last argument turns the layer's IK callback on; the NoIK layer below passes false and
    // must be missing from the log.
    const int second = body.animator->AddLayer("Second", 1.0f, true);
    body.animator->AddLayer("NoIK", 1.0f, false);
    body.animator->AddState(second, "None", nullptr);
    // Drops the entries of earlier frames, so the comparison covers one frame: one call per IK
    // layer, in layer order.
    setter->layersSeen.clear();
    world.Step();
    EXPECT_EQ(setter->layersSeen, (std::vector<int>{0, second}));
}

TEST_F(IKTest, LookAtTurnsTheHeadWithinTheClampCone) {
    const glm::vec3 head = Pos(HumanBodyBones::Head);
    struct Case {
        float targetAngle;  // about Y from the body's forward, degrees
        float clamp;
        float weight;
        float expectedAngle;
    };
    // The expected angles follow a limit of (1 - clamp) * 180 degrees: clamp 0 allows 180, 0.5
    // allows 90 and 1 allows none. A target at 150 with clamp 0.5 therefore stops at 90, while one
    // at exactly 90 is still reached. The last row shows that overall weight 0 switches the turn
    // off.
    const Case cases[] = {
        {60, 0.0f, 1.0f, 60},   {90, 0.5f, 1.0f, 90}, {150, 0.5f, 1.0f, 90},
        {150, 0.0f, 1.0f, 150}, {60, 1.0f, 1.0f, 0},  {60, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        setter->lookAt = true;
        // Body weight 0 leaves the whole turn to the head and eyes. The spine stays still, so the
        // head position recorded above remains the right centre for the targets.
        setter->look = {c.weight, 0.0f, 1.0f, 1.0f, c.clamp};
        const glm::vec3 dir =
            glm::angleAxis(glm::radians(c.targetAngle), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
        setter->lookAtPosition = head + dir * 3.0f;
        world.Step();
        const glm::vec3 facing = body.Bone(HumanBodyBones::Head)->Forward();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that. The resulting angle has no sign, which is why the side is
        // checked separately below.
        const float angle =
            glm::degrees(std::acos(std::clamp(glm::dot(facing, glm::vec3(0, 0, 1)), -1.0f, 1.0f)));
        EXPECT_NEAR(angle, c.expectedAngle, 0.5f) << c.targetAngle << " clamp " << c.clamp;
        if (c.expectedAngle > 0) {
            // Turning happens towards the target's side, and the eyes look where the head looks.
            EXPECT_GT(facing.x, 0.1f);
            EXPECT_GT(glm::dot(body.Bone(HumanBodyBones::LeftEye)->Forward(), facing), 0.99f);
        }
    }
}

TEST_F(IKTest, LookAtBodyWeightSharesTheTurnWithTheSpine) {
    setter->lookAt = true;
    // The body takes the full turn, head and eyes add none, and clamp 0 sets no limit.
    setter->look = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    setter->lookAtPosition = Pos(HumanBodyBones::Head) + glm::vec3(3, 0, 0);
    world.Step();
    const glm::vec3 chestFacing = body.Bone(HumanBodyBones::Chest)->Forward();
    // The target lies straight along +X, and a forward x above 0.5 means the chest has turned at
    // least 30 degrees towards it.
    EXPECT_GT(chestFacing.x, 0.5f);
    // The head itself adds nothing on top of the body.
    EXPECT_GT(glm::dot(body.Bone(HumanBodyBones::Head)->Forward(), chestFacing), 0.9999f);
}

TEST(LimbIKSolver, StraightLimbWithoutHintBendsTheDefaultWay) {
    engine::testing::TestWorld world;
    animtest::Body body(world);
    body.animator->AddState(0, "None", nullptr);
    world.Step();
    engine::Transform* upper = body.Bone(HumanBodyBones::LeftUpperLeg);
    engine::Transform* mid = body.Bone(HumanBodyBones::LeftLowerLeg);
    engine::Transform* end = body.Bone(HumanBodyBones::LeftFoot);
    engine::LimbIK::TwoBoneGoal goal;
    // The target is nearer to the hip than the straight leg is long, so the knee has to bend. A
    // straight limb defines no bending plane of its own and no hint is given, which leaves
    // fallbackBend to choose the direction.
    goal.position = upper->Position() + glm::vec3(0, -0.6f, 0);
    goal.positionWeight = 1;
    goal.fallbackBend = {0, 0, 1};
    // Runs after the Step and with no frame following it, so the animation does not overwrite the
    // solved pose.
    engine::LimbIK::SolveTwoBone(*upper, *mid, *end, goal);
    ExpectNear(end->Position(), goal.position, 1e-3f);
    EXPECT_GT(mid->Position().z, 0.1f);  // the knee goes forwards
}

}  // namespace
