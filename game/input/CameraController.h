#pragma once
// Decides which of the level's virtual cameras is live: it activates exactly one and deactivates
// all others, picks the blend the main camera's brain uses (smooth or cut), can point the camera
// at a new target and can call back once the blend has finished. Callers use the class-level
// ChangeCamera entry points and never hold the instance; with no controller in the scene a
// request is dropped.
//
// Scene wiring: the role table and any override of the default blend are set before the object
// goes live; the HUD's coin counter carries a UI object tagged "CoinTargetPoint".

#include <concepts>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/render/Camera.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/CameraType.h"
#include "runtime/utils/SerializableDictionary.h"

namespace Protokit::Game::Scripts::Controllers {

// Role to virtual camera, filled in the scene.
class CameraTypes
    : public TavloUtils::SerializableDictionary<CameraType, engine::Ref<engine::VirtualCamera>> {};

class CameraController : public engine::Component {
public:
    using VirtualCamera = engine::VirtualCamera;
    using Callback = std::function<void()>;

    static inline constexpr const char* CoinTargetTag = "CoinTargetPoint";

    // Activate with the default blend, or with a cut when `cut`.
    static void ChangeCamera(VirtualCamera* camera);
    static void ChangeCamera(CameraType type);
    // (Templates on exactly bool, so a callback lambda never converts to a bool.)
    template <std::same_as<bool> Cut>
    static void ChangeCamera(VirtualCamera* camera, Cut cut) {
        ChangeCameraBlend(camera, cut);
    }
    template <std::same_as<bool> Cut>
    static void ChangeCamera(CameraType type, Cut cut) {
        ChangeCameraBlend(type, cut);
    }
    // Activate with the default blend, then follow and look at `target`.
    static void ChangeCamera(VirtualCamera* camera, engine::Transform* target);
    static void ChangeCamera(CameraType type, engine::Transform* target);
    // Activate, start the after-blend wait, then retarget.
    static void ChangeCamera(VirtualCamera* camera, engine::Transform* target, Callback onBlendComplete);
    static void ChangeCamera(CameraType type, engine::Transform* target, Callback onBlendComplete);
    // Activate with the default blend; call back once the blend has finished.
    static void ChangeCamera(VirtualCamera* camera, Callback onBlendComplete);
    static void ChangeCamera(CameraType type, Callback onBlendComplete);

    static bool TryGetCamera(CameraType type, VirtualCamera*& camera);

    // The main camera and its brain, fetched again when the cached one is missing or destroyed.
    static engine::Camera* MainCamera();
    static engine::CameraBrain* MainCameraBrain();
    // The world point behind the HUD's coin counter, at the depth given by the marker's z; zero
    // when there is no marker or no main camera.
    static glm::vec3 CoinTargetPosition();

    CameraController();

    // Scene data.
    CameraTypes& Cameras() { return _cameras; }
    const engine::CameraBlendDefinition& DefaultBlendDefinition() const { return _defaultBlendDefinition; }
    void SetDefaultBlendDefinition(const engine::CameraBlendDefinition& blend) {
        _defaultBlendDefinition = blend;
    }
    const std::vector<engine::Ref<VirtualCamera>>& VirtualCameras() const { return _virtualCameras; }

    void Awake() override;
    void OnDestroy() override;

    // Forgets the class-level caches and request listeners (tests start clean).
    static void ResetClassState();

private:
    static void ChangeCameraBlend(VirtualCamera* camera, bool cut);
    static void ChangeCameraBlend(CameraType type, bool cut);
    void Activate(VirtualCamera* camera, bool cut);
    void StartBlendWait(Callback onBlendComplete);
    static engine::Routine AfterBlend(Callback onBlendComplete);

    void OnChangeCamera(VirtualCamera* camera);
    void OnChangeCameraBlend(VirtualCamera* camera, bool cut);
    void OnChangeCameraTarget(VirtualCamera* camera, engine::Transform* target);
    void OnChangeCameraTargetAction(VirtualCamera* camera, engine::Transform* target,
                                    Callback onBlendComplete);
    void OnChangeCameraAction(VirtualCamera* camera, Callback onBlendComplete);

    static inline engine::Event<VirtualCamera*> _changeCameraType;
    static inline engine::Event<VirtualCamera*, bool> _changeCameraTypeBlend;
    static inline engine::Event<VirtualCamera*, engine::Transform*> _changeCameraTypeandTarget;
    static inline engine::Event<VirtualCamera*, engine::Transform*, Callback> _changeCameraTypeTargetAction;
    static inline engine::Event<VirtualCamera*, Callback> _changeCameraTypeAction;

    CameraTypes _cameras;
    engine::CameraBlendDefinition _defaultBlendDefinition;
    std::vector<engine::Ref<VirtualCamera>> _virtualCameras;
    static inline engine::Ref<engine::Camera> _camera;
    static inline CameraTypes _staticCameras;
    static inline engine::Ref<engine::CameraBrain> _cameraBrain;
    static inline engine::Ref<engine::ui::RectTransform> _coinTransform;
    engine::CameraBlendDefinition _cutBlend;
    engine::RoutineHandle _cameraBlendRoutine;
};

}  // namespace Protokit::Game::Scripts::Controllers
