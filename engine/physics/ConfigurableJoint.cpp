/*
 * Stores the settings of a six-axis joint and carries them over to a Bullet spring constraint.
 * Changes to the geometry (connected body, anchor, axes) invalidate the stored joint frames and
 * mark the joint dirty at the PhysicsWorld, while motions, limits and the drive are written into
 * the existing constraint by ApplySettings. Both routes store the value first, so a setter may be
 * called before the constraint exists. Angle limits are degrees at the interface and radians
 * towards Bullet.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// The middle axis of the X-Y-Z angle decomposition must stay inside (-90, 90) degrees.
constexpr float kMaxY = kPi * 0.5f - 0.01f;

// Angles (x, y, z) with R = Rx(x) * Ry(y) * Rz(z), the decomposition the joint measures in.
btVector3 EulerXYZ(const btMatrix3x3& m) {
    // Rounding can push the entry just past 1, where asin would return NaN.
    const float sy = std::clamp(static_cast<float>(m[0][2]), -1.0f, 1.0f);
    // Past about 89.7 degrees of y the x and z axes nearly line up and only their combined turn
    // can be read, so x takes it all and z becomes 0.
    if (std::abs(sy) < 0.99999f)
        return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
    return btVector3(std::atan2(m[2][1], m[1][1]), sy > 0 ? kPi / 2 : -kPi / 2, 0);
}
}  // namespace

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::~ConfigurableJoint() {
    if (_registered && _physics)
        _physics->RemoveJoint(*this);
}

void ConfigurableJoint::OnEnable() {
    GetWorld().Service<PhysicsWorld>().AddJoint(*this);
}

void ConfigurableJoint::OnDisable() {
    // FindService can come back empty, in which case there is nothing to leave.
    if (auto* physics = GetWorld().FindService<PhysicsWorld>())
        physics->RemoveJoint(*this);
}

void ConfigurableJoint::MarkDirty() {
    // Cleared even while the joint is unregistered, so the change of geometry is not lost before
    // it joins a world.
    _framesValid = false;
    if (_registered && _physics)
        _physics->MarkJointDirty(*this);
}

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    MarkDirty();
}
void ConfigurableJoint::SetAnchor(const glm::vec3& anchor) {
    _anchor = anchor;
    MarkDirty();
}
void ConfigurableJoint::SetAxis(const glm::vec3& axis) {
    _axis = axis;
    MarkDirty();
}
void ConfigurableJoint::SetSecondaryAxis(const glm::vec3& axis) {
    _secondaryAxis = axis;
    MarkDirty();
}
void ConfigurableJoint::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    // Unlike MarkDirty this leaves _framesValid alone, as the collision flag has no bearing on the
    // rest pose.
    if (_registered && _physics)
        _physics->MarkJointDirty(*this);
}

void ConfigurableJoint::SetLinearMotion(int axis, ConfigurableJointMotion motion) {
    _linear[axis] = motion;
    ApplySettings();
}
void ConfigurableJoint::SetAngularMotion(int axis, ConfigurableJointMotion motion) {
    _angular[axis] = motion;
    ApplySettings();
}
void ConfigurableJoint::SetLinearLimit(SoftJointLimit limit) {
    _linearLimit.limit = std::abs(limit.limit);
    ApplySettings();
}
void ConfigurableJoint::SetLowAngularXLimit(SoftJointLimit limit) {
    // The sign is kept, since low and high are separate bounds about X; Y and Z take one magnitude
    // for both sides.
    _lowAngularX.limit = std::clamp(limit.limit, -180.0f, 180.0f);
    ApplySettings();
}
void ConfigurableJoint::SetHighAngularXLimit(SoftJointLimit limit) {
    _highAngularX.limit = std::clamp(limit.limit, -180.0f, 180.0f);
    ApplySettings();
}
void ConfigurableJoint::SetAngularYLimit(SoftJointLimit limit) {
    _angularY.limit = std::clamp(std::abs(limit.limit), 0.0f, 180.0f);
    ApplySettings();
}
void ConfigurableJoint::SetAngularZLimit(SoftJointLimit limit) {
    _angularZ.limit = std::clamp(std::abs(limit.limit), 0.0f, 180.0f);
    ApplySettings();
}
void ConfigurableJoint::SetSlerpDrive(const JointDrive& drive) {
    _drive.positionSpring = std::max(0.0f, drive.positionSpring);
    _drive.positionDamper = std::max(0.0f, drive.positionDamper);
    ApplySettings();
}
void ConfigurableJoint::SetTargetRotation(const glm::quat& rotation) {
    _targetRotation = glm::normalize(rotation);
    ApplySettings();
}

// Does nothing until the constraint is built. Everything is pushed on each call, so a setter need
// not know which Bullet values depend on its field.
void ConfigurableJoint::ApplySettings() {
    btGeneric6DofSpring2Constraint* c = _constraint.get();
    if (!c)
        return;
    btVector3 linearLo, linearHi, angularLo, angularHi;
    for (int i = 0; i < 3; ++i) {
        switch (_linear[i]) {
            case ConfigurableJointMotion::Locked:
                linearLo[i] = linearHi[i] = 0;
                break;
            case ConfigurableJointMotion::Limited:
                linearLo[i] = -_linearLimit.limit;
                linearHi[i] = _linearLimit.limit;
                break;
            case ConfigurableJointMotion::Free:
                // A lower bound above the upper one frees the axis.
                linearLo[i] = 1;
                linearHi[i] = -1;
                break;
        }
    }
    // Swapped bounds are put in order, because a low above a high would free the axis: low 30 and
    // high -45 become -45 to 30 degrees, about -0.785 to 0.524 radians.
    const float lowX = std::min(_lowAngularX.limit, _highAngularX.limit) * kDegToRad;
    const float highX = std::max(_lowAngularX.limit, _highAngularX.limit) * kDegToRad;
    // A Y limit of 120 degrees is 2.094 radians and gets cut to kMaxY, about 1.561.
    const float limited[3][2] = {
        {lowX, highX},
        {-std::min(_angularY.limit * kDegToRad, kMaxY), std::min(_angularY.limit * kDegToRad, kMaxY)},
        {-_angularZ.limit * kDegToRad, _angularZ.limit * kDegToRad}};
    for (int i = 0; i < 3; ++i) {
        switch (_angular[i]) {
            case ConfigurableJointMotion::Locked:
                angularLo[i] = angularHi[i] = 0;
                break;
            case ConfigurableJointMotion::Limited:
                angularLo[i] = limited[i][0];
                angularHi[i] = limited[i][1];
                break;
            case ConfigurableJointMotion::Free:
                if (i == 1) {
                    angularLo[i] = -kMaxY;
                    angularHi[i] = kMaxY;
                } else {
                    angularLo[i] = 1;
                    angularHi[i] = -1;
                }
                break;
        }
    }
    c->setLinearLowerLimit(linearLo);
    c->setLinearUpperLimit(linearHi);
    c->setAngularLowerLimit(angularLo);
    c->setAngularUpperLimit(angularHi);

    // A damper without a spring still counts as a drive.
    const bool drive = _drive.positionSpring > 0 || _drive.positionDamper > 0;
    const btVector3 target = EulerXYZ(btMatrix3x3(ToBt(_targetRotation)));
    for (int i = 0; i < 3; ++i) {
        // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
        const int dof = 3 + i;
        c->enableSpring(dof, drive);
        if (!drive)
            continue;
        c->setStiffness(dof, _drive.positionSpring);
        c->setDamping(dof, _drive.positionDamper);
        c->setEquilibriumPoint(dof, target[i]);
    }
    // A sleeping body would not respond to the new limits or target until something else woke it.
    if (_builtA)
        physics_detail::Activate(_physics->BulletWorld(), *_builtA);
    if (_builtB)
        physics_detail::Activate(_physics->BulletWorld(), *_builtB);
}

glm::vec3 ConfigurableJoint::CurrentAngles() const {
    btGeneric6DofSpring2Constraint* c = _constraint.get();
    if (!c)
        return glm::vec3(0);
    // getAngle returns stored values, so they are first recomputed from the bodies' present poses.
    c->calculateTransforms();
    return glm::vec3(c->getAngle(0), c->getAngle(1), c->getAngle(2)) / kDegToRad;
}

}  // namespace engine
