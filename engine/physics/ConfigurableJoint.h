#pragma once
// A joint between this object's Rigidbody and a connected body (or the fixed world when none),
// with each linear and angular axis locked, limited or free, and an optional spring drive towards
// a target rotation. Axes: X is `Axis`, Y is `SecondaryAxis`, Z is their cross product, all in the
// object's local space at the anchor.

#include <memory>

#include <LinearMath/btTransform.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class btGeneric6DofSpring2Constraint;
class btRigidBody;

namespace engine {

class Rigidbody;
class PhysicsWorld;

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

struct SoftJointLimit {
    float limit = 0.0f;  // degrees for angular limits, units for the linear limit
};

struct JointDrive {
    float positionSpring = 0.0f;  // torque per radian away from the target
    float positionDamper = 0.0f;  // torque per radian per second
};

class ConfigurableJoint : public Component {
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const glm::vec3& Anchor() const { return _anchor; }
    void SetAnchor(const glm::vec3& anchor);
    const glm::vec3& Axis() const { return _axis; }
    void SetAxis(const glm::vec3& axis);
    const glm::vec3& SecondaryAxis() const { return _secondaryAxis; }
    void SetSecondaryAxis(const glm::vec3& axis);

    ConfigurableJointMotion XMotion() const { return _linear[0]; }
    ConfigurableJointMotion YMotion() const { return _linear[1]; }
    ConfigurableJointMotion ZMotion() const { return _linear[2]; }
    void SetXMotion(ConfigurableJointMotion motion) { SetLinearMotion(0, motion); }
    void SetYMotion(ConfigurableJointMotion motion) { SetLinearMotion(1, motion); }
    void SetZMotion(ConfigurableJointMotion motion) { SetLinearMotion(2, motion); }
    ConfigurableJointMotion AngularXMotion() const { return _angular[0]; }
    ConfigurableJointMotion AngularYMotion() const { return _angular[1]; }
    ConfigurableJointMotion AngularZMotion() const { return _angular[2]; }
    void SetAngularXMotion(ConfigurableJointMotion motion) { SetAngularMotion(0, motion); }
    void SetAngularYMotion(ConfigurableJointMotion motion) { SetAngularMotion(1, motion); }
    void SetAngularZMotion(ConfigurableJointMotion motion) { SetAngularMotion(2, motion); }

    SoftJointLimit LinearLimit() const { return _linearLimit; }
    void SetLinearLimit(SoftJointLimit limit);
    SoftJointLimit LowAngularXLimit() const { return _lowAngularX; }
    void SetLowAngularXLimit(SoftJointLimit limit);
    SoftJointLimit HighAngularXLimit() const { return _highAngularX; }
    void SetHighAngularXLimit(SoftJointLimit limit);
    // Symmetric limits about Y and Z. The Y range is kept inside (-90, 90) degrees, where the
    // joint's angle decomposition is well defined; a free Y axis turns up to just short of 90.
    SoftJointLimit AngularYLimit() const { return _angularY; }
    void SetAngularYLimit(SoftJointLimit limit);
    SoftJointLimit AngularZLimit() const { return _angularZ; }
    void SetAngularZLimit(SoftJointLimit limit);

    // Spring towards TargetRotation (the joint frame's rotation from its starting pose).
    JointDrive SlerpDrive() const { return _drive; }
    void SetSlerpDrive(const JointDrive& drive);
    const glm::quat& TargetRotation() const { return _targetRotation; }
    void SetTargetRotation(const glm::quat& rotation);

    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);

    // Current angles of the joint frame about its X, Y and Z axes, in degrees (0 while the joint
    // is not in the world).
    glm::vec3 CurrentAngles() const;
    bool IsBuilt() const { return _constraint != nullptr; }
    btGeneric6DofSpring2Constraint* BulletConstraint() const { return _constraint.get(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void SetLinearMotion(int axis, ConfigurableJointMotion motion);
    void SetAngularMotion(int axis, ConfigurableJointMotion motion);
    void MarkDirty();
    // Pushes motions, limits and the drive into the built constraint.
    void ApplySettings();

    Ref<Rigidbody> _connectedBody;
    glm::vec3 _anchor{0};
    glm::vec3 _axis{1, 0, 0};
    glm::vec3 _secondaryAxis{0, 1, 0};
    ConfigurableJointMotion _linear[3] = {ConfigurableJointMotion::Locked, ConfigurableJointMotion::Locked,
                                          ConfigurableJointMotion::Locked};
    ConfigurableJointMotion _angular[3] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                           ConfigurableJointMotion::Free};
    SoftJointLimit _linearLimit{};
    SoftJointLimit _lowAngularX{};
    SoftJointLimit _highAngularX{};
    SoftJointLimit _angularY{};
    SoftJointLimit _angularZ{};
    JointDrive _drive{};
    glm::quat _targetRotation{1, 0, 0, 0};
    bool _enableCollision = false;

    PhysicsWorld* _physics = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> _constraint;
    btRigidBody* _builtA = nullptr;
    btRigidBody* _builtB = nullptr;
    // Joint frames in each body's space, fixed when the joint is first built so that rebuilding a
    // body (a kinematic switch, a new collider) keeps the joint's rest pose.
    btTransform _frameA;
    btTransform _frameB;
    bool _framesValid = false;
    bool _framesAgainstWorld = false;
    Ref<Rigidbody> _framesBody;
    bool _dirty = false;
    bool _registered = false;
};

}  // namespace engine
