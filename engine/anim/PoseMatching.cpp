/*
 * Stateless arithmetic that turns the gap between a body and its animated pose into accelerations,
 * and blends the two poses for display. RotationError is the base: it feeds both the angular
 * velocity estimate and the muscle spring. Weights are clamped to [0, 1], and a step of zero or
 * negative length yields zero instead of a division.
 */
#include "engine/anim/PoseMatching.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine::PoseMatching {

glm::vec3 RotationError(const glm::quat& from, const glm::quat& to) {
    glm::quat delta = glm::normalize(to * glm::inverse(from));
    // q and -q are the same rotation, but a negative w describes the long way: a 270 degree turn
    // becomes 90 degrees about the opposite axis.
    if (delta.w < 0)
        delta = -delta;  // the short way round
    const float sinHalf = glm::length(glm::vec3(delta.x, delta.y, delta.z));
    // With almost no turn the axis is undefined, and dividing by sinHalf would blow up.
    if (sinHalf < 1e-7f)
        return glm::vec3(0);
    const float angle = 2.0f * std::atan2(sinHalf, delta.w);
    return glm::vec3(delta.x, delta.y, delta.z) / sinHalf * angle;
}

glm::vec3 AngularVelocityBetween(const glm::quat& previous, const glm::quat& current, float seconds) {
    if (seconds <= 0)
        return glm::vec3(0);
    return RotationError(previous, current) / seconds;
}

glm::quat RelativeTarget(const glm::quat& parentBody, const glm::quat& parentTarget,
                         const glm::quat& childTarget) {
    // With turns about one axis, a parent target of 30 degrees, a child target of 50 and a parent
    // body at 40 give 60: the 20 degree offset is kept.
    return glm::normalize(parentBody * (glm::inverse(parentTarget) * childTarget));
}

glm::vec3 MuscleAcceleration(const glm::quat& current, const glm::quat& target,
                             const glm::vec3& angularVelocity, const glm::vec3& referenceVelocity,
                             float spring, float damper, float weight, float seconds) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0 || seconds <= 0)
        return glm::vec3(0);
    // Velocity after the step with the spring and damper evaluated at the end of it:
    // w1 = w0 + h (k (e - h w1) - d w1)  =>  dw = (h k e - (h d + h^2 k) w0) / (1 + h d + h^2 k).
    const float h = seconds;
    const glm::vec3 relative = angularVelocity - referenceVelocity;
    const float denominator = 1.0f + h * damper + h * h * spring;
    const glm::vec3 change =
        (h * spring * RotationError(current, target) - (h * damper + h * h * spring) * relative) /
        denominator;
    // Dividing by h turns the velocity change back into an acceleration. With spring 100, damper
    // 20, h 0.01, an error of 1 and no relative velocity, the change is 1 / 1.21 = 0.826, so the
    // result is 82.6 rather than the 100 of an explicit spring.
    return weight * change / h;
}

glm::vec3 GravityMoment(const glm::vec3& pivot, const glm::vec3& position, float mass,
                        const glm::vec3& gravity) {
    return glm::cross(position - pivot, mass * gravity);
}

glm::vec3 PinAcceleration(const glm::vec3& position, const glm::vec3& target, const glm::vec3& velocity,
                          const glm::vec3& targetVelocity, float spring, float damper, float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0)
        return glm::vec3(0);
    return weight * (spring * (target - position) - damper * (velocity - targetVelocity));
}

glm::quat MapRotation(const glm::quat& animated, const glm::quat& physical, float mappingWeight) {
    return glm::slerp(animated, physical, std::clamp(mappingWeight, 0.0f, 1.0f));
}

glm::vec3 MapPosition(const glm::vec3& animated, const glm::vec3& physical, float mappingWeight) {
    return glm::mix(animated, physical, std::clamp(mappingWeight, 0.0f, 1.0f));
}

}  // namespace engine::PoseMatching
