/*
 * Sends touches through the UI to an InputController and checks which class-level notifications it
 * raises, in what order and with what values. A typical test calls CreateController, then Down,
 * Move and Up, and reads the fixture's log and value vectors; extra world steps give a waiting
 * coroutine time to act. Two distances matter: the UI's own drag distance decides when a drag is
 * reported to the controller, and the controller's start threshold decides when DragBegin is
 * raised. Class-level state survives a controller, so tests that build several reset it in
 * between.
 */
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "tests/game/input/InputFixture.h"

using namespace nomfare_input_tests;
using TavloCoroutine::CoroutineController;
using Strings = std::vector<std::string>;

namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST_F(InputTest, TapRaisesPressAndReleaseButNeverADragBegin) {
    CreateController(InputType::LocalJoystick);
    Down({300, 400});
    EXPECT_TRUE(InputController::IsPressed);
    Move({304, 403});  // under the UI's drag distance: no drag at all
    Up({304, 403});
    // The extra frames would let a late DragBegin show up. The whole log is compared next, so one
    // additional line of any kind fails the test.
    world.Step(30);
    EXPECT_EQ(log, (Strings{"PointerDown(300,400)", "Pressed(true)", "PointerUp", "Pressed(false)"}));
    EXPECT_FALSE(InputController::IsPressed);
}

TEST_F(InputTest, ReleaseBeforeTheStartThresholdStopsTheBeginDragWait) {
    // At 400 dpi the controller's threshold is 2 pixels; the UI begins drags on any movement.
    Ui().SetScreen(1000, 2000, 400);
    Ui().SetBaseDragThreshold(0);
    CreateController(InputType::LocalJoystick);
    Down({500, 1000});
    // One pixel is enough for the UI to begin its drag but short of the controller's 2 pixels, so
    // the controller is left waiting in its coroutine.
    Move({501, 1000});
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(controller->WaitJoystickCoroutineKey));
    Up({501, 1000});
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(controller->WaitJoystickCoroutineKey));
    // The wait has already been stopped by the release. These frames check that nothing it left
    // behind raises DragBegin later.
    world.Step(30);
    EXPECT_EQ(Count("DragBegin"), 0);
    EXPECT_EQ(Count("Dragging"), 0);  // local joystick: nothing before the threshold
    EXPECT_EQ(Count("PointerUp"), 1);
}

TEST_F(InputTest, DragEventsPerModeAroundTheStartThreshold) {
    struct Case {
        InputType type;
        int stepsBeforeThreshold;  // Dragging / DragInProgress raised for the 1-pixel step
        glm::vec3 inputAfterThreshold;
    };
    // Press at (500, 1000) = the screen centre, then steps to 501 and 503 (threshold 2 px).
    const Case cases[] = {
        {InputType::LocalJoystick, 0, {3, 0, 0}},
        {InputType::ScreenSpace, 1, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Ui().SetScreen(1000, 2000, 400);
        Ui().SetBaseDragThreshold(0);
        CreateController(c.type);
        Down({500, 1000});
        Move({501, 1000});
        EXPECT_EQ(Count("Dragging"), c.stepsBeforeThreshold);
        EXPECT_EQ(Count("DragInProgress"), c.stepsBeforeThreshold);
        // Time alone must not complete the wait: the finger is still 1 pixel from the press, below
        // the threshold of 2.
        world.Step(5);
        EXPECT_EQ(Count("DragBegin"), 0);
        // Now 503 - 500 = 3 pixels, past the threshold. The steps that follow let the waiting
        // coroutine notice it.
        Move({503, 1000});
        world.Step(3);
        ASSERT_EQ(Count("DragBegin"), 1);
        // DragBegin carries the press position, not the place where the threshold was crossed.
        ExpectNear(dragBegins.back(), {500, 1000, 0});
        ASSERT_FALSE(inputs.empty());
        // The press is at the screen centre, so measuring from the press and measuring from the
        // centre both give 3 and the two modes share one expected value.
        ExpectNear(inputs.back(), c.inputAfterThreshold);
        EXPECT_EQ(dragging.back(), glm::vec2(503, 1000));
        EXPECT_FALSE(controller->Idle());
        Up({503, 1000});
        // The UI releases the press before it ends the drag.
        const Strings tail(log.end() - 3, log.end());
        EXPECT_EQ(tail, (Strings{"PointerUp", "Pressed(false)", "DragEnd"}));
        EXPECT_TRUE(controller->Idle());
        EXPECT_EQ(Count("ScaledDragging"), 0);

        // Destruction needs a step to take effect. The class-level reset must come before the next
        // CreateController, which subscribes the journal again; a leftover handler would write
        // every line twice and spoil the counts. The vectors are emptied so that back() cannot
        // return a value from the previous case.
        engine::GameObject::Destroy(root);
        world.Step();
        ResetClassLevelState();
        log.clear();
        dragBegins.clear();
        inputs.clear();
        dragging.clear();
    }
}

TEST_F(InputTest, ScreenSpaceMeasuresFromTheScreenCentre) {
    CreateController(InputType::ScreenSpace);
    Down({100, 100});
    Move({200, 300});
    ASSERT_FALSE(inputs.empty());
    // The result is (-300, -700, 0). Measured from the press it would have been (100, 200, 0), so
    // the test tells the two origins apart.
    ExpectNear(inputs.back(), {200 - 500, 300 - 1000, 0});
}

TEST_F(InputTest, YawedCameraTurnsTheWorldMoveVector) {
    cameraObject->GetTransform()->SetEulerAngles({30, 90, 0});  // pitch is ignored, only yaw counts
    CreateController(InputType::LocalJoystick);
    Down({400, 1000});
    Move({440, 1000});  // 40 pixels to the right
    ASSERT_FALSE(worldMoves.empty());
    // Turning +90 degrees about up in the left-handed world takes +X to -Z.
    ExpectNear(worldMoves.back(), {0, 0, -40}, 1e-2f);
    // The second argument of DragInProgress stays in screen axes; the camera's yaw turns just the
    // world vector.
    ExpectNear(inputs.back(), {40, 0, 0});

    cameraObject->GetTransform()->SetEulerAngles({0, 0, 0});
    // The finger is now (40, 60) from the press at (400, 1000). Screen x becomes world x and
    // screen y becomes world z, giving (40, 0, 60).
    Move({440, 1060});  // up the screen is forward when the camera is not yawed
    ExpectNear(worldMoves.back(), {40, 0, 60}, 1e-2f);
}

TEST_F(InputTest, ScaledScreenSpaceReportsTheNormalisedPositionEvenWhenInactive) {
    CreateController(InputType::ScaledScreenSpace);
    Down({100, 1800});
    Move({500, 1000});  // the centre, whatever the press position
    ASSERT_FALSE(scaled.empty());
    // Position divided by screen size: 500 / 1000 and 1000 / 2000.
    ExpectNear(scaled.back(), {0.5f, 0.5f, 0});
    world.Step(3);
    EXPECT_EQ(Count("DragBegin"), 1);  // the drag itself begins as in every mode
    controller->Toggle(false);
    Move({750, 500});
    // Still reported while switched off: 750 / 1000 = 0.75 and 500 / 2000 = 0.25.
    ExpectNear(scaled.back(), {0.75f, 0.25f, 0});
    world.Step(5);
    // Count matches the start of a line, so the ScaledDragging entries are not taken for Dragging
    // ones. This mode raised no plain Dragging, either before or after the toggle.
    EXPECT_EQ(Count("Dragging"), 0);
    EXPECT_EQ(Count("DragInProgress"), 0);
    EXPECT_EQ(Count("DragBegin"), 1);
}

TEST_F(InputTest, ToggleOnWhileHeldReplaysTheLastBeginAndRaisesDragBeginAgain) {
    CreateController(InputType::LocalJoystick);
    Down({400, 1000});
    Move({430, 1000});
    world.Step(3);
    ASSERT_EQ(Count("DragBegin"), 1);

    controller->Toggle(false);
    EXPECT_FALSE(catcherObject->ActiveSelf());
    Move({460, 1000});  // held back while off
    // Taken after the move made while off, so the replay shows up as exactly one more.
    const int draggingWhileOff = Count("Dragging");

    controller->Toggle(true);
    EXPECT_TRUE(catcherObject->ActiveSelf());
    // The replay steers at once from where the finger is now.
    EXPECT_EQ(Count("Dragging"), draggingWhileOff + 1);
    // 460 - 400 = 60: the move that was held back is included, still measured from the original
    // press.
    ExpectNear(inputs.back(), {60, 0, 0});
    EXPECT_EQ(Count("DragBegin"), 1);
    // The toggle replays the steering but not DragBegin. That waits for the next move and again
    // carries the press position, so a listener may see two begins for one touch.
    Move({470, 1000});
    EXPECT_EQ(Count("DragBegin"), 2);
    ExpectNear(dragBegins.back(), {400, 1000, 0});
}

TEST_F(InputTest, BeginCompletedWhileOffIsReportedOnTheFirstStepAfterSwitchingOn) {
    CreateController(InputType::LocalJoystick);
    Down({400, 1000});
    controller->Toggle(false);
    Move({430, 1000});
    Move({440, 1000});
    world.Step(3);
    EXPECT_EQ(Count("DragBegin"), 0);
    EXPECT_EQ(Count("Dragging"), 0);
    // The controller counts as busy although it has reported nothing, because the finger is still
    // dragging.
    EXPECT_FALSE(controller->Idle());

    controller->Toggle(true);  // nothing reported yet, so nothing to replay
    EXPECT_EQ(Count("Dragging"), 0);
    Move({450, 1000});
    EXPECT_EQ(Count("DragBegin"), 1);
    EXPECT_EQ(Count("Dragging"), 1);
}

TEST_F(InputTest, PointerDownWhileOffOnlyRaisesPressed) {
    CreateController(InputType::LocalJoystick);
    controller->Toggle(false);
    // The catcher is hidden, so the UI reaches the controller only through its handlers.
    engine::ui::PointerEventData data;
    data.pressPosition = data.position = {10, 20};
    controller->OnPointerDown(data);
    controller->OnPointerUp(data);
    // Neither PointerDown nor PointerUp appears, so while the controller is off a listener to
    // those two hears nothing of the touch.
    EXPECT_EQ(log, (Strings{"Pressed(true)", "Pressed(false)"}));
}

TEST_F(InputTest, ResetWhileHeldReleasesAndHidesTheTouchArea) {
    CreateController(InputType::LocalJoystick);
    Down({400, 1000});
    controller->Reset();
    EXPECT_FALSE(InputController::IsPressed);
    EXPECT_EQ(log.back(), "Pressed(false)");
    EXPECT_FALSE(catcherObject->ActiveSelf());
    EXPECT_FALSE(controller->Active());
    // Later touches miss the hidden area.
    Up({400, 1000});
    // Cleared after the old finger is lifted, so the check below covers the new touch alone.
    log.clear();
    Down({600, 600});
    Up({600, 600});
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, JoystickFollowsTheFingerWithItsDeadZoneAndCanBeSwitchedOff) {
    CreateController(InputType::LocalJoystick);
    Down({400, 1000});
    Move({412, 1000});
    Move({405, 1000});  // 5 px of a 100 px radius: inside the 0.1 dead zone
    EXPECT_EQ(controller->Joystick()->Direction(), glm::vec2(0));
    Move({400, 950});
    // 50 pixels down over a radius of 100 gives -0.5.
    EXPECT_NEAR(controller->Joystick()->Vertical(), -0.5f, 1e-4f);
    EXPECT_NEAR(controller->Joystick()->Horizontal(), 0, 1e-4f);
    Up({400, 950});
    EXPECT_EQ(controller->Joystick()->Direction(), glm::vec2(0));

    controller->ToggleJoystick(false);
    Down({400, 1000});
    Move({480, 1000});
    EXPECT_EQ(controller->Joystick()->Direction(), glm::vec2(0));
    EXPECT_GT(Count("Dragging"), 0);  // the controller itself still reports
    Up({480, 1000});
    controller->ToggleJoystick(true);
    Down({400, 1000});
    Move({480, 1000});
    // 80 pixels of the 100 pixel radius. The same move gave zero while the joystick was off, so
    // switching it on again is enough to restore it.
    EXPECT_NEAR(controller->Joystick()->Horizontal(), 0.8f, 1e-4f);
}

TEST_F(InputTest, MultiTouchSwitchIsAppliedWhenTheSingletonIsCreated) {
    for (bool multiTouch : {true, false}) {
        CreateController(InputType::LocalJoystick, false, multiTouch);
        EXPECT_EQ(world.GetWorld().Service<engine::Input>().MultiTouchEnabled(), multiTouch);
        EXPECT_EQ(InputController::Instance(), controller);
        engine::GameObject::Destroy(root);
        world.Step();
        // Clears the singleton as well, so that the controller built in the next pass can become
        // the instance.
        ResetClassLevelState();
    }
}

TEST_F(InputTest, MainCameraIsFetchedAgainAfterItWasDestroyed) {
    CreateController(InputType::LocalJoystick);
    EXPECT_EQ(controller->MainCamera(), camera);
    engine::GameObject::Destroy(cameraObject);
    world.Step();
    engine::GameObject* other = world.Create("Other Camera");
    // The replacement has another object name and shares just the tag, so the tag is what the
    // lookup has to go by.
    other->SetTag("MainCamera");
    auto* replacement = other->AddComponent<engine::Camera>();
    EXPECT_EQ(controller->MainCamera(), replacement);
}

TEST_F(InputTest, ControllerDestroyedDuringTheBeginDragWaitEndsTheWait) {
    Ui().SetScreen(1000, 2000, 400);
    Ui().SetBaseDragThreshold(0);
    CreateController(InputType::LocalJoystick);
    Down({500, 1000});
    Move({501, 1000});
    ASSERT_TRUE(CoroutineController::IsCoroutineRunning(controller->WaitJoystickCoroutineKey));
    engine::GameObject::Destroy(root);
    world.Step(5);
    // The key is spelled out because the controller that holds WaitJoystickCoroutineKey has been
    // destroyed and must not be read.
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("WaitForJoystick"));
    EXPECT_EQ(Count("DragBegin"), 0);
}
