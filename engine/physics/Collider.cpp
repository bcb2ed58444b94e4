/*
 * Turns collider settings into Bullet shapes and world bounds, and tells the physics world when
 * they change. Setters store a cleaned-up value and mark the collider dirty, which does nothing
 * while it is not registered. Each kind of collider derives its dimensions from the world scale in
 * one place, and creating, resizing and bounding the shape all build on that. Mirrored scales are
 * handled by taking absolute values, and tiny sizes are raised to 1e-4 in the shapes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {

// Overwrites `shape` with `fresh` when it is of the same kind, keeping what its owner stored on it.
template <typename Shape>
bool Reshape(btCollisionShape& shape, int type, const Shape& fresh) {
    // The type check is what makes the cast below valid.
    if (shape.getShapeType() != type)
        return false;
    // The assignment copies these three fields from `fresh` too, so they are saved first and put
    // back after.
    void* user = shape.getUserPointer();
    const int index = shape.getUserIndex();
    const int index2 = shape.getUserIndex2();
    static_cast<Shape&>(shape) = fresh;
    shape.setUserPointer(user);
    shape.setUserIndex(index);
    shape.setUserIndex2(index2);
    return true;
}

}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
    // The derived collider is already destroyed here, so RemoveCollider must not call the shape
    // virtuals on it.
    if (_registered && _physics)
        _physics->RemoveCollider(*this);
}

void Collider::OnEnable() {
    GetWorld().Service<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    // The physics service may be absent at this point, hence the lookup that can return null.
    if (auto* physics = GetWorld().FindService<PhysicsWorld>())
        physics->RemoveCollider(*this);
}

void Collider::FollowedTransformChanged() {
    // Colliders without an object of their own are skipped, as they move with their body's shape.
    if (_registered && _physics && _object)
        _physics->QueueMoved(*this);
}

void Collider::MarkDirty() {
    if (_registered && _physics)
        _physics->MarkColliderDirty(*this);
}

void Collider::SetExcludeLayers(LayerMask layers) {
    if (_excludeLayers == layers)
        return;
    _excludeLayers = layers;
    MarkDirty();
}

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger)
        return;
    if (_registered && _physics) {
        // Leaving the simulation first keeps the trigger count and the pairs consistent.
        _physics->RemoveCollider(*this);
        // The flag flips between the two calls, so removal sees the old kind and adding sees the
        // new one.
        _isTrigger = trigger;
        _physics->AddCollider(*this);
    } else {
        _isTrigger = trigger;
    }
}

void Collider::SetCenter(const glm::vec3& center) {
    _center = center;
    MarkDirty();
}

void Collider::SetFriction(float friction) {
    _friction = std::max(0.0f, friction);
    MarkDirty();
}

void Collider::SetBounciness(float bounciness) {
    _bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    MarkDirty();
}

// For half sizes (1, 2, 3) turned 90 degrees about Z, the result is (2, 1, 3). glm matrices are
// indexed column first, hence m[col][row].
glm::vec3 Collider::WorldExtents(const glm::vec3& scale, const glm::quat& rotation) const {
    const glm::vec3 half = LocalHalfExtents(scale);
    const glm::mat3 m = glm::mat3_cast(rotation);
    // Extents of an oriented box: the absolute rotation matrix applied to the half sizes.
    glm::vec3 extents(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            extents[row] += std::abs(m[col][row]) * half[col];
    return extents;
}

// Reads the transform as it is now, not the pose last pushed to the simulation, so it also works
// for a collider that is not registered.
Bounds Collider::GetBounds() const {
    const Transform* t = GetTransform();
    Bounds bounds;
    bounds.center = t->TransformPoint(_center);
    bounds.extents = WorldExtents(t->LossyScale(), t->Rotation());
    return bounds;
}

// ---- box ----------------------------------------------------------------------------------

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = glm::abs(size);
    MarkDirty();
}

namespace {
btBoxShape MakeBox(const glm::vec3& halfExtents) {
    // A flat box still gets some thickness. The margin is a quarter of the smallest half size, at
    // most 0.04: a half size of 0.1 gives 0.025, and from 0.16 up it is 0.04.
    const glm::vec3 half = glm::max(halfExtents, glm::vec3(1e-4f));
    btBoxShape shape(ToBt(half));
    // Keep the collision margin inside small boxes.
    shape.setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return shape;
}
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    return std::make_unique<btBoxShape>(MakeBox(LocalHalfExtents(scale)));
}

bool BoxCollider::ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    return Reshape<btBoxShape>(shape, BOX_SHAPE_PROXYTYPE, MakeBox(LocalHalfExtents(scale)));
}

glm::vec3 BoxCollider::LocalHalfExtents(const glm::vec3& scale) const {
    // Size (2, 1, 1) at scale (-3, 1, 1) gives (3, 0.5, 0.5).
    return glm::abs(_size * scale) * 0.5f;
}

// ---- sphere -------------------------------------------------------------------------------

void SphereCollider::SetRadius(float radius) {
    _radius = std::abs(radius);
    MarkDirty();
}

// CreateShape and ShapeKey both use this radius, so equal keys mean equal spheres. ResizeShape
// applies the same minimum.
float SphereCollider::ShapeRadius(const glm::vec3& scale) const {
    return std::max(LocalHalfExtents(scale).x, 1e-4f);
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(ShapeRadius(scale));
}

std::uint64_t SphereCollider::ShapeKey(const glm::vec3& scale) const {
    // The kind in the high half (spheres are 1), the radius's bits in the low half.
    const float radius = ShapeRadius(scale);
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof radius);
    std::memcpy(&bits, &radius, sizeof bits);  // the browser build's library has no std::bit_cast
    return (std::uint64_t{1} << 32) | bits;
}

bool SphereCollider::ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    return Reshape<btSphereShape>(shape, SPHERE_SHAPE_PROXYTYPE,
                                  btSphereShape(std::max(LocalHalfExtents(scale).x, 1e-4f)));
}

glm::vec3 SphereCollider::LocalHalfExtents(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
    // gives 1.5.
    return glm::vec3(_radius * std::max({s.x, s.y, s.z}));
}

// ---- capsule ------------------------------------------------------------------------------

void CapsuleCollider::SetRadius(float radius) {
    _radius = std::abs(radius);
    MarkDirty();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::abs(height);
    MarkDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    // The axis indexes vectors later, so it must stay within 0 to 2.
    _direction = std::clamp(axis, 0, 2);
    MarkDirty();
}

// The height scales with the capsule's own axis, the radius with the larger of the other two.
// Radius 0.5, height 2, axis Y and scale (1, 2, 3) give radius 1.5 and half segment 2 * 2 * 0.5 -
// 1.5 = 0.5.
void CapsuleCollider::Dimensions(const glm::vec3& scale, float& radius, float& halfSegment) const {
    const glm::vec3 s = glm::abs(scale);
    const float along = s[_direction];
    const float across = std::max(s[(_direction + 1) % 3], s[(_direction + 2) % 3]);
    radius = _radius * across;
    // A capsule shorter than its diameter is a sphere.
    halfSegment = std::max(0.0f, _height * along * 0.5f - radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    float radius = 0, halfSegment = 0;
    Dimensions(scale, radius, halfSegment);
    radius = std::max(radius, 1e-4f);
    // Bullet has one class per axis, and its height is the distance between the cap centres,
    // without the caps, hence halfSegment * 2.
    switch (_direction) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, halfSegment * 2);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, halfSegment * 2);
        default:
            return std::make_unique<btCapsuleShape>(radius, halfSegment * 2);
    }
}

bool CapsuleCollider::ResizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    // The axis is part of the shape's kind: a capsule turned to another axis is built anew.
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
        static_cast<const btCapsuleShape&>(shape).getUpAxis() != _direction)
        return false;
    float radius = 0, halfSegment = 0;
    Dimensions(scale, radius, halfSegment);
    radius = std::max(radius, 1e-4f);
    // The X and Z capsules are assigned through their common base, which holds the dimensions and
    // the axis; the axis was checked above, so only the dimensions change.
    switch (_direction) {
        case 0:
            return Reshape<btCapsuleShape>(shape, CAPSULE_SHAPE_PROXYTYPE,
                                           btCapsuleShapeX(radius, halfSegment * 2));
        case 2:
            return Reshape<btCapsuleShape>(shape, CAPSULE_SHAPE_PROXYTYPE,
                                           btCapsuleShapeZ(radius, halfSegment * 2));
        default:
            return Reshape<btCapsuleShape>(shape, CAPSULE_SHAPE_PROXYTYPE,
                                           btCapsuleShape(radius, halfSegment * 2));
    }
}

// The segment's reach along each world axis plus the radius, which is tighter than the default
// box. With radius and half segment 0.5, tilted 45 degrees, it gives 0.854 where the default gives
// 1.061.
glm::vec3 CapsuleCollider::WorldExtents(const glm::vec3& scale, const glm::quat& rotation) const {
    float radius = 0, halfSegment = 0;
    Dimensions(scale, radius, halfSegment);
    glm::vec3 axis(0);
    axis[_direction] = 1;
    return glm::abs(rotation * axis) * halfSegment + glm::vec3(radius);
}

glm::vec3 CapsuleCollider::LocalHalfExtents(const glm::vec3& scale) const {
    float radius = 0, halfSegment = 0;
    Dimensions(scale, radius, halfSegment);
    glm::vec3 half(radius);
    // Along its axis the capsule reaches one cap beyond the segment's end, so this is never less
    // than the radius.
    half[_direction] = radius + halfSegment;
    return half;
}

}  // namespace engine
