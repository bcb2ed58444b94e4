#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "app/demo/FigureScene.h"
#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::HumanBodyBones;
namespace timeline = demo::FigureTimeline;

// The figure scene in a world of 60 frames a second, with no window: animation, IK, physics and
// the camera brain run exactly as in the demo.
class FigureSceneTest : public ::testing::Test {
protected:
    FigureSceneTest() {
        auto* cameraObject = world.Create("Main Camera");
        cameraObject->AddComponent<engine::Camera>();
        scene = demo::BuildFigureScene(world.GetWorld(), cameraObject);
    }
    // Runs frames until the show has reached `seconds` since the start.
    void RunUntil(float seconds) {
        while (elapsed + 1e-4 < seconds) {
            world.Step();
            elapsed += world.FrameSeconds();
        }
    }
    glm::vec3 Bone(HumanBodyBones bone) const { return scene.rig->GetBone(bone)->Position(); }
    // How far the wrist is from where it should stop: short of the target's centre by the reach,
    // on the line from the shoulder.
    float HandMiss(HumanBodyBones hand, engine::Transform* target) const {
        const HumanBodyBones shoulder =
            hand == HumanBodyBones::LeftHand ? HumanBodyBones::LeftUpperArm : HumanBodyBones::RightUpperArm;
        const glm::vec3 to = target->Position();
        const glm::vec3 goal = to - glm::normalize(to - Bone(shoulder)) * demo::FigureDirector::kHandReach;
        return glm::length(Bone(hand) - goal);
    }
    void Press(engine::Key key) {
        auto& input = world.GetWorld().Service<engine::Input>();
        input.KeyDown(key);
        world.Step();
        input.KeyUp(key);
        world.Step();
        elapsed += 2 * world.FrameSeconds();
    }

    engine::testing::TestWorld world;
    demo::FigureScene scene;
    double elapsed = 0;
};

TEST_F(FigureSceneTest, TimedShowReachesRunsFallsAndGetsUpWhileTheCameraBlends) {
    const float restHips = Bone(HumanBodyBones::Hips).y;
    const glm::vec3 home = scene.figure->GetTransform()->Position();

    // Standing: both hands hold the moving spheres, seen through the wide camera.
    RunUntil(1.5f);
    const glm::vec3 leftTargetEarlier = scene.leftTarget->Position();
    RunUntil(1.8f);
    EXPECT_GT(glm::length(scene.leftTarget->Position() - leftTargetEarlier), 0.03f) << "the targets move";
    EXPECT_LT(HandMiss(HumanBodyBones::LeftHand, scene.leftTarget), 0.02f);
    EXPECT_LT(HandMiss(HumanBodyBones::RightHand, scene.rightTarget), 0.02f);
    EXPECT_EQ(scene.brain->ActiveVirtualCamera(), scene.wideCamera);
    EXPECT_FALSE(scene.brain->IsBlending());
    EXPECT_NEAR(scene.camera->FieldOfView(), scene.wideCamera->FieldOfView(), 1e-3f);

    // Half way into the blend to the close camera: the render camera shows the brain's output.
    RunUntil(timeline::kCloseCameraAt + timeline::kCameraBlendSeconds * 0.5f);
    EXPECT_EQ(scene.brain->ActiveVirtualCamera(), scene.closeCamera);
    ASSERT_TRUE(scene.brain->IsBlending());
    EXPECT_NEAR(scene.brain->BlendProgress(), 0.5f, 0.05f);
    EXPECT_NEAR(scene.camera->FieldOfView(), scene.brain->FieldOfView(), 1e-3f);
    EXPECT_LT(scene.camera->FieldOfView(), scene.wideCamera->FieldOfView() - 3.0f);
    EXPECT_GT(scene.camera->FieldOfView(), scene.closeCamera->FieldOfView() + 3.0f);
    EXPECT_LT(glm::length(scene.camera->GetTransform()->Position() - scene.brain->Output().position), 1e-4f);

    RunUntil(timeline::kCloseCameraAt + timeline::kCameraBlendSeconds + 0.1f);
    EXPECT_FALSE(scene.brain->IsBlending());
    EXPECT_NEAR(scene.camera->FieldOfView(), scene.closeCamera->FieldOfView(), 1e-3f);

    // Running its lap: away from home on the run state, and home again at the end.
    RunUntil((timeline::kRunAt + timeline::kStopAt) * 0.5f);
    EXPECT_TRUE(scene.director->Running());
    EXPECT_TRUE(scene.animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    EXPECT_GT(glm::length(scene.figure->GetTransform()->Position() - home), 2.0f);
    EXPECT_GT(Bone(HumanBodyBones::LeftFoot).y, -0.05f) << "the figure stays on the floor";
    RunUntil(timeline::kRagdollAt - 0.05f);
    EXPECT_FALSE(scene.director->Running());
    EXPECT_LT(glm::length(scene.figure->GetTransform()->Position() - home), 0.05f);

    // Limp and shown as a ragdoll: the hips drop to the floor and stay above it.
    RunUntil(timeline::kGetUpAt - 0.1f);
    EXPECT_TRUE(scene.director->Ragdolled());
    EXPECT_FLOAT_EQ(scene.ragdoll->MappingWeight(), 1.0f);
    EXPECT_LT(Bone(HumanBodyBones::Hips).y, 0.45f);
    EXPECT_GT(Bone(HumanBodyBones::Hips).y, 0.0f);
    EXPECT_EQ(scene.brain->ActiveVirtualCamera(), scene.wideCamera);

    // Up again: back on the animation, standing, hands on the targets.
    RunUntil(timeline::kGetUpAt + timeline::kGetUpSeconds + 1.0f);
    EXPECT_FLOAT_EQ(scene.ragdoll->MappingWeight(), 0.0f);
    EXPECT_NEAR(Bone(HumanBodyBones::Hips).y, restHips, 0.1f);
    EXPECT_LT(HandMiss(HumanBodyBones::LeftHand, scene.leftTarget), 0.02f);
}

TEST_F(FigureSceneTest, KeysSwitchRagdollAndCameraAndStopTheShow) {
    RunUntil(0.5f);
    const float restHips = Bone(HumanBodyBones::Hips).y;
    Press(engine::Key::R);
    EXPECT_FALSE(scene.director->AutoPlay());
    EXPECT_TRUE(scene.director->Ragdolled());
    RunUntil(2.5f);
    EXPECT_FLOAT_EQ(scene.ragdoll->MappingWeight(), 1.0f);
    EXPECT_LT(Bone(HumanBodyBones::Hips).y, 0.45f);
    // The show is stopped: its camera change does not come.
    EXPECT_EQ(scene.brain->ActiveVirtualCamera(), scene.wideCamera);

    Press(engine::Key::R);
    Press(engine::Key::C);
    EXPECT_FALSE(scene.director->Ragdolled());
    EXPECT_EQ(scene.brain->ActiveVirtualCamera(), scene.closeCamera);
    EXPECT_TRUE(scene.brain->IsBlending());
    RunUntil(5.0f);
    EXPECT_FLOAT_EQ(scene.ragdoll->MappingWeight(), 0.0f);
    EXPECT_NEAR(Bone(HumanBodyBones::Hips).y, restHips, 0.1f);
    EXPECT_FALSE(scene.brain->IsBlending());

    Press(engine::Key::Space);
    RunUntil(6.0f);
    EXPECT_TRUE(scene.director->Running());
    EXPECT_TRUE(scene.animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

}  // namespace
