/*
 * Drives an Animator through its states, fades and layers, and reads the outcome back as state
 * info and as the angle of one arm. The fixture's clips hold that arm at 0, 90 or -90 degrees, so
 * a blend weight shows directly as an angle. Time moves either through world.Step, which runs
 * whole 0.1-second frames, or through Update, which evaluates the animator alone by a given time.
 * A Play or CrossFade request shows in the state info only after one of these has run. The last
 * test builds its own world to find where evaluation falls within a frame.
 */
#include <gtest/gtest.h>

#include "AnimTestRig.h"

namespace {

using engine::Animator;
using engine::HumanBodyBones;

class AnimatorTest : public ::testing::Test {
protected:
    // State A is added first, and it is the one that plays after the first Step when no test has
    // asked for another, so tests that begin with a bare Step start from an arm angle of 0.
    AnimatorTest() : world(0.1), body(world) {
        animator().AddState(0, "A", animtest::ArmHold("A", 0));
        animator().AddState(0, "B", animtest::ArmHold("B", 90));
        animator().AddState(0, "C", animtest::ArmHold("C", -90));
        animator().AddState(0, "None", nullptr);
        animator().AddState(0, "Idle", engine::ProceduralClips::Idle());
        animator().AddState(0, "Running", engine::ProceduralClips::Run());
    }
    Animator& animator() { return *body.animator; }
    // Must stay declared before body: members are built in declaration order, and body creates its
    // object in this world.
    engine::testing::TestWorld world;
    animtest::Body body;
};

TEST_F(AnimatorTest, StatesAreKnownByFullPathAndShortName) {
    world.Step();
    auto info = animator().GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Base Layer.A"));
    EXPECT_TRUE(info.IsName("A"));
    EXPECT_FALSE(info.IsName("Base Layer.B"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.A"));

    // The loop ends on None, a state without a clip, which still has to report its name and a
    // start time of 0.
    for (const char* state : {"Base Layer.Idle", "Base Layer.Running", "Base Layer.None"}) {
        animator().Play(state);
        animator().Update(0);
        EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName(state)) << state;
        EXPECT_FLOAT_EQ(animator().GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << state;
    }
    // An explicit start time, as a fraction of the state's length.
    animator().Play("Idle", 0, 0.25f);
    // A quarter of the 2-second Idle loop is 0.5 s in; the zero-length update applies the request
    // without adding to that time.
    animator().Update(0);
    EXPECT_FLOAT_EQ(animator().GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(animator().GetCurrentAnimatorStateInfo(0).length, 2.0f);
    // Puts a known state in place first, so that the refused request below can be seen to leave it
    // playing.
    animator().Play("Base Layer.None");
    animator().Update(0);
    // An unknown state is refused with a warning and changes nothing.
    animator().Play("Base Layer.Jump");
    animator().Update(0);
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("Base Layer.None"));
    EXPECT_TRUE(world.Logs().Contains("State could not be found"));
}

TEST_F(AnimatorTest, RequestsTakeEffectAtTheNextEvaluationAndUpdateZeroAppliesThem) {
    world.Step();
    animator().Play("Base Layer.B");
    // Both the state info and the pose still show A here, because Play has only stored the
    // request.
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_NEAR(animtest::ArmAngle(animator()), 0.0f, 1e-3f);
    animator().Update(0);
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(animtest::ArmAngle(animator()), 90.0f, 1e-3f);
}

TEST_F(AnimatorTest, CrossFadeBlendsByNormalisedTransitionTime) {
    world.Step();
    // 0.5 of the 1-second source state: a half-second fade, 0.2 of it per 0.1-second frame.
    animator().CrossFade("Base Layer.B", 0.5f, 0);
    struct Case {
        int frames;
        float weight;
    };
    // The frame counts add up: after 1, 2 and 4 frames the fade has run 0.1, 0.2 and 0.4 s of its
    // 0.5 s, which gives weights 0.2, 0.4 and 0.8 and arm angles of 18, 36 and 72 degrees. Until
    // the fade ends, the source stays the current state and the destination is the next one.
    for (Case c : {Case{1, 0.2f}, Case{1, 0.4f}, Case{2, 0.8f}}) {
        world.Step(c.frames);
        ASSERT_TRUE(animator().IsInTransition(0));
        EXPECT_NEAR(animator().GetAnimatorTransitionInfo(0).normalizedTime, c.weight, 1e-4f);
        EXPECT_NEAR(animtest::ArmAngle(animator()), 90.0f * c.weight, 0.05f);
        EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("A"));
        EXPECT_TRUE(animator().GetNextAnimatorStateInfo(0).IsName("B"));
    }
    // The fifth frame brings the fade to 0.5 s, its full length, so B becomes the current state
    // and the transition is over.
    world.Step();
    EXPECT_FALSE(animator().IsInTransition(0));
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("Base Layer.B"));
    EXPECT_NEAR(animtest::ArmAngle(animator()), 90.0f, 1e-3f);
    // The destination started at time 0 and ran through the fade.
    EXPECT_NEAR(animator().GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeUsesSeconds) {
    world.Step();
    animator().CrossFadeInFixedTime("B", 0.2f, 0);
    // One 0.1-second frame is half of the 0.2-second fade, and the second Step below completes it.
    world.Step();
    EXPECT_NEAR(animator().GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(animator().GetAnimatorTransitionInfo(0).duration, 0.2f, 1e-6f);
    world.Step();
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST_F(AnimatorTest, CrossFadeToThePlayingStateDoesNotRestartIt) {
    world.Step(3);
    const float before = animator().GetCurrentAnimatorStateInfo(0).normalizedTime;
    // A is already playing, so the request must neither open a transition nor reset the time. One
    // more 0.1-second frame of the 1-second clip then adds 0.1 to the normalised time, as it would
    // without the request.
    animator().CrossFade("Base Layer.A", 0.1f, 0);
    world.Step();
    EXPECT_FALSE(animator().IsInTransition(0));
    EXPECT_NEAR(animator().GetCurrentAnimatorStateInfo(0).normalizedTime, before + 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, InterruptedFadeContinuesFromThePoseReached) {
    world.Step();
    animator().CrossFade("B", 0.5f, 0);
    world.Step(2);  // 40 % of the way: 36 degrees
    animator().CrossFade("C", 0.5f, 0);
    world.Step(1);  // 20 % from 36 towards -90
    // The new fade starts from the blended pose, not from A or B: 36 - 126 * 0.2 = 10.8 degrees.
    // Starting from A would give -18 and from B 54, so the angle tells the three apart.
    EXPECT_NEAR(animtest::ArmAngle(animator()), 36.0f + (-90.0f - 36.0f) * 0.2f, 0.1f);
    EXPECT_TRUE(animator().GetNextAnimatorStateInfo(0).IsName("C"));
    // Four more frames complete the five that the second fade needs.
    world.Step(4);
    EXPECT_NEAR(animtest::ArmAngle(animator()), -90.0f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndFades) {
    animator().Play("Idle");  // a 2-second loop
    world.Step();
    const float start = animator().GetCurrentAnimatorStateInfo(0).normalizedTime;
    world.Step(10);
    // Ten frames are 1 s, half of the 2-second loop.
    EXPECT_NEAR(animator().GetCurrentAnimatorStateInfo(0).normalizedTime - start, 0.5f, 1e-4f);
    animator().SetSpeed(2.0f);
    world.Step(10);
    // At double speed the next ten frames play 2 s, a whole loop, so the total is 0.5 + 1.0. The
    // normalised time counts on past 1 when the clip loops instead of wrapping back to 0.
    EXPECT_NEAR(animator().GetCurrentAnimatorStateInfo(0).normalizedTime - start, 1.5f, 1e-4f);

    animator().Play("A");
    world.Step();
    animator().CrossFade("B", 0.4f,
                         0);  // 0.4 s of fade; at double speed a 0.1-second frame covers half of it
    world.Step();
    EXPECT_NEAR(animator().GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
    // Speed 0 stops the fade as well as the clips, so five further frames leave it at the halfway
    // point.
    animator().SetSpeed(0.0f);
    world.Step(5);
    EXPECT_NEAR(animator().GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, UpperLayerOverridesByItsWeight) {
    // The base layer holds A at 0 degrees and this layer holds B at 90, so weight 0.5 shows 45 and
    // weight 1 hides the base layer's arm completely. B plays here without a Play call, as the
    // first state added to the layer.
    const int upper = animator().AddLayer("Upper", 0.5f);
    animator().AddState(upper, "B", animtest::ArmHold("B", 90));
    world.Step();
    EXPECT_NEAR(animtest::ArmAngle(animator()), 45.0f, 0.05f);
    animator().SetLayerWeight(upper, 1.0f);
    world.Step();
    EXPECT_NEAR(animtest::ArmAngle(animator()), 90.0f, 1e-3f);
    // The full path starts with the layer's own name, so this B is distinct from the base layer's.
    EXPECT_TRUE(animator().GetCurrentAnimatorStateInfo(upper).IsName("Upper.B"));
}

TEST_F(AnimatorTest, ProceduralClipsMoveTheRigAndLoop) {
    engine::Transform* leftLeg = body.Bone(HumanBodyBones::LeftUpperLeg);
    engine::Transform* rightLeg = body.Bone(HumanBodyBones::RightUpperLeg);
    animator().Play("Running");
    // The cycle takes 0.66 s, and 0.66 / 4 = 0.165. Update is called directly because whole
    // 0.1-second frames could not land on that moment.
    animator().Update(0.165f);  // a quarter cycle: legs apart
    // The distance between two unit vectors grows with the angle between them; 0.5 corresponds to
    // about 29 degrees.
    const float apart = glm::length(leftLeg->Forward() - rightLeg->Forward());
    EXPECT_GT(apart, 0.5f);
    // A full cycle later the pose repeats.
    const glm::quat quarter = leftLeg->LocalRotation();
    // A quaternion and its negative are the same rotation, so the dot product is compared by
    // magnitude.
    animator().Update(0.66f);
    EXPECT_GT(std::abs(glm::dot(quarter, leftLeg->LocalRotation())), 0.9999f);

    // Idle keeps the arms hanging at the sides.
    animator().Play("Idle");
    animator().Update(0);
    const glm::vec3 hand = body.Bone(HumanBodyBones::LeftHand)->Position();
    const glm::vec3 shoulder = body.Bone(HumanBodyBones::LeftUpperArm)->Position();
    // With the arms stretched sideways, as in the rest pose, the hand would be level with the
    // shoulder and this would fail.
    EXPECT_LT(hand.y, shoulder.y - 0.4f);
}

}  // namespace

namespace {

// Records the order of its hooks and fades the animator from LateUpdate, as game code may.
class LoopProbe : public engine::Component {
public:
    // Borrowed from the test, and must be set before the first Step because both hooks write
    // through it.
    std::vector<std::string>* log = nullptr;
    bool fadeInLateUpdate = false;
    void LateUpdate() override {
        log->push_back("LateUpdate");
        if (fadeInLateUpdate)
            GetComponent<Animator>()->CrossFade("Base Layer.B", 0.5f, 0);
        // Cleared after use, so one setting of the flag asks for one fade.
        fadeInLateUpdate = false;
    }
    void OnAnimatorIK(int layer) override { log->push_back("IK" + std::to_string(layer)); }
};

TEST(AnimatorLoop, EvaluatesAfterLateUpdateInTheSameFrame) {
    engine::testing::TestWorld world(0.1);
    animtest::Body body(world);
    body.animator->AddState(0, "A", animtest::ArmHold("A", 0));
    body.animator->AddState(0, "B", animtest::ArmHold("B", 90));
    std::vector<std::string> log;
    auto* probe = body.object->AddComponent<LoopProbe>();
    probe->log = &log;
    world.Step();
    // The IK callback comes from the animator's evaluation, so its place in the log shows that
    // evaluation follows LateUpdate. Comparing the whole vector also shows that each hook ran once
    // in the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"LateUpdate", "IK0"}));
    probe->fadeInLateUpdate = true;
    world.Step();
    // The fade asked for in LateUpdate already shows in this frame's pose.
    EXPECT_TRUE(body.animator->IsInTransition(0));
    // One 0.1-second frame of the 0.5-second fade is a weight of 0.2, and 90 * 0.2 = 18. Had
    // evaluation come before LateUpdate, the arm would still be at 0.
    EXPECT_NEAR(animtest::ArmAngle(*body.animator), 18.0f, 0.05f);
    // A disabled animator is left alone by the loop.
    body.animator->SetEnabled(false);
    // If the fade were still running, these three frames would bring it to weight 0.8 and the arm
    // to 72 degrees.
    world.Step(3);
    EXPECT_NEAR(animtest::ArmAngle(*body.animator), 18.0f, 0.05f);
}

}  // namespace
