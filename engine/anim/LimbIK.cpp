/*
 * Poses limbs and heads by writing world rotations onto bones. SolveTwoBone places the middle
 * joint by the law of cosines and turns two bones to fit, while SolveLookAt turns several bones in
 * sequence towards one point. Both count on a parent's turn carrying its children, so they work
 * from the root outwards and read later positions afresh. Nothing is kept between calls.
 */
#include "engine/anim/LimbIK.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Transform.h"

namespace engine::LimbIK {
namespace {

constexpr float kEpsilon = 1e-6f;

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return length > kEpsilon ? v / length : fallback;
}

// The part of `v` perpendicular to the unit axis `u`.
glm::vec3 Perpendicular(const glm::vec3& v, const glm::vec3& u) {
    return v - u * glm::dot(v, u);
}

// Shortest rotation taking direction `from` onto `to` (both non-zero).
glm::quat Between(const glm::vec3& from, const glm::vec3& to) {
    return glm::rotation(glm::normalize(from), glm::normalize(to));
}

// Applies a world-space rotation, scaled by `weight`, to a bone's world rotation.
void TurnBy(Transform& bone, const glm::quat& delta, float weight) {
    if (weight <= 0)
        return;
    // Slerping from identity takes a share of the turn: a 40 degree delta at weight 0.25 turns the
    // bone by 10. It multiplies from the left because the delta is in world axes.
    const glm::quat partial = glm::slerp(glm::quat(1, 0, 0, 0), delta, std::min(weight, 1.0f));
    bone.SetRotation(partial * bone.Rotation());
}

// Turns `bone` so that its axis `facing` points along `direction`, by `weight`.
void Face(Transform& bone, const glm::vec3& facing, const glm::vec3& direction, float weight) {
    if (weight <= 0 || glm::length(direction) < kEpsilon)
        return;
    const glm::vec3 current = bone.Rotation() * facing;
    TurnBy(bone, Between(current, direction), weight);
}

}  // namespace

void SolveTwoBone(Transform& upper, Transform& mid, Transform& end, const TwoBoneGoal& goal) {
    const float positionWeight = std::clamp(goal.positionWeight, 0.0f, 1.0f);
    const float rotationWeight = std::clamp(goal.rotationWeight, 0.0f, 1.0f);
    if (positionWeight > 0) {
        const glm::vec3 a = upper.Position();
        const glm::vec3 b = mid.Position();
        const glm::vec3 c = end.Position();
        const float upperLength = glm::length(b - a);
        const float lowerLength = glm::length(c - b);
        const glm::vec3 target = glm::mix(c, goal.position, positionWeight);
        const glm::vec3 toTarget = target - a;
        const float rawDistance = glm::length(toTarget);
        if (upperLength > kEpsilon && lowerLength > kEpsilon && rawDistance > kEpsilon) {
            const glm::vec3 u = toTarget / rawDistance;
            // Keeps the triangle closable: lengths 3 and 4 allow distances from just over 1 to
            // just under 7. A farther target leaves the limb almost straight, pointing at it.
            const float distance = std::clamp(rawDistance, std::abs(upperLength - lowerLength) + 1e-5f,
                                              upperLength + lowerLength - 1e-5f);
            // Bend plane: from the current pose, pulled towards the hint by its weight.
            const glm::vec3 fallback = SafeNormalize(Perpendicular(goal.fallbackBend, u), glm::vec3(0, 0, 1));
            // The perpendicular part vanishes when the upper bone already lies along u; the
            // fallback then picks the side to bend to.
            glm::vec3 bend = SafeNormalize(Perpendicular(b - a, u), fallback);
            const float hintWeight = std::clamp(goal.hintWeight, 0.0f, 1.0f);
            if (hintWeight > 0) {
                const glm::vec3 toHint = Perpendicular(goal.hintPosition - a, u);
                if (glm::length(toHint) > kEpsilon) {
                    const glm::vec3 hintBend = glm::normalize(toHint);
                    // Opposite directions cancel out at weight 0.5, leaving nothing to normalise,
                    // and the hint wins that tie.
                    bend = SafeNormalize(glm::mix(bend, hintBend, hintWeight),
                                         hintWeight >= 0.5f ? hintBend : bend);
                }
            }
            // Law of cosines: lengths 3 and 4 at distance 5 give along = (9 - 16 + 25) / 10 = 1.8
            // and height = sqrt(9 - 3.24) = 2.4.
            const float along =
                (upperLength * upperLength - lowerLength * lowerLength + distance * distance) /
                (2.0f * distance);
            const float height = std::sqrt(std::max(upperLength * upperLength - along * along, 0.0f));
            const glm::vec3 midGoal = a + u * along + bend * height;
            upper.SetRotation(Between(b - a, midGoal - a) * upper.Rotation());
            // Read again because turning the upper bone has moved the end joint; the old c would
            // give the middle bone a wrong turn.
            const glm::vec3 endNow = end.Position();
            const glm::vec3 endGoal = a + u * distance;
            mid.SetRotation(Between(endNow - midGoal, endGoal - midGoal) * mid.Rotation());
        }
    }
    // Comes last, since the limb's turns also carry the end bone and the blend has to start from
    // there.
    if (rotationWeight > 0)
        end.SetRotation(glm::slerp(end.Rotation(), goal.rotation, rotationWeight));
}

float LookAtMaxAngle(float clampWeight) {
    // A clamp weight of 0 allows 180 degrees, 0.5 allows 90 and 1 locks the look to the forward
    // direction.
    return (1.0f - std::clamp(clampWeight, 0.0f, 1.0f)) * 180.0f;
}

void SolveLookAt(const LookAtBones& bones, const glm::vec3& target, const LookAtWeights& weights) {
    const float weight = std::clamp(weights.weight, 0.0f, 1.0f);
    if (weight <= 0 || !bones.head)
        return;
    const glm::vec3 headPosition = bones.head->Position();
    const glm::vec3 toTarget = target - headPosition;
    const float distance = glm::length(toTarget);
    if (distance < kEpsilon)
        return;
    // Keep the wanted direction inside the clamp cone around the body's forward.
    const glm::vec3 forward = SafeNormalize(bones.bodyForward, glm::vec3(0, 0, 1));
    glm::vec3 direction = toTarget / distance;
    const float maxAngle = glm::radians(LookAtMaxAngle(weights.clamp));
    const float angle = std::acos(std::clamp(glm::dot(forward, direction), -1.0f, 1.0f));
    if (angle > maxAngle) {
        glm::vec3 axis = glm::cross(forward, direction);
        // A target straight behind gives no cross product, so the turn goes about the Y axis.
        if (glm::length(axis) < kEpsilon)
            axis = glm::vec3(0, 1, 0);
        direction = glm::angleAxis(maxAngle, glm::normalize(axis)) * forward;
    }
    // The point keeps the target's distance, so the eyes, each aiming from its own position,
    // converge on it.
    const glm::vec3 lookPoint = headPosition + direction * distance;

    // The body share goes half to the spine and half to the chest.
    const float body = weight * std::clamp(weights.body, 0.0f, 1.0f);
    if (body > 0) {
        // The facing passed in is the head's look direction in the spine's own axes, so turning
        // the spine aims the head.
        if (bones.spine)
            Face(*bones.spine,
                 glm::inverse(bones.spine->Rotation()) * (bones.head->Rotation() * bones.headFacing),
                 lookPoint - bones.head->Position(), body * 0.5f);
        if (bones.chest) {
            // The spine has already used part of the turn, so the chest needs a larger fraction of
            // the rest to match it: body 0.5 gives the spine 0.25, and 0.25 / 0.75 = 1/3 of the
            // remaining 0.75 is 0.25 again.
            const float share = body * 0.5f / (1.0f - body * 0.5f);
            Face(*bones.chest,
                 glm::inverse(bones.chest->Rotation()) * (bones.head->Rotation() * bones.headFacing),
                 lookPoint - bones.head->Position(), share);
        }
    }
    Face(*bones.head, bones.headFacing, lookPoint - bones.head->Position(),
         weight * std::clamp(weights.head, 0.0f, 1.0f));
    const float eyes = weight * std::clamp(weights.eyes, 0.0f, 1.0f);
    if (bones.leftEye)
        Face(*bones.leftEye, bones.leftEyeFacing, lookPoint - bones.leftEye->Position(), eyes);
    if (bones.rightEye)
        Face(*bones.rightEye, bones.rightEyeFacing, lookPoint - bones.rightEye->Position(), eyes);
}

}  // namespace engine::LimbIK
