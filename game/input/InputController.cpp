/*
 * Pointer events from the UI are turned into static events that the game listens to, with an
 * optional on-screen joystick fed alongside. A drag starts a wait routine, and HandleDrag releases
 * it once the finger has travelled far enough, which raises DragBegin. While input is toggled off,
 * a begun drag is remembered in _cachedEvent so that DragBegin can still be raised when input
 * returns. Lifting the finger or toggling stops the wait.
 */
#include "game/input/InputController.h"

#include <glm/geometric.hpp>

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiSystem.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::Helpers {

using TavloCoroutine::CoroutineController;

namespace {

engine::ui::UiSystem* Ui() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? &engine::ui::UiSystem::Of(*world) : nullptr;
}

glm::vec2 ScreenSize() {
    const engine::ui::UiSystem* ui = Ui();
    // The fallback of 1 lets callers divide by the size even when there is no world.
    return ui ? glm::vec2(ui->ScreenWidth(), ui->ScreenHeight()) : glm::vec2(1);
}

float ScreenDpi() {
    const engine::ui::UiSystem* ui = Ui();
    return ui ? ui->Dpi() : engine::ui::UiSystem::kReferenceDpi;
}

}  // namespace

InputController::InputController() : _log("InputController", TavloLog::DebugLevels::Info) {}

void InputController::OnAwake() {
    GetWorld().Service<engine::Input>().SetMultiTouchEnabled(_multiTouchEnabled);
}

void InputController::Start() {
    // ScreenSpace drags are measured from this centre: a 1080 by 1920 screen gives (540, 960).
    _halfScreen = ScreenSize() * 0.5f;
    _joystickEnabled = false;
    _idle = false;
}

void InputController::OnDestroy() {
    // The wait routine lives on the scheduler's persistent host; it must not outlive its owner. A
    // duplicate that removes itself leaves the live instance's routine alone.
    if (_waitRoutine && _waitRoutine->Running())
        StopWaitRoutine();
    _waitRoutine.reset();
}

engine::Camera* InputController::MainCamera() {
    if (!_mainCamera)
        _mainCamera = engine::Camera::Main();
    return _mainCamera.Get();
}

void InputController::ToggleJoystick(bool enabled) {
    if (engine::ui::Joystick* joystick = _joystick.Get())
        joystick->SetEnabled(enabled);
}

void InputController::OnPointerDown(PointerEventData& eventData) {
    if (engine::ui::Joystick* joystick = _joystick.Get(); joystick && joystick->IsActiveAndEnabled())
        joystick->OnPointerDown(eventData);
    // Only PointerDown depends on _active. IsPressed and Pressed follow the finger even while
    // input is off, which is how Toggle knows that a finger is already down.
    if (_active)
        PointerDown.Raise(eventData.pressPosition);
    IsPressed = true;
    Pressed.Raise(true);
}

void InputController::OnBeginDrag(PointerEventData& eventData) {
    // The event is copied because the callback runs later, when the UI's own event may have
    // changed or gone.
    const PointerEventData beginEvent = eventData;
    _waitRoutine = CoroutineController::StartCoroutine(
        WaitForJoystick(engine::Ref<InputController>(this)),
        CoroutineController::Key{WaitJoystickCoroutineKey}, true,
        [self = engine::Ref<InputController>(this), beginEvent](bool isStopped) {
            InputController* controller = self.Get();
            // A stopped wait must not announce a drag, so neither DragBegin nor the cached event
            // is touched.
            if (isStopped || !controller)
                return;
            controller->_idle = false;
            if (controller->_active) {
                const glm::vec2 press = beginEvent.pressPosition;
                DragBegin.Raise(glm::vec3(press.x, press.y, 0));
                controller->_lastBeginEvent = beginEvent;
            } else {
                // Input was off when the threshold was passed, so the begin is kept for HandleDrag
                // to announce later.
                controller->_cachedEvent = beginEvent;
            }
        });
}

engine::Routine InputController::WaitForJoystick(engine::Ref<InputController> self) {
    // The flag is polled once per resume; HandleDrag sets it. If the controller disappears the
    // loop ends too, and the callback then finds no controller.
    while (self && !self->_joystickEnabled)
        co_yield nullptr;
}

void InputController::OnDrag(PointerEventData& eventData) {
    if (engine::ui::Joystick* joystick = _joystick.Get(); joystick && joystick->IsActiveAndEnabled())
        joystick->OnDrag(eventData);
    HandleDrag(eventData);
}

void InputController::HandleDrag(const PointerEventData& eventData) {
    const glm::vec2 position = eventData.position;
    const glm::vec2 press = eventData.pressPosition;
    // Scaling by the screen density turns the threshold into pixels: at 160 dpi a threshold of 0.1
    // needs more than 16 pixels of travel. Once passed, the flag holds until the drag ends or
    // input is toggled, even if the finger moves back.
    if (!_joystickEnabled && glm::distance(position, press) > ScreenDpi() * InitialInputTreshold())
        _joystickEnabled = true;
    // LocalJoystick reports nothing below the threshold, so a slight tremor does not steer. The
    // other modes carry on at once.
    if (InputType == Helpers::InputType::LocalJoystick && !_joystickEnabled)
        return;

    glm::vec2 input(0);
    switch (InputType) {
        case Helpers::InputType::LocalJoystick:
            input = position - press;
            break;
        case Helpers::InputType::ScreenSpace:
            input = position - _halfScreen;
            break;
        case Helpers::InputType::ScaledScreenSpace: {
            const glm::vec2 size = ScreenSize();
            // The position becomes a fraction of the screen, so x 270 on a width of 1080 gives
            // 0.25. This mode leaves here and raises neither Dragging nor DragInProgress.
            input = position / size;
            ScaledDragging.Raise(glm::vec3(input.x, input.y, 0));
            return;
        }
    }

    const engine::Camera* camera = MainCamera();
    // Only the camera's yaw is used, so its downward tilt does not push movement off the ground
    // plane. At yaw 0, or with no camera, input (3, 4) becomes (3, 0, 4).
    const float yaw = camera ? camera->GetTransform()->EulerAngles().y : 0.0f;
    const glm::vec3 world =
        engine::Transform::FromEuler(glm::vec3(0, yaw, 0)) * glm::vec3(input.x, 0, input.y);
    if (!_active)
        return;
    // A begin that was held back is announced before the first Dragging, so listeners see the two
    // in order.
    if (_cachedEvent) {
        DragBegin.Raise(glm::vec3(press.x, press.y, 0));
        _cachedEvent.reset();
    }
    Dragging.Raise(position, eventData.delta);
    DragInProgress.Raise(world, glm::vec3(input.x, input.y, 0));
}

void InputController::OnEndDrag(PointerEventData& eventData) {
    // The next drag has to pass the threshold again.
    _joystickEnabled = false;
    _idle = true;
    if (_active)
        DragEnd.Raise(eventData);
    else
        _cachedEvent.reset();
}

void InputController::OnPointerUp(PointerEventData& eventData) {
    if (engine::ui::Joystick* joystick = _joystick.Get(); joystick && joystick->IsActiveAndEnabled())
        joystick->OnPointerUp(eventData);
    if (_active)
        PointerUp.Raise();
    // A finger lifted before the threshold leaves the routine waiting; stopping it here keeps a
    // later drag from completing it with this old event.
    StopWaitRoutine();
    IsPressed = false;
    Pressed.Raise(false);
    _cachedEvent.reset();
}

void InputController::Toggle(bool on) {
    // This has to be set before the replay below, because HandleDrag raises nothing for Dragging
    // while input is inactive.
    _active = on;
    _joystickEnabled = false;
    if (engine::ui::Image* catcher = _raycastCatcher.Get())
        catcher->GetGameObject()->SetActive(on);
    if (on && IsPressed) {
        if (_lastBeginEvent) {
            // The finger is still down: steer from where it is now if the UI still tracks it.
            PointerEventData replay = *_lastBeginEvent;
            if (const engine::ui::UiSystem* ui = Ui())
                if (const PointerEventData* live = ui->PointerData(replay.pointerId); live && live->dragging)
                    replay = *live;
            HandleDrag(replay);
        }
        // HandleDrag tests only whether an event is present, so an empty one is enough to make the
        // next drag step raise DragBegin first.
        _cachedEvent = PointerEventData{};
    }
    // Any wait from before the toggle is ended, so it cannot announce its drag after the state has
    // changed.
    StopWaitRoutine();
}

void InputController::Reset() {
    // Listeners are told of the release first; input then stays off until Toggle(true).
    IsPressed = false;
    Pressed.Raise(false);
    Toggle(false);
}

void InputController::StopWaitRoutine() {
    // The routine is found by its key rather than through _waitRoutine, so this also works when
    // that handle is empty.
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey))
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
}

void InputController::ResetClassState() {
    // These members are static and survive a scene change; after the reset every listener has to
    // subscribe again.
    IsPressed = false;
    Pressed.Clear();
    DragBegin.Clear();
    PointerDown.Clear();
    Dragging.Clear();
    ScaledDragging.Clear();
    DragInProgress.Clear();
    DragEnd.Clear();
    PointerUp.Clear();
}

}  // namespace Game::Scripts::Helpers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration inputControllerClassState{
    &Game::Scripts::Helpers::InputController::ResetClassState};
}  // namespace
