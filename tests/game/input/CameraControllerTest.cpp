/*
 * Tests how requests to the camera controller become active virtual cameras, blends on the main
 * camera and finished callbacks. Requests go through static functions to the controller currently
 * alive, which activates the chosen camera and hands the blend to the brain; the brain then moves
 * the main camera as the world steps. The tests follow that movement through positions and clock
 * times, at 0.05 seconds per step. Class-level caches outlive a single world, so they are reset
 * around each test, and some tests replace the controller or main camera to see that the caches
 * follow.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/trigonometric.hpp>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "game/input/CameraController.h"
#include "tests/game/input/InputFixture.h"

using engine::CameraBlendDefinition;
using engine::VirtualCamera;
using Protokit::Game::Scripts::Controllers::CameraController;
using Protokit::Game::Scripts::Controllers::CameraType;
using Style = engine::CameraBlendDefinition::Style;

namespace {

// The three virtual cameras stand at the origin, at x = 10 and at y = 20. With the targets on
// different axes, the main camera's position tells which one it is heading for and how far it has
// come.
class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest() : world(0.05) {
        nomfare_input_tests::ResetClassLevelState();
        mainCamera = world.Create("Main Camera");
        mainCamera->SetTag("MainCamera");
        camera = mainCamera->AddComponent<engine::Camera>();
        brain = mainCamera->AddComponent<engine::CameraBrain>();
        start = Virtual("Start", {0, 0, 0});
        follow = Virtual("Follow", {10, 0, 0});
        area = Virtual("Area", {0, 20, 0});
        follow->GetGameObject()->SetActive(false);
        area->GetGameObject()->SetActive(false);
        // One step with only the start camera active lets the brain settle on it, so later
        // requests blend from a known camera at the origin.
        world.Step();
    }
    // The destructor body runs before the members are destroyed, so the class-level state is
    // cleared while the world still exists.
    ~CameraControllerTest() override { nomfare_input_tests::ResetClassLevelState(); }

    VirtualCamera* Virtual(const std::string& name, glm::vec3 position) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        return go->AddComponent<VirtualCamera>();
    }
    // The controller as a scene would build it: wired while inactive, then brought to life.
    CameraController* CreateController(bool withArea = true) {
        engine::GameObject* go = world.Create("CameraController");
        go->SetActive(false);
        controller = go->AddComponent<CameraController>();
        controller->Cameras().Set(CameraType::StartCamera, start);
        controller->Cameras().Set(CameraType::FollowCamera, follow);
        if (withArea)
            controller->Cameras().Set(CameraType::AreaCamera, area);
        go->SetActive(true);
        return controller;
    }
    // Listed as start, follow, area; the expected vectors in the tests rely on this order.
    std::vector<bool> ActiveStates() const {
        return {start->GetGameObject()->ActiveSelf(), follow->GetGameObject()->ActiveSelf(),
                area->GetGameObject()->ActiveSelf()};
    }
    glm::vec3 Position() const { return mainCamera->GetTransform()->Position(); }

    engine::testing::TestWorld world;
    engine::GameObject* mainCamera = nullptr;
    engine::Camera* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    VirtualCamera* start = nullptr;
    VirtualCamera* follow = nullptr;
    VirtualCamera* area = nullptr;
    CameraController* controller = nullptr;
};

// Exactly one camera object may stay active after a role request. The blend style and time come
// from the controller's default and are copied to the brain's visible settings.
TEST_F(CameraControllerTest, RoleRequestActivatesExactlyOneCameraAndBlendsOverTwoSeconds) {
    CreateController();
    EXPECT_EQ(controller->VirtualCameras().size(), 3u);  // inactive ones included
    EXPECT_EQ(controller->DefaultBlendDefinition().style, Style::EaseInOut);
    EXPECT_FLOAT_EQ(controller->DefaultBlendDefinition().time, 2.0f);

    CameraController::ChangeCamera(CameraType::AreaCamera);
    EXPECT_EQ(ActiveStates(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(brain->DefaultBlend().style, Style::EaseInOut);
    EXPECT_FLOAT_EQ(brain->DefaultBlend().time, 2.0f);
    // No step has run yet, so the blend has to begin within the request itself.
    EXPECT_TRUE(brain->IsBlending());
    world.Step(20);  // 1 s of 2
    EXPECT_TRUE(brain->IsBlending());
    // 20 steps of 0.05 s are half of the 2 s blend. An ease-in-out curve is symmetric, so half the
    // time gives half the distance: y = 10 of 20.
    EXPECT_NEAR(Position().y, 10.0f, 1e-2f);  // halfway of an ease-in-out
    world.Step(20);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Position().y, 20.0f, 1e-3f);
}

TEST_F(CameraControllerTest, CutSwitchesInOneFrame) {
    CreateController();
    CameraController::ChangeCamera(CameraType::FollowCamera, true);
    EXPECT_EQ(ActiveStates(), (std::vector<bool>{false, true, false}));
    // A cut replaces the brain's default blend, so a later smooth request has to put the
    // controller's own definition back.
    EXPECT_TRUE(brain->DefaultBlend().IsCut());
    world.Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Position().x, 10.0f, 1e-4f);
    // The next smooth request restores the default blend.
    CameraController::ChangeCamera(follow, false);
    EXPECT_EQ(brain->DefaultBlend().style, Style::EaseInOut);
}

TEST_F(CameraControllerTest, LeavingQuicklyBlendsBackFromWhereTheFirstBlendHadReached) {
    CreateController();
    CameraController::ChangeCamera(CameraType::AreaCamera);
    world.Step(10);  // 0.5 s into the blend up to y = 20
    const glm::vec3 reached = Position();
    // Makes sure the first blend is really under way but not near its end; otherwise the check for
    // a jump below would prove little.
    ASSERT_GT(reached.y, 1.0f);
    ASSERT_LT(reached.y, 19.0f);
    CameraController::ChangeCamera(CameraType::FollowCamera);
    EXPECT_FALSE(area->GetGameObject()->ActiveSelf());
    // A step of 0.0001 s gives the new blend almost no time to move, so any visible change in
    // position would be a jump.
    world.Step(1, 1e-4);
    EXPECT_NEAR(Position().y, reached.y, 1e-2f);  // no jump back to the start or up to the area camera
    EXPECT_NEAR(Position().x, reached.x, 1e-2f);
    // 41 steps are 2.05 s, just over the length of the second blend, which runs its full time
    // although it began midway.
    world.Step(41);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
}

TEST_F(CameraControllerTest, AfterBlendCallbackRunsOnceTheBlendHasFinished) {
    CreateController();
    // Negative means not called yet, since a real value is the time elapsed since the request.
    double calledAt = -1;
    const double requestedAt = world.GetWorld().GetClock().time;
    CameraController::ChangeCamera(CameraType::AreaCamera,
                                   [&] { calledAt = world.GetWorld().GetClock().time - requestedAt; });
    // 39 steps reach 1.95 s, just short of the 2 s blend; the next three reach 2.1 s. The
    // tolerance of 0.06 allows for about one frame.
    world.Step(39);
    EXPECT_LT(calledAt, 0);
    world.Step(3);
    EXPECT_NEAR(calledAt, 2.0, 0.06);
}

// Without a blend there is nothing to wait for, but the callback must still not run inside the
// request. Callers can therefore rely on it coming later, in both the cut and the already-live
// case.
TEST_F(CameraControllerTest, CutOrAlreadyLiveCameraStillWaitsOnePhysicsStep) {
    struct Case {
        const char* name;
        bool cutDefault;
        bool sameCamera;
    };
    for (const Case& c : {Case{"cut", true, false}, Case{"already live", false, true}}) {
        SCOPED_TRACE(c.name);
        CreateController();
        if (c.cutDefault)
            controller->SetDefaultBlendDefinition(CameraBlendDefinition(Style::Cut, 0));
        int calls = 0;
        const double fixedBefore = world.GetWorld().GetClock().fixedTime;
        double fixedAtCall = -1;
        CameraController::ChangeCamera(c.sameCamera ? start : follow, [&] {
            ++calls;
            fixedAtCall = world.GetWorld().GetClock().fixedTime;
        });
        EXPECT_EQ(calls, 0);
        world.Step(2);
        EXPECT_EQ(calls, 1);
        // The fixed clock must have advanced by the time of the call, which shows that a physics
        // step came in between and not just a frame.
        EXPECT_GT(fixedAtCall, fixedBefore);
        EXPECT_FALSE(brain->IsBlending());
        engine::GameObject::Destroy(controller->GetGameObject());
        CameraController::ChangeCamera(start, true);  // dropped: nothing listens any more
        world.Step();
        // With the controller gone, the cameras are switched back by hand. The second case needs
        // the start camera live again, because it requests the camera that is already showing.
        start->GetGameObject()->SetActive(true);
        follow->GetGameObject()->SetActive(false);
        world.Step();
    }
}

TEST_F(CameraControllerTest, NewerCallbackRequestCancelsTheOlderOne) {
    CreateController();
    std::vector<std::string> calls;
    CameraController::ChangeCamera(CameraType::AreaCamera, [&] { calls.push_back("area"); });
    // Only 0.25 s of the 2 s blend, so the first callback is still pending when the second request
    // arrives.
    world.Step(5);
    CameraController::ChangeCamera(CameraType::FollowCamera, [&] { calls.push_back("follow"); });
    // 3 s is long enough for either blend to finish, so a first callback that was merely delayed
    // would show up in the list.
    world.Step(60);
    EXPECT_EQ(calls, std::vector<std::string>{"follow"});
}

TEST_F(CameraControllerTest, TargetRequestsPointTheCameraAtTheTarget) {
    CreateController();
    engine::Transform* player = world.Create("Player")->GetTransform();
    // A target is applied to both Follow and LookAt, so the camera moves with the object and also
    // faces it.
    CameraController::ChangeCamera(CameraType::FollowCamera, player);
    EXPECT_EQ(follow->Follow(), player);
    EXPECT_EQ(follow->LookAt(), player);
    EXPECT_TRUE(follow->GetGameObject()->ActiveSelf());

    engine::Transform* other = world.Create("Other")->GetTransform();
    bool called = false;
    // The variant with a callback must set the target as well and still report the end of the
    // blend.
    CameraController::ChangeCamera(CameraType::AreaCamera, other, [&] { called = true; });
    EXPECT_EQ(area->Follow(), other);
    EXPECT_EQ(area->LookAt(), other);
    world.Step(60);
    EXPECT_TRUE(called);
}

TEST_F(CameraControllerTest, MissingRoleOrNoControllerIsIgnoredAndNoCameraDeactivatesAll) {
    CameraController::ChangeCamera(follow);  // no controller yet: dropped
    EXPECT_EQ(ActiveStates(), (std::vector<bool>{true, false, false}));

    // The area role is left out on purpose: the camera object exists, but the controller has no
    // entry for it.
    CreateController(false);
    VirtualCamera* found = nullptr;
    EXPECT_FALSE(CameraController::TryGetCamera(CameraType::AreaCamera, found));
    EXPECT_TRUE(CameraController::TryGetCamera(CameraType::FollowCamera, found));
    EXPECT_EQ(found, follow);
    bool called = false;
    CameraController::ChangeCamera(CameraType::AreaCamera, [&] { called = true; });
    CameraController::ChangeCamera(CameraType::AreaCamera);
    // A lambda without captures converts to a function pointer and from there to bool, so it could
    // also match a cut flag. This call has to choose the callback.
    CameraController::ChangeCamera(CameraType::AreaCamera,
                                   [] {});  // a plain lambda is a callback, not a bool
    world.Step(5);
    // A request for an unassigned role drops its callback too, so code that waits for it must not
    // count on being called.
    EXPECT_FALSE(called);
    EXPECT_EQ(ActiveStates(), (std::vector<bool>{true, false, false}));

    // The cast makes the null a camera pointer. Unlike an unassigned role, which is ignored, a
    // null camera is carried out and switches off all three.
    CameraController::ChangeCamera(static_cast<VirtualCamera*>(nullptr));
    EXPECT_EQ(ActiveStates(), (std::vector<bool>{false, false, false}));
}

TEST_F(CameraControllerTest, CachesFollowANewMainCameraAndANewController) {
    CreateController();
    EXPECT_EQ(CameraController::MainCamera(), camera);
    EXPECT_EQ(CameraController::MainCameraBrain(), brain);
    engine::GameObject::Destroy(mainCamera);
    // Lets the destruction take effect before the replacement appears, so the caches have to drop
    // the old camera and find the new one by its tag.
    world.Step();
    engine::GameObject* replacement = world.Create("Main Camera 2");
    replacement->SetTag("MainCamera");
    auto* camera2 = replacement->AddComponent<engine::Camera>();
    auto* brain2 = replacement->AddComponent<engine::CameraBrain>();
    EXPECT_EQ(CameraController::MainCamera(), camera2);
    EXPECT_EQ(CameraController::MainCameraBrain(), brain2);

    // A second level's controller replaces the role table.
    engine::GameObject::Destroy(controller->GetGameObject());
    world.Step();
    engine::GameObject* go = world.Create("CameraController 2");
    go->SetActive(false);
    auto* second = go->AddComponent<CameraController>();
    // The follow role deliberately points to the area camera. A table left over from the first
    // controller would return the follow camera instead, and would still know a start camera.
    second->Cameras().Set(CameraType::FollowCamera, area);
    go->SetActive(true);
    VirtualCamera* found = nullptr;
    ASSERT_TRUE(CameraController::TryGetCamera(CameraType::FollowCamera, found));
    EXPECT_EQ(found, area);
    EXPECT_FALSE(CameraController::TryGetCamera(CameraType::StartCamera, found));
}

TEST_F(CameraControllerTest, CoinTargetPositionTurnsTheHudMarkerIntoAWorldPoint) {
    EXPECT_EQ(CameraController::CoinTargetPosition(), glm::vec3(0));  // no marker yet
    auto& ui = engine::ui::UiSystem::Of(world.GetWorld());
    const glm::ivec2 size = camera->PixelSize();
    // The screen matches the camera's pixel size, so a UI position can be used as a pixel position
    // of the camera without scaling.
    ui.SetScreen(size.x, size.y, 160);
    engine::GameObject* canvas = engine::ui::CreateCanvas("Hud");
    engine::GameObject* marker = engine::ui::CreateUiObject("CoinTarget", canvas);
    marker->SetTag(CameraController::CoinTargetTag);
    auto* rect = engine::ui::Rt(marker);
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});  // top centre of the screen
    rect->SetAnchoredPosition({0, 0});
    // The anchors become a transform position only through a layout pass, which therefore has to
    // come before the position is read.
    ui.Layout();
    const glm::vec3 screen = marker->GetTransform()->Position();
    ASSERT_NEAR(screen.x, size.x * 0.5f, 1e-3f);
    ASSERT_NEAR(screen.y, static_cast<float>(size.y), 1e-3f);
    marker->GetTransform()->SetPosition({screen.x, screen.y, 10});  // the marker's z is the depth
    // Camera at the origin looking along +Z with a 60 degree view: the top centre at depth 10 lies
    // straight ahead, tan(30 degrees) x 10 above the axis.
    brain->SetEnabled(false);
    // The glm constructor takes w first, so this is the identity rotation.
    mainCamera->GetTransform()->SetPositionAndRotation({0, 0, 0}, glm::quat(1, 0, 0, 0));
    camera->SetFieldOfView(60);
    const glm::vec3 top = CameraController::CoinTargetPosition();
    EXPECT_NEAR(top.x, 0, 1e-3f);
    // tan(30 degrees) is about 0.577, which puts the point about 5.77 above the axis at depth 10.
    EXPECT_NEAR(top.y, 10.0f * std::tan(glm::radians(30.0f)), 1e-2f);
    EXPECT_NEAR(top.z, 10.0f, 1e-3f);
}

}  // namespace
