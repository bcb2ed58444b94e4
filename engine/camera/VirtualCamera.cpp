/*
 * Computes the pose of virtual cameras and keeps the registry that chooses the live one. Enabling
 * a camera registers it and disabling removes it; Live compares the registered ones by priority,
 * then by activation order. UpdateState first damps the position towards the follow point, then
 * aims from that new position, and keeps the result as the start of the next update.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/VirtualCameraRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// After one damping time the remaining gap is 1 % of what it was.
constexpr float kLogNegligibleResidual = 4.60517019f;

float DampFraction(float dampSeconds, float deltaSeconds) {
    // Damping near zero means rigid; returning early also avoids dividing by zero.
    if (dampSeconds <= 1e-4f || deltaSeconds <= 0)
        return 1.0f;
    // Exponential decay makes the result independent of frame rate: with 1 s damping, a 0.5 s step
    // closes 90 %, and two such steps leave 0.1 * 0.1 = 1 %, the same as one 1 s step.
    return 1.0f - std::exp(-kLogNegligibleResidual * deltaSeconds / dampSeconds);
}

glm::quat HeadingOnly(const glm::quat& rotation) {
    glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    forward.y = 0;
    // Looking straight up or down leaves no heading to normalise, so the world axes are used.
    if (glm::length(forward) < 1e-6f)
        return glm::quat(1, 0, 0, 0);
    return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0, 1, 0));
}
}  // namespace

void VirtualCameraRegistry::Activate(VirtualCamera& camera, std::uint64_t& order) {
    // The order is renewed even for a camera already listed, which makes it the most recent
    // without adding it twice.
    order = _nextOrder++;
    if (std::find(_active.begin(), _active.end(), &camera) == _active.end())
        _active.push_back(&camera);
    ++_version;
}

void VirtualCameraRegistry::Deactivate(VirtualCamera& camera) {
    std::erase(_active, &camera);
    ++_version;
}

// Null when no camera is active. With priorities 10, 20, 20 and orders 5, 1, 3, the third wins.
VirtualCamera* VirtualCameraRegistry::Live() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : _active) {
        if (!best || camera->Priority() > best->Priority() ||
            (camera->Priority() == best->Priority() && camera->ActivationOrder() > best->ActivationOrder()))
            best = camera;
    }
    return best;
}

void VirtualCamera::OnEnable() {
    // The pose from before the camera was disabled is stale, so the next update must snap rather
    // than glide from it.
    _stateValid = false;
    GetWorld().Service<VirtualCameraRegistry>().Activate(*this, _activationOrder);
    // Until the brain first updates it, the state is the camera's own pose.
    _state.position = GetTransform()->Position();
    _state.rotation = GetTransform()->Rotation();
    _state.lens = _lens;
}

void VirtualCamera::OnDisable() {
    if (auto* registry = GetWorld().FindService<VirtualCameraRegistry>())
        registry->Deactivate(*this);
}

glm::vec3 VirtualCamera::DesiredPosition() const {
    // Without a follow target the camera stays wherever its own object is placed.
    const Transform* target = _follow.Get();
    if (!target)
        return GetTransform()->Position();
    switch (_binding) {
        case BindingMode::WorldSpace:
            return target->Position() + _followOffset;
        case BindingMode::LockToTargetWithWorldUp:
            return target->Position() + HeadingOnly(target->Rotation()) * _followOffset;
        case BindingMode::LockToTarget:
            return target->Position() + target->Rotation() * _followOffset;
    }
    return target->Position() + _followOffset;
}

void VirtualCamera::UpdateState(float deltaSeconds) {
    const bool snap = !_stateValid || deltaSeconds < 0;
    const glm::vec3 desired = DesiredPosition();
    glm::vec3 position = desired;
    if (!snap && _follow) {
        const glm::vec3 gap = desired - _state.position;
        // Each world axis has its own damping: a gap of 10 with 1 s damping and a 0.5 s step moves
        // 9.
        for (int axis = 0; axis < 3; ++axis)
            position[axis] = _state.position[axis] + gap[axis] * DampFraction(_damping[axis], deltaSeconds);
    }

    // The aim is kept without roll, so damping never accumulates the dutch angle.
    glm::quat rotation = GetTransform()->Rotation();
    if (const Transform* target = _lookAt.Get()) {
        // Aims from the damped position, not the desired one, so the target stays centred while
        // the camera lags behind.
        const glm::vec3 aim = target->Position() + _lookAtOffset - position;
        if (glm::length(aim) > 1e-5f) {
            glm::vec3 up(0, 1, 0);
            const glm::vec3 dir = glm::normalize(aim);
            // Within about 0.8 degrees of vertical, the usual up vector is nearly parallel to the
            // view and gives no stable roll, so Z replaces it.
            if (std::abs(glm::dot(dir, up)) > 0.9999f)
                up = glm::vec3(0, 0, 1);
            const glm::quat desiredRotation = glm::quatLookAtLH(dir, up);
            rotation = snap ? desiredRotation
                            : glm::normalize(glm::slerp(_aim, desiredRotation,
                                                        DampFraction(_lookAtDamping, deltaSeconds)));
        } else if (!snap) {
            // The target sits on the camera and gives no direction, so the last aim is held.
            rotation = _aim;
        }
    }
    _aim = rotation;
    _state.position = position;
    // Multiplying on the right rolls about the camera's own view axis. The object's Transform gets
    // the unrolled rotation, so a camera without a look-at target, which reads it back next
    // update, does not add the roll again.
    _state.rotation = _lens.dutch != 0
                          ? rotation * glm::angleAxis(glm::radians(_lens.dutch), glm::vec3(0, 0, 1))
                          : rotation;
    _state.lens = _lens;
    _stateValid = true;
    // The camera's own object shows where it is, as a designer would expect to see it.
    GetTransform()->SetPositionAndRotation(position, rotation);
}

}  // namespace engine
