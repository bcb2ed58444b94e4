/*
 * Hangs one limb from a pivot, pushes or drives it about X, and reads back the joint's angle and
 * the limb's pose after stepping. MakeLimb builds the same rig for each test, held by a Root body
 * or by the world. The tests then set the joint's motion modes and step the world, since the
 * constraint is checked only after a step.
 */
#include "PhysicsFixture.h"

#include "engine/physics/ConfigurableJoint.h"

using namespace physics_test;
using engine::ConfigurableJoint;
using engine::ConfigurableJointMotion;

namespace {
// A limb hanging from an anchor body by a joint at its top, pushed about its X axis.
struct Limb {
    engine::Rigidbody* body;
    ConfigurableJoint* joint;
};
}  // namespace

class JointTest : public PhysicsTest {
protected:
    Limb MakeLimb(glm::vec3 at, bool connectToBody) {
        engine::Rigidbody* anchor = nullptr;
        if (connectToBody) {
            auto* root = Ball("Root", at, 0.2f, true);
            anchor = root->GetComponent<engine::Rigidbody>();
        }
        auto* limb = world.Create("Limb");
        limb->GetTransform()->SetPosition(at + glm::vec3(0, -1, 0));
        auto* capsule = limb->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.1f);
        capsule->SetHeight(1.6f);
        auto* body = limb->AddComponent<engine::Rigidbody>();
        // With gravity off, what turns the limb is the torque or drive a test applies.
        body->SetUseGravity(false);
        auto* joint = limb->AddComponent<ConfigurableJoint>();
        // The anchor is in the limb's own space: one unit above a centre placed one unit below the
        // given point, so the pivot falls exactly on that point.
        joint->SetAnchor({0, 1, 0});
        joint->SetConnectedBody(anchor);
        joint->SetLowAngularXLimit({-20});
        joint->SetHighAngularXLimit({20});
        joint->SetAngularYLimit({10});
        joint->SetAngularZLimit({10});
        return {body, joint};
    }
};

TEST_F(JointTest, AngularMotionModesLockLimitOrFreeTheAxis) {
    struct Case {
        ConfigurableJointMotion motion;
        float minAngle, maxAngle;
    };
    // Angles are in degrees. The Limited range brackets the 20 degree limit from MakeLimb, with
    // room for a little overshoot, and Free must get well past it under the same torque.
    const Case cases[] = {
        {ConfigurableJointMotion::Locked, 0.0f, 1.0f},
        {ConfigurableJointMotion::Limited, 15.0f, 22.0f},
        {ConfigurableJointMotion::Free, 40.0f, 180.0f},
    };
    for (const Case& c : cases) {
        Limb limb = MakeLimb({0, 5, 0}, true);
        limb.joint->SetAngularXMotion(c.motion);
        limb.joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
        limb.joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
        world.Step();
        ASSERT_TRUE(limb.joint->IsBuilt());
        for (int i = 0; i < 50; ++i) {
            limb.body->AddTorque({3, 0, 0});
            world.Step();
        }
        const float angle = std::abs(limb.joint->CurrentAngles().x);
        EXPECT_GE(angle, c.minAngle) << static_cast<int>(c.motion);
        EXPECT_LE(angle, c.maxAngle) << static_cast<int>(c.motion);
        // The anchor stays together whatever the angular mode.
        EXPECT_NEAR(glm::length(limb.body->GetTransform()->TransformPoint({0, 1, 0}) - glm::vec3(0, 5, 0)), 0,
                    0.02f);
        engine::GameObject::DestroyImmediate(limb.body->GetGameObject());
        // Root is looked up by name and the next case makes another at the same place, so both
        // objects must be gone before the loop repeats.
        engine::GameObject::DestroyImmediate(engine::GameObject::Find("Root"));
    }
}

TEST_F(JointTest, MotionChangesApplyToALiveJointAndSurviveAKinematicSwitch) {
    Limb limb = MakeLimb({0, 5, 0}, false);  // hangs from the world
    limb.joint->SetAngularXMotion(ConfigurableJointMotion::Free);
    for (int i = 0; i < 25; ++i) {
        limb.body->AddTorque({3, 0, 0});
        world.Step();
    }
    EXPECT_GT(std::abs(limb.joint->CurrentAngles().x), 10.0f);
    limb.body->SetIsKinematic(true);
    // This step runs the world while the body is kinematic, so the switch back is tested on a
    // joint that has lived through both states.
    world.Step();
    limb.body->SetIsKinematic(false);
    // Locking now pulls the limb back to the joint's rest pose.
    limb.joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
    limb.joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    limb.joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    world.Step(50);
    EXPECT_LT(std::abs(limb.joint->CurrentAngles().x), 1.0f);
    // At rest the centre hangs one unit below the pivot at height 5, hence 4.
    EXPECT_NEAR(limb.body->GetTransform()->Position().y, 4.0f, 0.02f);
}

TEST_F(JointTest, DriveTurnsTheJointTowardsItsTargetRotation) {
    Limb limb = MakeLimb({0, 5, 0}, true);
    limb.joint->SetAngularXMotion(ConfigurableJointMotion::Free);
    limb.joint->SetSlerpDrive({200, 20});
    limb.joint->SetTargetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    world.Step(100);
    // The sign counts here, unlike in the torque tests: a target of +30 degrees about X must read
    // back as about +30.
    EXPECT_NEAR(limb.joint->CurrentAngles().x, 30.0f, 3.0f);
}

TEST_F(JointTest, DestroyingTheConnectedBodyRemovesTheConstraint) {
    Limb limb = MakeLimb({0, 5, 0}, true);
    world.Step();
    ASSERT_TRUE(limb.joint->IsBuilt());
    engine::GameObject::Destroy(engine::GameObject::Find("Root"));
    world.Step(2);
    // The joint now holds the limb to the world where the anchor was.
    EXPECT_TRUE(limb.joint->IsBuilt());
    // MakeLimb turned gravity off; with it on, a limb that nothing held would drop and take its
    // top away from height 5.
    limb.body->SetUseGravity(true);
    world.Step(20);
    EXPECT_NEAR(limb.body->GetTransform()->TransformPoint({0, 1, 0}).y, 5.0f, 0.05f);
}
