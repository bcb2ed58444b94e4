#pragma once
// A virtual camera: a recipe for the real camera's pose and lens. It can follow a target at an
// offset and aim at a look-at target, each with damping. The brain on the main camera shows the
// active virtual camera of highest priority, the most recently activated one among equals, and
// blends when that changes.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class VirtualCamera : public Component {
public:
    // How the follow offset is read.
    enum class BindingMode {
        WorldSpace,               // in world axes
        LockToTargetWithWorldUp,  // in the target's axes, turning with its heading only
        LockToTarget,             // in the target's full axes
    };

    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }

    Transform* Follow() const { return _follow.Get(); }
    void SetFollow(Transform* target) { _follow = target; }
    Transform* LookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* target) { _lookAt = target; }

    const glm::vec3& FollowOffset() const { return _followOffset; }
    void SetFollowOffset(const glm::vec3& offset) { _followOffset = offset; }
    BindingMode Binding() const { return _binding; }
    void SetBinding(BindingMode mode) { _binding = mode; }
    // Seconds to close most of the gap to the follow position, per world axis (0 = rigid).
    const glm::vec3& Damping() const { return _damping; }
    void SetDamping(const glm::vec3& seconds) { _damping = glm::max(seconds, glm::vec3(0)); }
    // Offset of the aim point from the look-at target, in world axes.
    const glm::vec3& LookAtOffset() const { return _lookAtOffset; }
    void SetLookAtOffset(const glm::vec3& offset) { _lookAtOffset = offset; }
    // Seconds to close most of the gap to the aim rotation (0 = rigid).
    float LookAtDamping() const { return _lookAtDamping; }
    void SetLookAtDamping(float seconds) { _lookAtDamping = seconds < 0 ? 0 : seconds; }

    const LensSettings& Lens() const { return _lens; }
    void SetLens(const LensSettings& lens) { _lens = lens; }
    float FieldOfView() const { return _lens.fieldOfView; }
    void SetFieldOfView(float degrees) { _lens.fieldOfView = degrees; }

    // The state computed by the last update.
    const CameraState& State() const { return _state; }
    // Order of the latest activation; higher is more recent.
    std::uint64_t ActivationOrder() const { return _activationOrder; }

    // Advances the state by `deltaSeconds`; the first update after an activation (or a negative
    // delta) snaps to the targets without damping. Called by the brain once per frame.
    void UpdateState(float deltaSeconds);
    // Forgets the previous state, so the next update snaps.
    void InvalidateState() { _stateValid = false; }

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 DesiredPosition() const;

    int _priority = 10;
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    glm::vec3 _followOffset{0, 0, -10};
    BindingMode _binding = BindingMode::WorldSpace;
    glm::vec3 _damping{1, 1, 1};
    glm::vec3 _lookAtOffset{0};
    float _lookAtDamping = 0.0f;
    LensSettings _lens{};

    CameraState _state{};
    glm::quat _aim{1, 0, 0, 0};
    bool _stateValid = false;
    std::uint64_t _activationOrder = 0;
};

}  // namespace engine
