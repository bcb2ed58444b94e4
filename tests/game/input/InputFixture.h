/*
 * Base fixture that turns simulated touches into queued UI events, one world step per event, and
 * records what InputController raises. Construction resets class-level state, sets the screen and
 * builds the canvas and camera; a test then calls CreateController, which also subscribes the
 * journal, and after that sends pointers. Results can be read as text lines in log, which keep the
 * order across notifications, or as exact values in the vectors beside it. InputController's
 * events belong to the class and not to an instance, so the fixture resets them at both ends of a
 * test.
 */
#pragma once
// A 1000 x 2000 pixel screen at 160 dpi with one canvas holding the input controller: the
// controller's object is the parent of a full-screen transparent catcher, and a joystick (radius
// 100 pixels, dead zone 0.1) sits beside it, fed by the controller. Pointer helpers speak screen
// pixels with y up and send them through the UI's input queue as the platform does.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/ClassState.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "game/input/CameraController.h"
#include "game/input/InputController.h"
#include "game/input/SystemCursor.h"
#include "runtime/coroutine/CoroutineController.h"

namespace nomfare_input_tests {

using Game::Scripts::Helpers::InputController;
using Game::Scripts::Helpers::InputType;

// Run this before building another controller in the same test, after the old one has been
// destroyed and the world stepped. The instance is cleared separately from the ClassState
// registry.
inline void ResetClassLevelState() {
    engine::ClassState::ResetAll();
    InputController::SetInstance(nullptr);
}

class InputTest : public ::testing::Test {
protected:
    static constexpr float kWidth = 1000;
    static constexpr float kHeight = 2000;

    InputTest() {
        // Comes first, so that nothing built below meets an instance or subscribers from an
        // earlier test.
        ResetClassLevelState();
        Ui().SetScreen(static_cast<int>(kWidth), static_cast<int>(kHeight), 160);
        canvas = engine::ui::CreateCanvas("Canvas");
        cameraObject = world.Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
    }
    // A destructor body runs before the members are destroyed, so the reset happens while the
    // world and the vectors captured by the handlers still exist.
    ~InputTest() override { ResetClassLevelState(); }

    engine::ui::UiSystem& Ui() { return engine::ui::UiSystem::Of(world.GetWorld()); }

    // Builds the controller's tree inactive, wires it, then brings it to life as a scene load would.
    InputController* CreateController(InputType type, bool withJoystick = true, bool multiTouch = false) {
        // Overwrites root, catcherObject and controller, so a test that calls this again must
        // destroy the previous root first or lose its pointer to it.
        root = engine::ui::CreateUiObject("Input", canvas);
        root->SetActive(false);
        engine::ui::Rt(root)->Stretch();
        catcherObject = engine::ui::CreateUiObject("RaycastCatcher", root);
        engine::ui::Rt(catcherObject)->Stretch();
        auto* catcher = catcherObject->AddComponent<engine::ui::Image>();
        catcher->SetColor(engine::Color::Clear());
        controller = root->AddComponent<InputController>();
        controller->InputType = type;
        controller->SetRaycastCatcher(catcher);
        controller->SetMultiTouchEnabled(multiTouch);
        if (withJoystick) {
            // Not a raycast target itself, so the catcher's notifications go to the controller.
            engine::GameObject* area = engine::ui::CreateUiObject("JoystickArea", root);
            engine::ui::Rt(area)->Stretch();
            engine::GameObject* background = engine::ui::CreateUiObject("Background", area);
            // Half of the 200 pixel width gives the joystick radius of 100.
            engine::ui::Rt(background)->SetSizeDelta({200, 200});
            auto* backgroundImage = background->AddComponent<engine::ui::Image>();
            backgroundImage->SetRaycastTarget(false);
            engine::GameObject* handle = engine::ui::CreateUiObject("Handle", background);
            engine::ui::Rt(handle)->SetSizeDelta({80, 80});
            handle->AddComponent<engine::ui::Image>()->SetRaycastTarget(false);
            joystick = area->AddComponent<engine::ui::Joystick>();
            joystick->SetBackground(engine::ui::Rt(background));
            joystick->SetHandle(engine::ui::Rt(handle));
            joystick->SetDeadZone(0.1f);
            controller->SetJoystick(joystick);
        }
        root->SetActive(true);
        // Subscribed after activation and before the first step: notifications raised while the
        // tree becomes active are not recorded, those of the first frame are.
        Journal();
        world.Step();
        return controller;
    }

    // Records every class-level notification as a line, in order.
    void Journal() {
        // The handlers capture this and are added on each call without a check for duplicates, so
        // a second call without a class-level reset would record everything twice.
        InputController::Pressed.Add(
            [this](bool on) { log.push_back(on ? "Pressed(true)" : "Pressed(false)"); });
        InputController::PointerDown.Add([this](glm::vec2 p) { log.push_back("PointerDown" + Str(p)); });
        InputController::PointerUp.Add([this] { log.push_back("PointerUp"); });
        InputController::DragBegin.Add([this](glm::vec3 p) {
            log.push_back("DragBegin" + Str(p));
            dragBegins.push_back(p);
        });
        InputController::Dragging.Add([this](glm::vec2 p, glm::vec2 d) {
            log.push_back("Dragging" + Str(p) + Str(d));
            dragging.push_back(p);
        });
        InputController::DragInProgress.Add([this](glm::vec3 w, glm::vec3 v) {
            log.push_back("DragInProgress" + Str(w) + Str(v));
            // Both vectors grow together here, so entries with the same index come from the same
            // notification.
            worldMoves.push_back(w);
            inputs.push_back(v);
        });
        InputController::ScaledDragging.Add([this](glm::vec3 v) {
            log.push_back("ScaledDragging" + Str(v));
            scaled.push_back(v);
        });
        InputController::DragEnd.Add(
            [this](const engine::ui::PointerEventData&) { log.push_back("DragEnd"); });
    }

    static std::string Str(glm::vec2 v) {
        // int() cuts off the fraction, so a normalised (0.5, 0.5, 0) is logged as (0,0,0). Use the
        // vectors and not the text to check values that are not whole pixels.
        return "(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + ")";
    }
    static std::string Str(glm::vec3 v) {
        return "(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + "," +
               std::to_string(int(v.z)) + ")";
    }

    void Send(engine::ui::PointerAction action, glm::vec2 screen, int id = 1) {
        // Turns y up into the queue's y down: 400 becomes 2000 - 400 = 1600. The constant kHeight
        // is used, so a test that changes the screen must keep the height at 2000.
        Ui().Submit({id, action, {screen.x, kHeight - screen.y}, engine::ui::PointerKind::Touch});
        // One step per event gives the UI a frame to handle it before the next is queued. The
        // shared default id makes Down, Move and Up act as one finger.
        world.Step();
    }
    void Down(glm::vec2 p, int id = 1) { Send(engine::ui::PointerAction::Down, p, id); }
    void Move(glm::vec2 p, int id = 1) { Send(engine::ui::PointerAction::Move, p, id); }
    void Up(glm::vec2 p, int id = 1) { Send(engine::ui::PointerAction::Up, p, id); }
    int Count(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 matches at the start of the line alone, so a name can be counted
        // without its coordinates, and "Dragging" does not match "ScaledDragging".
        for (const auto& line : log)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last of these members: the log and the vectors are already
    // gone when the world shuts down.
    engine::testing::TestWorld world;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* catcherObject = nullptr;
    InputController* controller = nullptr;
    engine::ui::Joystick* joystick = nullptr;

    std::vector<std::string> log;
    std::vector<glm::vec3> dragBegins, worldMoves, inputs, scaled;
    std::vector<glm::vec2> dragging;
};

}  // namespace nomfare_input_tests
