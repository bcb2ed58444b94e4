/*
 * Checks the arithmetic that turns the gap between an animated and a physical pose into rotation
 * errors, accelerations and blended poses. No physics world is involved: SettleAngle integrates a
 * single rotation by hand, and the other tests compare results with angles worked out beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/anim/PoseMatching.h"

namespace {

namespace PM = engine::PoseMatching;

TEST(PoseMatching, RotationErrorIsTheShortTurnAsAxisTimesAngle) {
    const glm::quat from = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    const glm::quat to = glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0));
    const glm::vec3 e = PM::RotationError(from, to);
    EXPECT_NEAR(e.y, glm::radians(60.0f), 1e-5f);
    EXPECT_NEAR(e.x, 0.0f, 1e-6f);
    // 350 degrees one way is 10 the other.
    const glm::vec3 wrap =
        PM::RotationError(glm::quat(1, 0, 0, 0), glm::angleAxis(glm::radians(350.0f), glm::vec3(1, 0, 0)));
    EXPECT_NEAR(wrap.x, glm::radians(-10.0f), 1e-5f);
    // The 60-degree turn in 0.5 s is 120 degrees per second.
    EXPECT_NEAR(glm::length(PM::AngularVelocityBetween(from, to, 0.5f)), glm::radians(120.0f), 1e-4f);
}

// One rotating body driven by a muscle, integrated the way the physics step does.
float SettleAngle(float spring, float damper, float weight, int steps) {
    const float h = 0.02f;
    const glm::quat target = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    glm::quat q(1, 0, 0, 0);
    glm::vec3 w(0);
    for (int i = 0; i < steps; ++i) {
        // The velocity is updated first and the rotation then uses the new value, so the order of
        // these two steps matters. The result is the angle still left: 90 means no movement, 0
        // means arrival.
        w += PM::MuscleAcceleration(q, target, w, glm::vec3(0), spring, damper, weight, h) * h;
        if (glm::length(w) > 0)
            q = glm::normalize(glm::angleAxis(glm::length(w) * h, glm::normalize(w)) * q);
    }
    return glm::degrees(glm::length(PM::RotationError(q, target)));
}

// A damper of 2 * sqrt(spring) is critical damping for unit inertia, and 100 steps of 0.02 s give
// the body two seconds to settle.
TEST(PoseMatching, MuscleSpringStaysStableAtAnyStiffnessAndScalesWithWeight) {
    // Far stiffer than an explicit spring could take at this step length.
    for (float spring : {600.0f, 1e4f, 1e6f})
        EXPECT_LT(SettleAngle(spring, 2.0f * std::sqrt(spring), 1.0f, 100), 0.5f) << spring;
    // Weight 0 does nothing; half weight covers less of the turn in the first steps.
    EXPECT_NEAR(SettleAngle(600.0f, 45.0f, 0.0f, 100), 90.0f, 1e-3f);
    // More angle left means less of the turn done, so half weight must give the larger number
    // after 0.06 s.
    EXPECT_GT(SettleAngle(600.0f, 45.0f, 0.5f, 3), SettleAngle(600.0f, 45.0f, 1.0f, 3) + 5.0f);
}

TEST(PoseMatching, MappingBlendsAnimatedAndPhysicalPose) {
    const glm::quat animated(1, 0, 0, 0);
    const glm::quat physical = glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(glm::degrees(glm::angle(PM::MapRotation(animated, physical, 0.5f))), 40.0f, 1e-3f);
    // A weight of 7 acts as 1: the result stops at the physical pose's 80 degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(PM::MapRotation(animated, physical, 7.0f))), 80.0f, 1e-3f);
    EXPECT_EQ(PM::MapPosition({0, 0, 0}, {2, 4, 6}, 0.25f), glm::vec3(0.5f, 1, 1.5f));
    // Weight 0 cancels the pin even with the target one unit away.
    EXPECT_EQ(PM::PinAcceleration({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 100, 10, 0.0f), glm::vec3(0));
}

}  // namespace
