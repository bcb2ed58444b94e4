#pragma once
// Collision shapes attached to scene objects. A collider under a Rigidbody (on the same object or a
// parent) moves with that body; one without a body is static. A trigger collider takes part in no
// collision response and reports OnTriggerEnter/OnTriggerExit instead, to the components of both
// objects, whenever at least one side of the pair belongs to a Rigidbody (dynamic or kinematic).
// Disabling, deactivating or destroying a collider ends its pairs without an exit notification; if
// it comes back while still overlapping, the pair enters again.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/LayerMask.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class Rigidbody;
class PhysicsWorld;

// A pose version no transform has yet: the next step reads the pose.
inline constexpr std::uint32_t kUnseenPose = 0xFFFFFFFFu;
// Not in a list of the physics world.
inline constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

class Collider : public Component, private TransformFollower {
public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the object's local space.
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);
    // Layers this collider never pairs with: no contacts and no trigger messages, and no cost in
    // the broadphase. It applies to colliders that are physics objects of their own (triggers, and
    // colliders without a body); a solid collider on a body collides as its body does.
    LayerMask ExcludeLayers() const { return _excludeLayers; }
    void SetExcludeLayers(LayerMask layers);

    // World-space axis-aligned bounds of the shape at the object's current pose and scale.
    Bounds GetBounds() const;
    // The body this collider moves with, or null for a static collider (or one not in the world).
    Rigidbody* AttachedRigidbody() const { return _attachedBody; }

    // Rebuilds the shape after the object's pose within its body changed, and finds its body
    // again. Static colliders and triggers notice scale and parent changes by themselves.
    void SyncShape() { MarkDirty(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    // The shape for this collider at the given world scale, centred on the origin (Center is
    // applied by the caller).
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
    // Gives `shape`, made by CreateShape, the dimensions CreateShape would give it at `scale`,
    // in place: a rescaled object keeps its Bullet objects. False when the shape cannot be
    // resized (the caller builds a new one).
    virtual bool ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const = 0;
    // Half sizes of the local axis-aligned box around the shape at the given world scale.
    virtual glm::vec3 LocalHalfExtents(const glm::vec3& scale) const = 0;
    // Names the shape CreateShape makes at `scale` when colliders may share it (two colliders with
    // the same key get alike shapes, which no one changes once made), or 0 for a shape of its own.
    virtual std::uint64_t ShapeKey(const glm::vec3& scale) const {
        (void)scale;
        return 0;
    }
    // Half sizes of the world axis-aligned box around the shape (an oriented box by default).
    virtual glm::vec3 WorldExtents(const glm::vec3& scale, const glm::quat& rotation) const;
    void MarkDirty();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    // Queues the collider for the next push when it is a physics object of its own.
    void FollowedTransformChanged() override;
    glm::vec3 _center{0};
    float _friction = 0.6f;
    float _bounciness = 0.0f;
    bool _isTrigger = false;
    LayerMask _excludeLayers;

    // Simulation state, owned by PhysicsWorld.
    PhysicsWorld* _physics = nullptr;
    Transform* _transform = nullptr;  // cached: read for every collider object on every step
    Rigidbody* _attachedBody = nullptr;
    std::shared_ptr<btCollisionShape> _shape;  // shared with alike colliders (see ShapeKey)
    btCollisionObject* _object = nullptr;      // static colliders and triggers only (the world's pool)
    glm::vec3 _builtScale{1};
    const Transform* _cachedParent = nullptr;
    glm::vec3 _cachedPosition{0};
    std::uint32_t _seenPoseVersion = kUnseenPose;  // the transform's pose version last pushed
    glm::quat _cachedRotation{1, 0, 0, 0};
    int _childIndex = -1;                   // position in the body's compound shape
    std::size_t _listIndex = kNotListed;    // in the world's colliders
    std::size_t _objectIndex = kNotListed;  // in the world's collider objects
    std::size_t _movedIndex = kNotListed;   // in the world's queue of moved collider objects
    bool _dirty = false;
    bool _registered = false;
};

class BoxCollider : public Collider {
public:
    const glm::vec3& Size() const { return _size; }
    void SetSize(const glm::vec3& size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    bool ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;
    glm::vec3 LocalHalfExtents(const glm::vec3& scale) const override;

private:
    glm::vec3 _size{1};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    bool ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;
    glm::vec3 LocalHalfExtents(const glm::vec3& scale) const override;
    glm::vec3 WorldExtents(const glm::vec3& scale, const glm::quat&) const override {
        return LocalHalfExtents(scale);
    }
    // A sphere is its radius: every sphere collider of one world radius shares one shape.
    std::uint64_t ShapeKey(const glm::vec3& scale) const override;

private:
    float ShapeRadius(const glm::vec3& scale) const;
    float _radius = 0.5f;
};

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); Height includes both caps.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    bool ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;
    glm::vec3 LocalHalfExtents(const glm::vec3& scale) const override;
    glm::vec3 WorldExtents(const glm::vec3& scale, const glm::quat& rotation) const override;

private:
    // World radius and half the distance between the cap centres.
    void Dimensions(const glm::vec3& scale, float& radius, float& halfSegment) const;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
