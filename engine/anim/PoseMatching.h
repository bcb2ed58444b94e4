#pragma once
// The control law of the active ragdoll's muscles: each physical body is pulled towards the
// animated pose by a damped spring, on its rotation (relative to its parent body) and, by the pin
// weight, on its world position; the shown pose is blended between the animated and the physical
// one by the mapping weight.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::PoseMatching {

// Axis times angle (radians) of the shortest turn from `from` to `to`.
glm::vec3 RotationError(const glm::quat& from, const glm::quat& to);

// Angular velocity (radians per second, world axes) that turns `previous` into `current` in
// `seconds`.
glm::vec3 AngularVelocityBetween(const glm::quat& previous, const glm::quat& current, float seconds);

// Where a child body should be turned to hold the animated relative rotation of its bone under
// its parent's bone, given where the parent body actually is.
glm::quat RelativeTarget(const glm::quat& parentBody, const glm::quat& parentTarget,
                         const glm::quat& childTarget);

// Angular acceleration of a muscle over a step of `seconds`: a spring towards `target`, damped
// against the velocity relative to `referenceVelocity` (the parent body's), solved implicitly so
// that it stays stable at any stiffness, and scaled by the muscle weight.
glm::vec3 MuscleAcceleration(const glm::quat& current, const glm::quat& target,
                             const glm::vec3& angularVelocity, const glm::vec3& referenceVelocity,
                             float spring, float damper, float weight, float seconds);

// Torque that gravity exerts about `pivot` on a point mass at `position`.
glm::vec3 GravityMoment(const glm::vec3& pivot, const glm::vec3& position, float mass,
                        const glm::vec3& gravity);

// Linear acceleration pinning a body to the animated position.
glm::vec3 PinAcceleration(const glm::vec3& position, const glm::vec3& target, const glm::vec3& velocity,
                          const glm::vec3& targetVelocity, float spring, float damper, float weight);

// The shown pose: the animated pose at mapping weight 0, the physical one at 1.
glm::quat MapRotation(const glm::quat& animated, const glm::quat& physical, float mappingWeight);
glm::vec3 MapPosition(const glm::vec3& animated, const glm::vec3& physical, float mappingWeight);

}  // namespace engine::PoseMatching
