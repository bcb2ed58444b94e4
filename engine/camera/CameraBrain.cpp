/*
 * Picks the live virtual camera from the registry, blends towards it when it changes, and writes
 * the result to this object's Transform. ManualUpdate runs in a fixed order: detect a change,
 * update the active cameras, advance the blend, write the output. The query methods also check for
 * a change first, so they are right even between updates, and may therefore start a blend and
 * raise the event.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/camera/VirtualCameraRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void CameraBrain::LateUpdate() {
    const Clock& clock = GetWorld().GetClock();
    ManualUpdate(_ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime);
}

void CameraBrain::CheckLiveCamera() {
    auto* registry = GetWorld().FindService<VirtualCameraRegistry>();
    VirtualCamera* live = registry ? registry->Live() : nullptr;
    VirtualCamera* previous = _live.Get();
    // With both pointers null, _hasLive still reveals that a camera was live before and has since
    // gone, so that change is handled too.
    if (live == previous && _hasLive == (live != nullptr))
        return;

    _live = live;
    _hasLive = live != nullptr;
    const bool wasBlending = _blend.has_value();
    _blend.reset();
    // Before the first output there is no picture to blend from, so the first camera is shown at
    // once.
    if (live && _outputValid && !_defaultBlend.IsCut()) {
        Blend blend;
        // Whatever is on screen now, including a blend cut short, is where the new blend starts.
        blend.from = _output;
        // A moving source is used only if no blend was running; a half-finished blend matches no
        // single camera and must stay frozen in `from`.
        if (!wasBlending && previous && previous->IsActiveAndEnabled())
            blend.fromCamera = previous;
        blend.definition = _defaultBlend;
        _blend = std::move(blend);
    }
    // Raised last, so a handler that queries the brain already sees the new camera and blend.
    CameraActivated.Raise(previous, live);
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() {
    CheckLiveCamera();
    return _live.Get();
}

bool CameraBrain::IsBlending() {
    CheckLiveCamera();
    return _blend.has_value();
}

float CameraBrain::BlendProgress() {
    CheckLiveCamera();
    if (!_blend)
        return 1.0f;
    // Cannot divide by zero: a blend is created only when its definition is not a cut, so its time
    // is above 0.
    return std::clamp(_blend->elapsed / _blend->definition.time, 0.0f, 1.0f);
}

float CameraBrain::BlendWeight() {
    CheckLiveCamera();
    if (!_blend)
        return 1.0f;
    return _blend->definition.Weight(BlendProgress());
}

float CameraBrain::BlendDuration() {
    CheckLiveCamera();
    return _blend ? _blend->definition.time : 0.0f;
}

void CameraBrain::ManualUpdate(float deltaSeconds) {
    CheckLiveCamera();
    if (auto* registry = GetWorld().FindService<VirtualCameraRegistry>()) {
        _updating.assign(registry->ActiveCameras().begin(), registry->ActiveCameras().end());
        for (VirtualCamera* camera : _updating)
            camera->UpdateState(deltaSeconds);
    }
    if (_blend) {
        // A negative delta makes the cameras snap but must not run the blend backwards.
        _blend->elapsed += std::max(0.0f, deltaSeconds);
        // A little slack absorbs float noise, so 40 frames of 0.05 s finish a 2-second blend.
        if (_blend->elapsed + 1e-4f >= _blend->definition.time)
            _blend.reset();
    }
    WriteOutput();
}

CameraState CameraBrain::SourceState() const {
    const VirtualCamera* from = _blend->fromCamera.Get();
    // Falls back to the stored state if the outgoing camera is disabled or gone during the blend.
    return from && from->IsActiveAndEnabled() ? from->State() : _blend->from;
}

void CameraBrain::WriteOutput() {
    const VirtualCamera* live = _live.Get();
    if (!live)
        return;  // nothing live: the camera stays where it was
    if (_blend) {
        const float progress = std::clamp(_blend->elapsed / _blend->definition.time, 0.0f, 1.0f);
        _output = CameraState::Lerp(SourceState(), live->State(), _blend->definition.Weight(progress));
    } else {
        _output = live->State();
    }
    _outputValid = true;
    GetTransform()->SetPositionAndRotation(_output.position, _output.rotation);
}

}  // namespace engine
