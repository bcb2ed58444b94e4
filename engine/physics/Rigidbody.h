#pragma once
// A simulated body: the colliders on its object and its children (down to the next Rigidbody)
// form its shape. A dynamic body writes its pose to the Transform after every physics step; a
// kinematic body follows its Transform and pushes what it touches. Moving a dynamic body's
// Transform teleports the body.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;
class BodyMotionState;
namespace physics_detail {
struct BodyParts;
}

enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3
};

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// Axes along which the body may not move or about which it may not turn (world axes).
struct RigidbodyConstraints {
    enum : std::uint32_t {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezePosition = 14,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

class Rigidbody : public Component, private TransformFollower {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    // Linear and angular drag, in the usual per-second game-engine sense (0 = none).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    CollisionDetectionMode GetCollisionDetectionMode() const { return _collisionMode; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    std::uint32_t Constraints() const { return _constraints; }
    void SetConstraints(std::uint32_t constraints);
    // Bodies in two different non-zero contact groups never meet: the broadphase drops their pair,
    // so they cost neither contacts nor memory however much they overlap. Group 0 (the default)
    // meets every group. It applies to the body's solid shape; triggers riding on the body filter
    // by their layers.
    std::uint32_t ContactGroup() const { return _contactGroup; }
    void SetContactGroup(std::uint32_t group);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second about world axes.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond) { _maxAngularVelocity = radiansPerSecond; }

    // The body's pose in the simulation (the Transform's pose until the body exists).
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Moves the body to the pose at the next physics step (kinematic bodies push what they meet).
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);

    // A body put to sleep before it is in the simulation joins it asleep (it counts as sleeping
    // meanwhile): resting items then cost nothing until something touches them.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The simulated Bullet body, or null while the body is not in the world.
    btRigidBody* BulletBody() const { return _body; }
    const std::vector<Collider*>& AttachedColliders() const { return _colliders; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // Queues the body for the next push.
    void FollowedTransformChanged() override;
    void MarkDirty();
    // Builds pending changes so the body can be read and pushed at once.
    void EnsureBuilt() const;
    void ApplyMaterialAndMotionSettings();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 7.0f;
    bool _useGravity = true;
    bool _isKinematic = false;
    CollisionDetectionMode _collisionMode = CollisionDetectionMode::Discrete;
    std::uint32_t _constraints = RigidbodyConstraints::None;
    std::uint32_t _contactGroup = 0;
    glm::vec3 _velocity{0};         // kept while the body is not built
    glm::vec3 _angularVelocity{0};  // kept while the body is not built

    // Simulation state, owned by PhysicsWorld.
    PhysicsWorld* _physics = nullptr;
    Transform* _transform = nullptr;    // cached: read for every body on every step
    std::vector<Collider*> _colliders;  // solid colliders making up the shape, in child order
    std::vector<Collider*> _riders;     // triggers below the body that move with it
    bool _sleepWhenBuilt = false;       // Sleep() before the body was built
    bool _ridersAwake = false;          // its riders take part in every step (they sleep with it)
    std::unique_ptr<btCompoundShape> _compound;
    // Its Bullet body and motion state, in a slot of the world's pool while it is built.
    physics_detail::BodyParts* _parts = nullptr;
    BodyMotionState* _motionState = nullptr;
    btRigidBody* _body = nullptr;
    glm::vec3 _writtenPosition{0};
    std::uint32_t _seenPoseVersion = kUnseenPose;  // the transform's pose version last pushed
    glm::quat _writtenRotation{1, 0, 0, 0};
    glm::vec3 _builtScale{1};
    bool _hasPendingPosition = false;
    bool _hasPendingRotation = false;
    glm::vec3 _pendingPosition{0};
    glm::quat _pendingRotation{1, 0, 0, 0};
    int _depth = 0;
    std::size_t _listIndex = kNotListed;   // in the world's bodies
    std::size_t _movedIndex = kNotListed;  // in the world's queue of moved bodies
    bool _dirty = false;
    bool _keepBuilt = false;  // queued only for a new shape: its Bullet body may stay
    bool _registered = false;
};

}  // namespace engine
