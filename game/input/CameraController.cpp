/*
 * Camera requests travel in two stages: a static entry point raises a class-level event, and the
 * handlers that the scene's controller added in Awake carry it out. Overloads that take a role
 * first turn it into a camera through the static role table, and a role missing from the table
 * ends the request there. Every handler goes through Activate, which sets the brain's blend and
 * switches the camera objects; the callback variants then start a coroutine that waits for the
 * blend. Static events and caches outlive any one controller, so OnDestroy must undo what Awake
 * added.
 */
#include "game/input/CameraController.h"

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/routine/YieldWait.h"

namespace Protokit::Game::Scripts::Controllers {

namespace {

// The role's camera, if the table has the role.
bool Lookup(const CameraTypes& table, CameraType type, engine::VirtualCamera*& camera) {
    // A result of true means that the table has the role, not that the camera still exists: an
    // entry whose reference has gone empty yields true with a null camera. On false, the caller's
    // pointer is left untouched.
    engine::Ref<engine::VirtualCamera> found;
    if (!table.TryGetValue(type, found))
        return false;
    camera = found.Get();
    return true;
}

}  // namespace

// Unless the scene sets another blend, every request except a cut eases over a length of 2.0.
CameraController::CameraController()
    : _defaultBlendDefinition(engine::CameraBlendDefinition::Style::EaseInOut, 2.0f) {}

void CameraController::ChangeCamera(VirtualCamera* camera) {
    _changeCameraType.Raise(camera);
}

void CameraController::ChangeCamera(CameraType type) {
    VirtualCamera* camera = nullptr;
    if (Lookup(_staticCameras, type, camera))
        ChangeCamera(camera);
}

// The header's bool templates forward here, which keeps the cut flag out of the ChangeCamera
// overload set.
void CameraController::ChangeCameraBlend(VirtualCamera* camera, bool cut) {
    _changeCameraTypeBlend.Raise(camera, cut);
}

void CameraController::ChangeCameraBlend(CameraType type, bool cut) {
    VirtualCamera* camera = nullptr;
    if (Lookup(_staticCameras, type, camera))
        ChangeCameraBlend(camera, cut);
}

void CameraController::ChangeCamera(VirtualCamera* camera, engine::Transform* target) {
    _changeCameraTypeandTarget.Raise(camera, target);
}

void CameraController::ChangeCamera(CameraType type, engine::Transform* target) {
    VirtualCamera* camera = nullptr;
    if (Lookup(_staticCameras, type, camera))
        ChangeCamera(camera, target);
}

void CameraController::ChangeCamera(VirtualCamera* camera, engine::Transform* target,
                                    Callback onBlendComplete) {
    // The callback is moved into the event call, so it must not be used here afterwards.
    _changeCameraTypeTargetAction.Raise(camera, target, std::move(onBlendComplete));
}

void CameraController::ChangeCamera(CameraType type, engine::Transform* target, Callback onBlendComplete) {
    VirtualCamera* camera = nullptr;
    if (Lookup(_staticCameras, type, camera))
        ChangeCamera(camera, target, std::move(onBlendComplete));
}

void CameraController::ChangeCamera(VirtualCamera* camera, Callback onBlendComplete) {
    _changeCameraTypeAction.Raise(camera, std::move(onBlendComplete));
}

void CameraController::ChangeCamera(CameraType type, Callback onBlendComplete) {
    VirtualCamera* camera = nullptr;
    if (Lookup(_staticCameras, type, camera))
        ChangeCamera(camera, std::move(onBlendComplete));
}

// The lookup uses the static table, so this works without an instance at hand but finds nothing
// until a controller has been through Awake.
bool CameraController::TryGetCamera(CameraType type, VirtualCamera*& camera) {
    return Lookup(_staticCameras, type, camera);
}

engine::Camera* CameraController::MainCamera() {
    if (!_camera)
        _camera = engine::Camera::Main();
    return _camera.Get();
}

engine::CameraBrain* CameraController::MainCameraBrain() {
    if (!_cameraBrain) {
        // With no main camera the cached brain stays null, so the next call simply tries again.
        engine::Camera* camera = MainCamera();
        _cameraBrain = camera ? camera->GetComponent<engine::CameraBrain>() : nullptr;
    }
    return _cameraBrain.Get();
}

glm::vec3 CameraController::CoinTargetPosition() {
    if (!_coinTransform) {
        // This is a static call that may come when no world exists, hence the null check. The
        // search over all UI rectangles runs only while the cache is empty, and the first tagged
        // one wins.
        if (engine::World* world = engine::World::CurrentOrNull()) {
            for (engine::ui::RectTransform* rect : world->FindObjectsOfType<engine::ui::RectTransform>()) {
                if (rect->GetGameObject()->CompareTag(CoinTargetTag)) {
                    _coinTransform = rect;
                    break;
                }
            }
        }
    }
    const engine::ui::RectTransform* marker = _coinTransform.Get();
    const engine::Camera* camera = MainCamera();
    if (!marker || !camera)
        return glm::vec3(0);
    // UI positions are screen pixels with y up; the camera's screen points have y down.
    const glm::vec3 position = marker->GetTransform()->Position();
    // Flipping y is a subtraction from the height: on a view 1920 pixels high, a marker at y 1800
    // becomes screen point y 120.
    const float height = static_cast<float>(camera->PixelSize().y);
    return camera->ScreenToWorldPoint(glm::vec3(position.x, height - position.y, position.z));
}

void CameraController::Awake() {
    _cutBlend = engine::CameraBlendDefinition(engine::CameraBlendDefinition::Style::Cut, 0.0f);
    _virtualCameras.clear();
    // Activate switches only the cameras collected here, so a camera created later is neither
    // turned on nor turned off by it.
    for (VirtualCamera* camera : GetWorld().FindObjectsOfType<VirtualCamera>(true))
        _virtualCameras.emplace_back(camera);
    // The static role overloads read this table rather than _cameras, so roles have to be filled
    // in before this line runs.
    _staticCameras = _cameras;
    _changeCameraType.Add(this, &CameraController::OnChangeCamera);
    _changeCameraTypeBlend.Add(this, &CameraController::OnChangeCameraBlend);
    _changeCameraTypeandTarget.Add(this, &CameraController::OnChangeCameraTarget);
    _changeCameraTypeTargetAction.Add(this, &CameraController::OnChangeCameraTargetAction);
    _changeCameraTypeAction.Add(this, &CameraController::OnChangeCameraAction);
}

void CameraController::OnDestroy() {
    // The events are static and would keep calling a destroyed controller. Each Add in Awake needs
    // its matching Remove here.
    _changeCameraType.Remove(this, &CameraController::OnChangeCamera);
    _changeCameraTypeBlend.Remove(this, &CameraController::OnChangeCameraBlend);
    _changeCameraTypeandTarget.Remove(this, &CameraController::OnChangeCameraTarget);
    _changeCameraTypeTargetAction.Remove(this, &CameraController::OnChangeCameraTargetAction);
    _changeCameraTypeAction.Remove(this, &CameraController::OnChangeCameraAction);
    // Stopping the wait also drops its callback, so no caller is notified after the controller has
    // gone.
    if (_cameraBlendRoutine.Valid())
        StopCoroutine(_cameraBlendRoutine);
}

void CameraController::Activate(VirtualCamera* camera, bool cut) {
    // The blend is set in the same call as the switch, so it is in place by the time the brain
    // notices the new live camera. It stays set until the next request replaces it.
    if (engine::CameraBrain* brain = MainCameraBrain())
        brain->SetDefaultBlend(cut ? _cutBlend : _defaultBlendDefinition);
    for (const engine::Ref<VirtualCamera>& entry : _virtualCameras) {
        // The comparison is by pointer, so a null camera, or one not in the list, leaves every
        // listed camera inactive.
        if (VirtualCamera* each = entry.Get())
            each->GetGameObject()->SetActive(each == camera);
    }
}

void CameraController::StartBlendWait(Callback onBlendComplete) {
    // One wait runs at a time: a newer callback request stops the older one, whose callback is
    // then never called. A request without a callback does not come through here, so a wait
    // already running continues and also sits out that later blend.
    if (_cameraBlendRoutine.Valid())
        StopCoroutine(_cameraBlendRoutine);
    _cameraBlendRoutine = StartCoroutine(AfterBlend(std::move(onBlendComplete)));
}

// The callback is taken by value because the coroutine frame must own it; a reference would dangle
// once the caller has returned and the routine resumes.
engine::Routine CameraController::AfterBlend(Callback onBlendComplete) {
    // The brain notices the new live camera when it next looks, so the blend has surely begun
    // after one physics step.
    co_yield engine::WaitForFixedUpdate{};
    // A missing brain counts as finished, so losing the main camera cannot hold the callback back
    // forever.
    NOMFARE_YIELD_WAIT(engine::WaitUntil{[] {
        engine::CameraBrain* brain = MainCameraBrain();
        return !brain || !brain->IsBlending();
    }});
    // Calling an empty std::function throws, so a request with an empty callback just ends here.
    if (onBlendComplete)
        onBlendComplete();
}

void CameraController::OnChangeCamera(VirtualCamera* camera) {
    Activate(camera, false);
}

void CameraController::OnChangeCameraBlend(VirtualCamera* camera, bool cut) {
    Activate(camera, cut);
}

void CameraController::OnChangeCameraTarget(VirtualCamera* camera, engine::Transform* target) {
    // Activation happens even for a null camera; only the retargeting is skipped.
    Activate(camera, false);
    if (camera) {
        camera->SetFollow(target);
        camera->SetLookAt(target);
    }
}

void CameraController::OnChangeCameraAction(VirtualCamera* camera, Callback onBlendComplete) {
    Activate(camera, false);
    StartBlendWait(std::move(onBlendComplete));
}

void CameraController::OnChangeCameraTargetAction(VirtualCamera* camera, engine::Transform* target,
                                                  Callback onBlendComplete) {
    // Starting the wait before retargeting is harmless: the routine yields for a physics step
    // before it can call back, so the target is set by then.
    OnChangeCameraAction(camera, std::move(onBlendComplete));
    if (camera) {
        camera->SetFollow(target);
        camera->SetLookAt(target);
    }
}

void CameraController::ResetClassState() {
    // Clearing the events also cuts off a controller that is still alive; requests are heard again
    // only after another Awake.
    _changeCameraType.Clear();
    _changeCameraTypeBlend.Clear();
    _changeCameraTypeandTarget.Clear();
    _changeCameraTypeTargetAction.Clear();
    _changeCameraTypeAction.Clear();
    _camera.Reset();
    _staticCameras = CameraTypes{};
    _cameraBrain.Reset();
    _coinTransform.Reset();
}

}  // namespace Protokit::Game::Scripts::Controllers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration cameraControllerClassState{
    &Protokit::Game::Scripts::Controllers::CameraController::ResetClassState};
}  // namespace
