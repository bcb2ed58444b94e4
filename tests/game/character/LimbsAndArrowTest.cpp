/*
 * Tests the limb IK weights, the animation switching and the navigation arrow, each in a small
 * world that advances by 0.02 s per step. The limb tests share a humanoid body built by the
 * fixture; they change weights or ask for fades, step the world, then read the weights or the
 * resulting bone poses. The arrow test builds its own world, with a head to follow and a goal to
 * point at. Durations turn into steps at 50 per second, and many checks wait one step longer than
 * the duration so that the fade has surely ended.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game/character/AnimationBehaviour.h"
#include "game/character/CharacterBehaviour.h"
#include "game/character/NavigationBehaviour.h"
#include "game/character/PolyIk.h"

namespace {

using engine::HumanBodyBones;
using Game::Scripts::Character::AnimationBehaviour;
using Game::Scripts::Character::AnimationType;
using Game::Scripts::Character::IkTarget;
using Game::Scripts::Character::NavigationBehaviour;
using Game::Scripts::Character::PlayerBehaviour;
using Game::Scripts::Character::PolyIk;

// A plain humanoid with an animator (None, Idle, Running states), IK on the base layer and the
// body components of the character.
class LimbsTest : public ::testing::Test {
protected:
    LimbsTest() {
        body = world.Create("Body");
        // The humanoid rig has to be on the body before the world first steps, because PolyIk
        // switches itself off on a rig that isn't humanoid, as NonHumanoidRigDisablesTheIk shows.
        rig = engine::HumanoidRig::Build(body);
        animator = body->AddComponent<engine::Animator>();
        animator->AddState(0, "None", nullptr);
        animator->AddState(0, "Idle", nullptr);
        auto running = std::make_shared<engine::AnimationClip>("Running", 1.0f, true);
        // Both keys hold the same zero rotation, so Running has a playing time that can be
        // measured but leaves the leg still.
        running->AddRotationKey(HumanBodyBones::LeftUpperLeg, 0, {0, 0, 0});
        running->AddRotationKey(HumanBodyBones::LeftUpperLeg, 1, {0, 0, 0});
        animator->AddState(0, "Running", running);
        animator->SetIKPass(0, true);
        ik = body->AddComponent<PolyIk>();
        player = body->AddComponent<PlayerBehaviour>();
        // The component references are wired by hand and before the first Step, so the components
        // never go through a frame without them.
        player->_polyIk = ik;
        player->_animator = animator;
        world.Step();
    }
    // Sets all eleven weights: four for position, four for rotation and three for the gaze. A
    // weight added to PolyIk needs a place here and in the list that ToggleAllOff checks, or it
    // goes untested.
    void AllWeights(float w) {
        ik->leftHandWeight = ik->rightHandWeight = ik->leftFootWeight = ik->rightFootWeight = w;
        ik->rotationWeightLeftHand = ik->rotationWeightRightHand = w;
        ik->rotationWeightLeftFoot = ik->rotationWeightRightFoot = w;
        ik->lookAtWeight = ik->lookAtHeadWeight = ik->LookAtEyesWeight = w;
    }

    // The raw pointers below refer to objects created through this world and are of use only while
    // it lives.
    engine::testing::TestWorld world{0.02};
    engine::GameObject* body;
    engine::HumanoidRig* rig;
    engine::Animator* animator;
    PolyIk* ik;
    PlayerBehaviour* player;
};

TEST_F(LimbsTest, ToggleAllOffFadesEveryGoalToZeroAtOnce) {
    // Raising everything to 1 first makes the zeros below meaningful, since they can then only
    // come from Initialize.
    AllWeights(1);
    player->Initialize();  // the body starts with every goal off
    world.Step();
    for (float w :
         {ik->leftHandWeight, ik->rightHandWeight, ik->leftFootWeight, ik->rightFootWeight,
          ik->rotationWeightLeftHand, ik->rotationWeightRightHand, ik->rotationWeightLeftFoot,
          ik->rotationWeightRightFoot, ik->lookAtWeight, ik->lookAtHeadWeight, ik->LookAtEyesWeight})
        EXPECT_FLOAT_EQ(w, 0.0f);
}

TEST_F(LimbsTest, SmoothHandsRaiseOverTheDurationAndKeepRotationWeights) {
    AllWeights(0);
    // An odd starting value works as a marker: had the hand fade touched rotation, 0.3 would have
    // moved towards 1. The final argument of false is what keeps the rotation weights out of it.
    ik->rotationWeightLeftHand = 0.3f;
    ik->ToggleSmooth(IkTarget::Hands, true, 0.5f, false);
    // 12 steps are 0.24 s of the 0.5 s fade, so the weight must be partway. The 14 steps further
    // down bring the total to 26, one more than the 25 that the fade needs.
    world.Step(12);
    EXPECT_GT(ik->leftHandWeight, 0.3f);
    EXPECT_LT(ik->leftHandWeight, 1.0f);
    EXPECT_FLOAT_EQ(ik->leftHandWeight, ik->rightHandWeight);
    world.Step(14);
    EXPECT_FLOAT_EQ(ik->leftHandWeight, 1.0f);
    EXPECT_FLOAT_EQ(ik->rightHandWeight, 1.0f);
    EXPECT_FLOAT_EQ(ik->rotationWeightLeftHand, 0.3f);
    EXPECT_FLOAT_EQ(ik->rotationWeightRightHand, 0.0f);
    EXPECT_FLOAT_EQ(ik->leftFootWeight, 0.0f) << "feet untouched";

    // A new fade replaces the running one from the weight reached; feet always move rotation.
    ik->ToggleSmooth(IkTarget::Feet | IkTarget::Hands, false, 0.2f, true);
    world.Step(11);
    EXPECT_FLOAT_EQ(ik->leftHandWeight, 0.0f);
    // This time the last argument is true, so the hand's rotation weight fades from 0.3 to 0 along
    // with its position weight.
    EXPECT_FLOAT_EQ(ik->rotationWeightLeftHand, 0.0f);
    ik->ToggleSmooth(IkTarget::Feet, true, 0.2f, false);
    world.Step(11);
    EXPECT_FLOAT_EQ(ik->rotationWeightLeftFoot, 1.0f);
    ik->ToggleSmooth(IkTarget::Head, true, 0.1f, false);
    // The head fade of 0.1 s takes 5 steps, plus one to spare. The Head target drives the gaze
    // weights and not those of a limb.
    world.Step(6);
    EXPECT_FLOAT_EQ(ik->lookAtWeight, 1.0f);
    EXPECT_FLOAT_EQ(ik->LookAtEyesWeight, 1.0f);
}

TEST_F(LimbsTest, WeightedHandGoalPullsTheHandToItsTarget) {
    engine::Transform* hand = rig->GetBone(HumanBodyBones::LeftHand);
    engine::Transform* shoulder = rig->GetBone(HumanBodyBones::LeftUpperArm);
    auto* target = world.Create("Target")->GetTransform();
    // The target lies about 0.37 from the shoulder, the root of 0.01 + 0.09 + 0.04, which has to
    // stay within the arm's reach for the hand to arrive.
    target->SetPosition(shoulder->Position() + glm::vec3(0.1f, -0.3f, 0.2f));
    ik->LeftHandTarget = target;
    AllWeights(0);
    world.Step();
    // With zero weight the hand must stay well away from the target, otherwise the closeness check
    // after raising the weight would prove nothing.
    EXPECT_GT(glm::distance(hand->Position(), target->Position()), 0.2f);
    ik->leftHandWeight = 1;
    world.Step();
    EXPECT_LT(glm::distance(hand->Position(), target->Position()), 0.01f);
    // The weight is still 1 here, so the switch alone has to release the hand. It also shows that
    // the pulled pose doesn't carry over into later frames.
    ik->leftHandIk = false;
    world.Step();
    EXPECT_GT(glm::distance(hand->Position(), target->Position()), 0.2f)
        << "a switched-off limb is left alone";
}

TEST_F(LimbsTest, RotationOffsetsTurnTheirBoneInTheIkPass) {
    ik->OffsetSpine(HumanBodyBones::Chest, {0, 0, 30});
    world.Step();
    ASSERT_EQ(ik->rotationOffsets.size(), 1u);
    const glm::quat chest = rig->GetBone(HumanBodyBones::Chest)->LocalRotation();
    // A full 30 degree turn would give w = cos 15 = 0.966. The limit only asks for a turn of more
    // than about 1.6 degrees, so the test doesn't pin the exact angle.
    EXPECT_LT(std::abs(chest.w), 0.9999f) << "the chest is turned away from its rest";
}

TEST_F(LimbsTest, NonHumanoidRigDisablesTheIk) {
    engine::GameObject* prop = world.Create("Prop");
    // No humanoid rig is built for this object, only a bare animator, and that is the case PolyIk
    // must detect.
    prop->AddComponent<engine::Animator>();
    PolyIk* propIk = prop->AddComponent<PolyIk>();
    world.Step();
    EXPECT_FALSE(propIk->Enabled());
    EXPECT_TRUE(world.Logs().Contains("The rig needs to be humanoid for this script to work"));
}

TEST_F(LimbsTest, ChangingToTheCurrentAnimationDoesNotRestartIt) {
    AnimationBehaviour* animation = player->Animation();
    ASSERT_NE(animation, nullptr);
    // State names are looked up with this layer prefix, dot included, as in "Base Layer.Running"
    // below.
    EXPECT_EQ(AnimationBehaviour::BaseLayer(), "Base Layer.");
    animation->ChangeAnimation(AnimationType::Running);
    world.Step(30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Running"));
    // A restart would drop the normalized time back towards zero, so it must keep growing past
    // this value after the repeated request.
    const float played = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animation->ChangeAnimation(AnimationType::Running);
    world.Step(1);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, played);
    animation->ChangeAnimation(AnimationType::Idle);
    world.Step(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    // Together with the step before, this gives the blend to Idle 0.22 s to finish; a longer
    // transition would need more steps here.
    world.Step(10);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
}

TEST(NavigationArrowTest, PointsAtItsTargetFollowsTheHeadAndPulses) {
    engine::testing::TestWorld world{0.02};
    engine::GameObject* head = world.Create("Head");
    head->GetTransform()->SetPosition({2, 1, 3});
    engine::GameObject* arrowObject = world.Create("Arrow");
    auto* arrow = arrowObject->AddComponent<NavigationBehaviour>();
    arrow->_followTarget = head->GetTransform();
    // The arrow is hidden first, so that the active check after SetTarget shows that setting a
    // target switches it on.
    arrow->Toggle(false);
    engine::GameObject* goal = world.Create("Goal");
    // The arrow will hover at (2, 1, 2), so this goal lies 10 along x, 4 higher and level in z.
    // With the height ignored, the direction is exactly (1, 0, 0).
    goal->GetTransform()->SetPosition({12, 5, 2});
    world.Step();

    arrow->SetTarget(goal->GetTransform());
    EXPECT_TRUE(arrowObject->ActiveSelf());
    EXPECT_FLOAT_EQ(arrowObject->GetTransform()->LocalScale().x, 5.0f) << "the pulse starts small";
    world.Step(2);
    const glm::vec3 forward = arrowObject->GetTransform()->Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << "points along the ground towards the goal";
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
    const glm::vec3 at = arrowObject->GetTransform()->Position();
    EXPECT_NEAR(glm::distance(at, glm::vec3(2, 1, 2)), 0.0f, 1e-4f) << "head plus the follow offset";
    // With the 2 steps above this makes 25, or 0.5 s, when the scale peaks at 10. Another 25 bring
    // it back to 5, so a whole pulse lasts one second.
    world.Step(23);
    EXPECT_NEAR(arrowObject->GetTransform()->LocalScale().x, 10.0f, 0.05f);
    world.Step(25);
    EXPECT_NEAR(arrowObject->GetTransform()->LocalScale().x, 5.0f, 0.05f) << "and back";
    arrow->Toggle(false);
    EXPECT_FALSE(arrowObject->ActiveSelf());
}

}  // namespace
