#pragma once
// The level screen's touch input: raw press and release notifications, a drag that only begins
// once the finger has really moved, and a per-step drag vector in one of three modes. Everything
// goes out through class-level events so listeners need not hold the instance. It also owns the
// on-screen joystick whose direction steers the character.
//
// Scene wiring: the controller sits on a UI object that is a parent of the full-screen raycast
// catcher (a transparent image), so the UI routes the catcher's pointer notifications here; the
// joystick lives on an object that is not a raycast target and the controller hands it the same
// press, drag and release notifications. The catcher must not be the controller's own object,
// since Toggle(false) hides it. Fields set in the scene are set before the object goes live.

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerEvents.h"
#include "game/input/InputType.h"
#include "runtime/coroutine/TavCoroutine.h"
#include "runtime/log/TavLog.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace Game::Scripts::Helpers {

class InputController : public TavloUtils::SingletonBehaviour<InputController>,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler,
                        public engine::ui::IBeginDragHandler,
                        public engine::ui::IDragHandler,
                        public engine::ui::IEndDragHandler {
public:
    using PointerEventData = engine::ui::PointerEventData;

    // A pointer is currently down on the touch area.
    static inline bool IsPressed = false;
    // True on pointer-down, false on pointer-up and on Reset.
    static inline engine::Event<bool> Pressed;
    // A drag has really begun: the press position in screen pixels, z = 0.
    static inline engine::Event<glm::vec3> DragBegin;
    // The press position in screen pixels.
    static inline engine::Event<glm::vec2> PointerDown;
    // Raw drag step: current screen position and the step's delta, in pixels.
    static inline engine::Event<glm::vec2, glm::vec2> Dragging;
    // Drag step in ScaledScreenSpace mode: the normalised position, z = 0.
    static inline engine::Event<glm::vec3> ScaledDragging;
    // Drag step in the other modes: world-space move vector and the screen input vector (z = 0).
    static inline engine::Event<glm::vec3, glm::vec3> DragInProgress;
    static inline engine::Event<const PointerEventData&> DragEnd;
    static inline engine::Event<> PointerUp;

    // How a drag becomes a vector; set in the scene.
    Helpers::InputType InputType = Helpers::InputType::LocalJoystick;

    const std::string WaitJoystickCoroutineKey = "WaitForJoystick";

    InputController();

    // The start-threshold factor, in inches (multiplied by the screen's dots per inch).
    static constexpr float InitialInputTreshold() { return 0.005f; }

    engine::ui::Joystick* Joystick() const { return _joystick.Get(); }
    // The main camera, fetched from the platform the first time it is missing.
    engine::Camera* MainCamera();
    bool Idle() const { return _idle; }
    bool Active() const { return _active; }

    void ToggleJoystick(bool enabled);
    // Switches all forwarding on or off and shows or hides the touch area.
    void Toggle(bool on);
    // Clears the pressed state and switches the controller off.
    void Reset();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    // Scene wiring.
    void SetRaycastCatcher(engine::ui::Image* catcher) { _raycastCatcher = catcher; }
    engine::ui::Image* RaycastCatcher() const { return _raycastCatcher.Get(); }
    void SetJoystick(engine::ui::Joystick* joystick) { _joystick = joystick; }
    void SetMultiTouchEnabled(bool enabled) { _multiTouchEnabled = enabled; }

    void Start() override;
    void OnDestroy() override;

    // Drops every listener of the class-level events and the pressed flag (tests start clean).
    static void ResetClassState();

protected:
    void OnAwake() override;

private:
    // Handles one drag step; also replays the last begin event when the controller is switched on.
    void HandleDrag(const PointerEventData& eventData);
    void StopWaitRoutine();
    static engine::Routine WaitForJoystick(engine::Ref<InputController> self);

    engine::Ref<engine::ui::Image> _raycastCatcher;
    engine::Ref<engine::ui::Joystick> _joystick;
    bool _multiTouchEnabled = false;
    engine::Ref<engine::Camera> _mainCamera;
    bool _active = true;
    glm::vec2 _halfScreen{0};
    bool _joystickEnabled = false;
    bool _idle = false;
    std::optional<PointerEventData> _cachedEvent;
    std::optional<PointerEventData> _lastBeginEvent;
    TavloCoroutine::TavCoroutinePtr _waitRoutine;
    TavloLog::TavLog _log;
};

}  // namespace Game::Scripts::Helpers
