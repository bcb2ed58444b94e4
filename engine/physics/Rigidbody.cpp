/*
 * Holds the settings and motion commands of a simulated body and passes them to its Bullet body
 * while one exists. Changes take two paths: drag, gravity, constraints and collision mode go
 * straight to the built body, while mass, the kinematic switch and the contact group mark it dirty
 * for PhysicsWorld to handle. Forces and torques first ask for pending changes to be built, so
 * they act on an up-to-date body. The code here reads _body, _dirty and _registered but never
 * writes them; PhysicsWorld owns that state.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BodyMotionState.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {
// Bullet scales velocity by (1 - damping)^step, so the exponent -1/step makes one step come out at
// exactly the wanted factor. Drag 1 with a step of 0.02 keeps 1.02^-50, about 0.37, so damping is
// about 0.63, and 0.37^0.02 gives back 1/1.02. A zero step would divide by zero in the exponent,
// hence the early return.
float DampingFromDrag(float drag, float step) {
    if (drag <= 0 || step <= 0)
        return 0;
    // The per-step factor 1 / (1 + step * drag), expressed as Bullet's per-second damping fraction.
    const double kept = std::pow(1.0 + static_cast<double>(step) * drag, -1.0 / step);
    return static_cast<float>(std::clamp(1.0 - kept, 0.0, 1.0));
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (_registered && _physics)
        _physics->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    GetWorld().Service<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto* physics = GetWorld().FindService<PhysicsWorld>())
        physics->RemoveBody(*this);
}

void Rigidbody::MarkDirty() {
    if (_registered && _physics)
        _physics->MarkBodyDirty(*this);
}

// Does nothing when the body is built and clean. Otherwise it syncs through the world, so the
// first force after a dirtying change pays for that sync.
void Rigidbody::EnsureBuilt() const {
    if (_registered && _physics && (_dirty || !_body))
        _physics->SyncTransforms();
}

// Without a Bullet body this returns at once, and the setters' values simply stay in the fields.
void Rigidbody::ApplyMaterialAndMotionSettings() {
    btRigidBody* rb = _body;
    if (!rb)
        return;
    const float step = GetWorld().GetClock().fixedDeltaTime;
    rb->setDamping(DampingFromDrag(_drag, step), DampingFromDrag(_angularDrag, step));
    // A frozen axis gets factor 0 and a free one 1. Constraints of 10 (X and Z positions) give the
    // linear factor (0, 1, 0).
    const auto free = [this](std::uint32_t flag) { return (_constraints & flag) ? 0.0f : 1.0f; };
    rb->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                  free(RigidbodyConstraints::FreezePositionY),
                                  free(RigidbodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                   free(RigidbodyConstraints::FreezeRotationY),
                                   free(RigidbodyConstraints::FreezeRotationZ)));
    if (_useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (!_isKinematic)
            rb->setGravity(_physics->BulletWorld().getGravity());
    } else {
        // The flag keeps Bullet from giving the body the world's gravity again when that gravity
        // changes or the body is added; zeroing the gravity alone would not last.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    if (_collisionMode != CollisionDetectionMode::Discrete && !_isKinematic) {
        btVector3 lo, hi;
        // Measured with the identity transform, so the sizes do not depend on how the body is
        // turned at the moment.
        rb->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        // A box of 1 x 0.2 x 2 gives 0.1 here, so a threshold of 0.05 and a sweep radius of 0.08.
        // The floor keeps the threshold above zero even for a flat shape, since zero turns
        // Bullet's sweep off.
        const float smallest = std::max(1e-3f, 0.5f * std::min({size.x(), size.y(), size.z()}));
        // Sweep whenever a step moves the body by more than half its smallest half size.
        rb->setCcdMotionThreshold(smallest * 0.5f);
        rb->setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        rb->setCcdMotionThreshold(0);
        rb->setCcdSweptSphereRadius(0);
    }
    physics_detail::Activate(_physics->BulletWorld(), *rb);
}

void Rigidbody::SetMass(float mass) {
    // Bullet takes a mass of zero to mean a static body, so zero and negative masses become a tiny
    // positive one.
    _mass = std::max(mass, 1e-7f);
    MarkDirty();
}

void Rigidbody::SetDrag(float drag) {
    _drag = std::max(0.0f, drag);
    ApplyMaterialAndMotionSettings();
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    ApplyMaterialAndMotionSettings();
}

void Rigidbody::SetUseGravity(bool use) {
    _useGravity = use;
    ApplyMaterialAndMotionSettings();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic)
        return;
    // Tests the old state, so it must run before the flag changes. The fields then hold the last
    // dynamic velocities.
    if (_body && !_isKinematic) {
        _velocity = ToGlm(_body->getLinearVelocity());
        _angularVelocity = ToGlm(_body->getAngularVelocity());
    }
    _isKinematic = kinematic;
    MarkDirty();
}

void Rigidbody::SetContactGroup(std::uint32_t group) {
    if (_contactGroup == group)
        return;
    _contactGroup = group;
    // Rebuilt into the broadphase, which then forms only the pairs the new group allows.
    MarkDirty();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    _collisionMode = mode;
    ApplyMaterialAndMotionSettings();
}

void Rigidbody::SetConstraints(std::uint32_t constraints) {
    _constraints = constraints & RigidbodyConstraints::FreezeAll;
    ApplyMaterialAndMotionSettings();
}

glm::vec3 Rigidbody::Velocity() const {
    if (_body && !_dirty)
        return ToGlm(_body->getLinearVelocity());
    // An unbuilt or dirty kinematic body reports zero, though the field keeps its value.
    return _isKinematic ? glm::vec3(0) : _velocity;
}

// The field is set in every case, but the Bullet body only when it is dynamic.
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    _velocity = velocity;
    if (_body && !_isKinematic) {
        _body->setLinearVelocity(ToBt(velocity));
        physics_detail::Activate(_physics->BulletWorld(), *_body);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    if (_body && !_dirty)
        return ToGlm(_body->getAngularVelocity());
    return _isKinematic ? glm::vec3(0) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    _angularVelocity = velocity;
    if (_body && !_isKinematic) {
        _body->setAngularVelocity(ToBt(velocity));
        physics_detail::Activate(_physics->BulletWorld(), *_body);
    }
}

glm::vec3 Rigidbody::Position() const {
    if (_body)
        return ToGlm(_body->getWorldTransform().getOrigin());
    return GetTransform()->Position();
}

glm::quat Rigidbody::Rotation() const {
    if (_body)
        return ToGlm(_body->getWorldTransform().getRotation());
    return GetTransform()->Rotation();
}

// Only records the target. Position and rotation have separate flags, so either can be moved
// alone, and a later call replaces an earlier target.
void Rigidbody::MovePosition(const glm::vec3& position) {
    _pendingPosition = position;
    _hasPendingPosition = true;
    if (_registered && _physics)
        _physics->QueueMoved(*this);
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    _pendingRotation = glm::normalize(rotation);
    _hasPendingRotation = true;
    if (_registered && _physics)
        _physics->QueueMoved(*this);
}

void Rigidbody::FollowedTransformChanged() {
    if (_registered && _physics)
        _physics->QueueMoved(*this);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    EnsureBuilt();
    if (!_body || _isKinematic)
        return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            _body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: acceleration 3 at mass 4 becomes force 12, and 12 / 4
            // is 3.
            _body->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Setting the velocity bypasses the linear factor that Bullet's force and impulse
            // calls apply, so it is multiplied in here to keep frozen axes still.
            _body->setLinearVelocity(_body->getLinearVelocity() + f * _body->getLinearFactor());
            break;
    }
    physics_detail::Activate(_physics->BulletWorld(), *_body);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    EnsureBuilt();
    if (!_body || _isKinematic)
        return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            _body->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            const float step = GetWorld().GetClock().fixedDeltaTime;
            // Adds one step's worth of spin directly, leaving inertia out: 5 rad/s² over a 0.02 s
            // step adds 0.1 rad/s.
            _body->setAngularVelocity(_body->getAngularVelocity() + t * step * _body->getAngularFactor());
            break;
        }
        case ForceMode::Impulse:
            _body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor());
            break;
    }
    physics_detail::Activate(_physics->BulletWorld(), *_body);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    EnsureBuilt();
    if (!_body || _isKinematic)
        return;
    // Bullet expects the point relative to the centre of mass, not in world coordinates.
    const btVector3 offset = ToBt(position) - _body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            _body->applyForce(ToBt(force), offset);
            break;
        case ForceMode::Acceleration:
            _body->applyForce(ToBt(force) * _mass, offset);
            break;
        case ForceMode::Impulse:
            _body->applyImpulse(ToBt(force), offset);
            break;
        case ForceMode::VelocityChange:
            // At mass 2, a change of 3 becomes impulse 6, so the centre gains 3; the spin gained
            // still depends on inertia.
            _body->applyImpulse(ToBt(force) * _mass, offset);
            break;
    }
    physics_detail::Activate(_physics->BulletWorld(), *_body);
}

bool Rigidbody::IsSleeping() const {
    if (_sleepWhenBuilt)
        return true;
    // A body that Bullet merely wants to deactivate still counts as awake.
    return _body && _body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (_isKinematic)
        return;
    if (!_body || _dirty) {
        // Built (or rebuilt) at the next step, asleep.
        _sleepWhenBuilt = true;
        return;
    }
    // Cleared so that the body does not resume its old motion when woken.
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    _body->setActivationState(ISLAND_SLEEPING);
    _physics->SetRidersAwake(*this, false);
}

void Rigidbody::WakeUp() {
    // Cleared before EnsureBuilt, which may build the body; a flag still set would ask for it to
    // be built asleep.
    _sleepWhenBuilt = false;
    EnsureBuilt();
    if (_body) {
        physics_detail::Activate(_physics->BulletWorld(), *_body);
        _physics->SetRidersAwake(*this, true);
    }
}

}  // namespace engine
