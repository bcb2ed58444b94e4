#pragma once
// Sits on the main camera object and drives it from the virtual cameras: each frame (after
// LateUpdate hooks) it updates the active virtual cameras, shows the live one, and when the live
// camera changes it blends from what it was showing (which may itself be a blend in progress) to
// the new one with the default blend. The result goes to this object's Transform and to
// FieldOfView(), which the renderer's camera reads.

#include <optional>
#include <vector>

#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraState.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"

namespace engine {

class CameraBrain : public Component {
public:
    const CameraBlendDefinition& DefaultBlend() const { return _defaultBlend; }
    void SetDefaultBlend(const CameraBlendDefinition& blend) { _defaultBlend = blend; }
    bool IgnoreTimeScale() const { return _ignoreTimeScale; }
    void SetIgnoreTimeScale(bool ignore) { _ignoreTimeScale = ignore; }

    // The virtual camera being shown (the blend's destination while blending).
    VirtualCamera* ActiveVirtualCamera();
    bool IsBlending();
    // Progress of the running blend in [0, 1] by time, and the incoming camera's weight; 1 when
    // not blending.
    float BlendProgress();
    float BlendWeight();
    // Duration of the running blend, 0 when not blending.
    float BlendDuration();

    const CameraState& Output() const { return _output; }
    float FieldOfView() const { return _output.lens.fieldOfView; }
    const LensSettings& Lens() const { return _output.lens; }

    // Raised when the live virtual camera changes (from, to); either may be null.
    Event<VirtualCamera*, VirtualCamera*> CameraActivated;

    // Updates cameras and the blend by `deltaSeconds` and writes the output; LateUpdate calls it
    // with the frame's delta.
    void ManualUpdate(float deltaSeconds);

    void LateUpdate() override;

private:
    struct Blend {
        CameraState from;
        Ref<VirtualCamera> fromCamera;  // still active: blend from its live state
        CameraBlendDefinition definition;
        float elapsed = 0;
    };
    // Starts a transition when the live camera changed since the last look.
    void CheckLiveCamera();
    CameraState SourceState() const;
    void WriteOutput();

    CameraBlendDefinition _defaultBlend{};
    bool _ignoreTimeScale = false;
    Ref<VirtualCamera> _live;
    bool _hasLive = false;
    std::optional<Blend> _blend;
    CameraState _output{};
    bool _outputValid = false;
    // The cameras being updated, copied (an update may change the active set) into a buffer kept
    // between frames.
    std::vector<VirtualCamera*> _updating;
};

}  // namespace engine
