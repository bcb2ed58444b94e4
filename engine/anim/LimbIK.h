#pragma once
// The IK solvers run on a posed rig: an analytic two-bone solver for arms and legs (the middle
// joint bends towards a pole hint) and a look-at that turns spine, head and eyes towards a point
// within a clamp cone around the body's forward.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Transform;

namespace LimbIK {

struct TwoBoneGoal {
    glm::vec3 position{0};
    float positionWeight = 0;
    glm::quat rotation{1, 0, 0, 0};
    float rotationWeight = 0;
    glm::vec3 hintPosition{0};
    float hintWeight = 0;
    // World direction the middle joint bends towards when the limb is straight and has no hint.
    glm::vec3 fallbackBend{0, 0, 1};
};

// Turns `upper` and `mid` so that `end` lands on the weighted goal position (on the line towards
// it when out of reach), bending in the plane through the pole hint; then turns `end` towards the
// goal rotation by the rotation weight.
void SolveTwoBone(Transform& upper, Transform& mid, Transform& end, const TwoBoneGoal& goal);

struct LookAtBones {
    Transform* spine = nullptr;
    Transform* chest = nullptr;
    Transform* head = nullptr;
    Transform* leftEye = nullptr;
    Transform* rightEye = nullptr;
    // Each bone's own axis that faces forwards (see HumanoidRig::FacingAxis).
    glm::vec3 headFacing{0, 0, 1};
    glm::vec3 leftEyeFacing{0, 0, 1};
    glm::vec3 rightEyeFacing{0, 0, 1};
    // The body's forward in world space; the clamp cone is around it.
    glm::vec3 bodyForward{0, 0, 1};
};

struct LookAtWeights {
    float weight = 0;
    float body = 0;
    float head = 1;
    float eyes = 0;
    float clamp = 0.5f;
};

void SolveLookAt(const LookAtBones& bones, const glm::vec3& target, const LookAtWeights& weights);

// The largest angle, in degrees, a look-at may turn away from the body's forward.
float LookAtMaxAngle(float clampWeight);

}  // namespace LimbIK
}  // namespace engine
