/*
 * Checks how a CameraBrain picks one VirtualCamera and moves the real camera to it, by a cut or by
 * a timed blend. The fixture places camera a at x = 0 and camera b at x = 10, so the brain's x
 * shows directly how far a blend has come. Tests switch cameras by activating their objects or
 * changing priorities, then step the world in frames of 0.05 s, 20 to a second. The last test
 * covers how a single virtual camera follows and looks at a target.
 */
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/testing/TestWorld.h"

using engine::CameraBlendDefinition;
using engine::CameraBrain;
using engine::VirtualCamera;
using Style = engine::CameraBlendDefinition::Style;

namespace {

class CameraBrainTest : public ::testing::Test {
protected:
    // Camera b is switched off before the first Step, so the brain starts on a and every test
    // begins with no blend running.
    CameraBrainTest() : world(0.05) {
        brain = world.Create("Main Camera")->AddComponent<CameraBrain>();
        a = Camera("A", {0, 0, 0}, 60);
        b = Camera("B", {10, 0, 0}, 40);
        b->GetGameObject()->SetActive(false);
        world.Step();
    }
    VirtualCamera* Camera(const std::string& name, glm::vec3 position, float fov) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        auto* camera = go->AddComponent<VirtualCamera>();
        camera->SetFieldOfView(fov);
        return camera;
    }
    // Activates exactly `camera`, as a camera switcher does.
    void Switch(VirtualCamera* camera) {
        for (VirtualCamera* c : {a, b})
            c->GetGameObject()->SetActive(c == camera);
    }
    float X() { return brain->GetTransform()->Position().x; }

    engine::testing::TestWorld world;
    CameraBrain* brain;
    VirtualCamera* a;
    VirtualCamera* b;
};

TEST_F(CameraBrainTest, DefaultBlendEasesInAndOutOverTwoSeconds) {
    EXPECT_EQ(brain->DefaultBlend().style, Style::EaseInOut);
    EXPECT_FLOAT_EQ(brain->DefaultBlend().time, 2.0f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_FALSE(brain->IsBlending());

    Switch(b);
    // The brain answers for the new camera straight after the switch, before any frame has run.
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    world.Step(10);  // 0.5 s: smoothstep(0.25)
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.15625 of the 10 units between the cameras.
    EXPECT_NEAR(X(), 10 * 0.15625f, 1e-3f);
    world.Step(10);  // 1 s: halfway
    EXPECT_NEAR(X(), 5.0f, 1e-3f);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-4f);
    EXPECT_NEAR(brain->FieldOfView(), 50.0f, 1e-3f);
    // 39 of the 40 frames have now run, so the blend is still on; the next frame completes the two
    // seconds.
    world.Step(19);
    EXPECT_TRUE(brain->IsBlending());
    world.Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(X(), 10.0f);
    EXPECT_FLOAT_EQ(brain->FieldOfView(), 40.0f);
}

TEST_F(CameraBrainTest, StylesShapeTheBlendWeight) {
    struct Case {
        CameraBlendDefinition blend;
        float weightAtQuarter;
    };
    // At t = 0.25 the weights are t for Linear, 2t^2 - t^3 for EaseIn, t + t^2 - t^3 for EaseOut,
    // t^3 for HardIn and 1 - (1 - t)^3 for HardOut. The custom curve is halfway to its key at 0.5,
    // which gives half of 0.9.
    const Case cases[] = {
        {{Style::Linear, 1}, 0.25f},      {{Style::EaseIn, 1}, 0.109375f},
        {{Style::EaseOut, 1}, 0.296875f}, {{Style::HardIn, 1}, 0.015625f},
        {{Style::HardOut, 1}, 0.578125f}, {{engine::BlendCurve{{{0, 0}, {0.5f, 0.9f}, {1, 1}}}, 1}, 0.45f},
    };
    VirtualCamera* target = b;
    for (const Case& c : cases) {
        brain->SetDefaultBlend(c.blend);
        // The target alternates between b and a, so progress is measured from the start of each
        // blend and comes out the same in both directions.
        const float from = X();
        Switch(target);
        world.Step(5);  // a quarter of a second
        const float to = target == b ? 10.0f : 0.0f;
        EXPECT_NEAR((X() - from) / (to - from), c.weightAtQuarter, 1e-3f) << static_cast<int>(c.blend.style);
        // 25 frames in all, past the one-second blend, so the next case starts from a camera at
        // rest.
        world.Step(20);
        EXPECT_FALSE(brain->IsBlending());
        target = target == b ? a : b;
    }
}

TEST_F(CameraBrainTest, CutSwitchesWithinOneFrame) {
    brain->SetDefaultBlend({Style::Cut, 0});
    Switch(b);
    EXPECT_FALSE(brain->IsBlending());
    world.Step();
    EXPECT_FLOAT_EQ(X(), 10.0f);
    // A zero-length blend of any style is a cut too.
    brain->SetDefaultBlend({Style::Linear, 0});
    Switch(a);
    world.Step();
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraBrainTest, InterruptedBlendReturnsFromWhereItHadReached) {
    brain->SetDefaultBlend({Style::Linear, 2});
    Switch(b);
    world.Step(10);  // a quarter of the way: x = 2.5
    ASSERT_NEAR(X(), 2.5f, 1e-3f);
    Switch(a);
    EXPECT_TRUE(brain->IsBlending());
    world.Step();
    // No jump: the return starts at 2.5 and moves back a fortieth of the way in one frame.
    EXPECT_NEAR(X(), 2.5f * (1 - 1.0f / 40), 1e-3f);
    // The way back takes the full two seconds although only a quarter of the way out was covered:
    // 20 of 40 frames leave half of 2.5.
    world.Step(19);
    EXPECT_NEAR(X(), 1.25f, 1e-3f);
    world.Step(20);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

TEST_F(CameraBrainTest, PriorityThenLatestActivationChoosesTheLiveCamera) {
    brain->SetDefaultBlend({Style::Cut, 0});
    auto* c = Camera("C", {0, 5, 0}, 60);
    world.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);  // same priority, activated last
    a->SetPriority(20);
    world.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    a->GetGameObject()->SetActive(false);
    // Both b and c are active at equal priority, and b wins because it was switched on later than
    // c.
    b->GetGameObject()->SetActive(true);
    world.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_FLOAT_EQ(X(), 10.0f);
    // With every camera off the real camera stays where it was.
    b->GetGameObject()->SetActive(false);
    c->GetGameObject()->SetActive(false);
    world.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_FLOAT_EQ(X(), 10.0f);
}

TEST_F(CameraBrainTest, BlendFromAStillActiveCameraTracksItsMotion) {
    brain->SetDefaultBlend({Style::Linear, 1});
    b->SetPriority(5);
    b->GetGameObject()->SetActive(true);  // lower priority: on standby
    world.Step();
    // Only the priority changes here, with no object switched on or off, and that alone must start
    // the blend.
    a->SetPriority(0);  // now b outranks a, which stays active and keeps moving
    world.Step(10);     // halfway
    // Moving a in mid-blend shows that the blend reads its source every frame. From a position
    // frozen at the start, x would be 5.5 instead of 1.
    a->GetTransform()->SetPosition({-10, 0, 0});
    world.Step();
    // Halfway plus one frame between a's new place and b: -10 + 20 * 0.55.
    EXPECT_NEAR(X(), 1.0f, 1e-3f);
}

TEST(VirtualCameraTest, FollowAndLookAtWithDampingAndOffsets) {
    engine::testing::TestWorld world(0.05);
    auto* target = world.Create("Target");
    auto* brain = world.Create("Main Camera")->AddComponent<CameraBrain>();
    auto* camera = world.Create("Follow")->AddComponent<VirtualCamera>();
    camera->SetFollow(target->GetTransform());
    camera->SetLookAt(target->GetTransform());
    camera->SetFollowOffset({0, 5, -5});
    // Damping is set per axis: x and z trail behind, while y follows at once.
    camera->SetDamping({1, 0, 1});
    world.Step();
    // The first update snaps to the target.
    EXPECT_NEAR(glm::length(brain->GetTransform()->Position() - glm::vec3(0, 5, -5)), 0.0f, 1e-4f);
    // From 5 up and 5 back, the view to the target is (0, -5, 5), which normalizes to -sqrt(0.5)
    // in y and sqrt(0.5) in z.
    const glm::vec3 forward = brain->GetTransform()->Forward();
    EXPECT_NEAR(forward.y, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);

    target->GetTransform()->SetPosition({10, 2, 0});
    world.Step(20);  // one damping time: 99 % of the gap on damped axes, all of it on rigid ones
    const glm::vec3 p = brain->GetTransform()->Position();
    EXPECT_NEAR(p.x, 9.9f, 0.01f);
    EXPECT_NEAR(p.y, 7.0f, 1e-4f);
    EXPECT_NEAR(p.z, -5.0f, 1e-4f);
    EXPECT_NEAR(camera->GetTransform()->Position().x, p.x, 1e-5f);

    camera->SetBinding(VirtualCamera::BindingMode::LockToTarget);
    // Without damping a single frame is enough to reach the new place. A yaw of 90 degrees turns
    // the offset (0, 5, -5) into (-5, 5, 0), so x becomes 10 - 5.
    camera->SetDamping({0, 0, 0});
    target->GetTransform()->SetEulerAngles({0, 90, 0});  // the offset turns with the target
    world.Step();
    EXPECT_NEAR(brain->GetTransform()->Position().x, 10 - 5.0f, 1e-4f);
}

}  // namespace
