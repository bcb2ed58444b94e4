// Index of this file (the physics world over Bullet; search for "[SECTION] <name>"):
//   Helpers: owners, layers, pair filters, poses, ray results
//   The world: Bullet's objects, gravity, layer matrix
//   Registration: colliders, bodies, joints, dirty marks
//   Building: Bullet objects from components
//   Stepping: push transforms, simulate, pull transforms
//   Triggers and collisions: pair tracking and messages
//   Queries: ray casts and overlaps
//   Joints

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BodyMotionState.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SlotPool.h"
#include "engine/physics/SplitBroadphase.h"

namespace engine {

using namespace physics_detail;

namespace {

// [SECTION] Helpers: owners, layers, pair filters, poses, ray results
Rigidbody* OwnerBody(const btCollisionObject* object) {
    if (object->getUserIndex() == kBodyObject)
        return static_cast<Rigidbody*>(object->getUserPointer());
    if (object->getUserIndex() == kColliderObject)
        return static_cast<Collider*>(object->getUserPointer())->AttachedRigidbody();
    return nullptr;
}

// The object's layer, refreshed from its GameObject by the push after every change (SetLayer tells
// the Transform's followers), so the per-pair filter reads nothing outside Bullet's own data.
int ObjectLayer(const btCollisionObject* object) {
    return object->getUserIndex2();
}

// What a Bullet object that has left the simulation, and waits to be freed with the others that
// left, holds as its user index: it belongs to no component any more, and pairs with nothing.
constexpr int kRetiredObject = -1;

// Whether either object is a collider that excludes the other's layer (its mask is kept in the
// object's third user index).
bool Excluded(const btCollisionObject* a, const btCollisionObject* b) {
    const auto excludes = [](const btCollisionObject* object, const btCollisionObject* other) {
        if (object->getUserIndex() != kColliderObject)
            return false;
        const auto mask = static_cast<std::uint32_t>(object->getUserIndex3());
        const int layer = ObjectLayer(other);
        return mask != 0 && layer >= 0 && layer < LayerMask::LayerCount && ((mask >> layer) & 1u) != 0;
    };
    return excludes(a, b) || excludes(b, a);
}

// A body's contact group, kept in its third user index (0 for everything that is not a body).
std::uint32_t ContactGroupOf(const btCollisionObject* object) {
    return object->getUserIndex() == kBodyObject ? static_cast<std::uint32_t>(object->getUserIndex3()) : 0u;
}

// Pairs that can never interact are kept out of the broadphase: parts of the same body, two
// static objects, a collider with a layer the other excludes, and bodies of two different contact
// groups. Layers are tested in the dispatcher too so that layer changes apply at once.
struct OwnerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        auto* a = static_cast<btCollisionObject*>(proxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(proxy1->m_clientObject);
        if (a->getUserIndex() == kRetiredObject || b->getUserIndex() == kRetiredObject)
            return false;
        // Kinematic bodies carry the static flag too (they have no mass), so test both flags.
        const auto fixed = [](const btCollisionObject* o) {
            return o->isStaticObject() && !o->isKinematicObject();
        };
        if ((fixed(a) && fixed(b)) || Excluded(a, b))
            return false;
        const std::uint32_t groupA = ContactGroupOf(a);
        const std::uint32_t groupB = ContactGroupOf(b);
        if (groupA != 0 && groupB != 0 && groupA != groupB)
            return false;
        Rigidbody* ownerA = OwnerBody(a);
        return !ownerA || ownerA != OwnerBody(b);
    }
};

class LayerDispatcher : public btCollisionDispatcher {
public:
    LayerDispatcher(btCollisionConfiguration* config, const PhysicsWorld& physics)
        : btCollisionDispatcher(config), _physics(physics) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) &&
               _physics.LayersInteract(ObjectLayer(a), ObjectLayer(b)) && !Excluded(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) &&
               _physics.LayersInteract(ObjectLayer(a), ObjectLayer(b));
    }

private:
    const PhysicsWorld& _physics;
};

// The broadphase set of a collider object: one that excludes its own layer can never pair with
// anything else of that layer that excludes it too, nor with a body of that layer, so it goes into
// the layer's side set (food's sensors, thousands of which may overlap on one spot).
int ColliderSet(int layer, LayerMask exclude) {
    return layer >= 0 && layer < LayerMask::LayerCount && ((exclude.value >> layer) & 1u) != 0
               ? layer
               : SplitBroadphase::Open;
}

int SetOfObject(const btCollisionObject* object) {
    return SplitBroadphase::SetOf(object->getBroadphaseHandle());
}

// World pose and scale; a root object's are its local values, read without matrix work.
void ReadPose(const Transform* t, glm::vec3& position, glm::quat& rotation, glm::vec3& scale) {
    if (!t->Parent()) {
        position = t->LocalPosition();
        rotation = t->LocalRotation();
        scale = t->LocalScale();
    } else {
        position = t->Position();
        rotation = t->Rotation();
        scale = t->LossyScale();
    }
}

bool PoseDiffers(const glm::vec3& p1, const glm::quat& r1, const glm::vec3& p2, const glm::quat& r2) {
    const glm::vec3 d = p1 - p2;
    if (glm::dot(d, d) > 1e-10f)
        return true;
    return std::abs(glm::dot(r1, r2)) < 1.0f - 1e-7f;
}

bool ScaleDiffers(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = glm::abs(a - b);
    return d.x > 1e-6f || d.y > 1e-6f || d.z > 1e-6f;
}

// World pose of a collider's shape: the object's pose with the scaled centre offset applied.
btTransform ColliderPose(const Collider& collider) {
    const Transform* t = collider.GetTransform();
    return ToBt(t->TransformPoint(collider.Center()), t->Rotation());
}

// Adds `item` to `list`, keeping its position in the member `index`.
template <typename T>
void ListIn(std::vector<T*>& list, T& item, std::size_t T::*index) {
    item.*index = list.size();
    list.push_back(&item);
}

// Takes `item` out of `list` by moving the last entry into its place.
template <typename T>
void ListOut(std::vector<T*>& list, T& item, std::size_t T::*index) {
    const std::size_t i = item.*index;
    item.*index = kNotListed;
    if (i >= list.size() || list[i] != &item)
        return;
    T* last = list.back();
    list[i] = last;
    last->*index = i;
    list.pop_back();
}

int Depth(const Transform* t) {
    int depth = 0;
    for (const Transform* p = t->Parent(); p; p = p->Parent())
        ++depth;
    return depth;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers, bool all)
        : from(from), to(to), mask(mask), includeTriggers(triggers), collectAll(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // What the ray could not report is not tested against it: a ray for walls passes a pile
        // of food without a shape test for every item.
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kColliderObject) {
            const auto* collider = static_cast<const Collider*>(object->getUserPointer());
            return (includeTriggers || !collider->IsTrigger()) &&
                   mask.Contains(collider->GetGameObject()->Layer());
        }
        if (object->getUserIndex() != kBodyObject)
            return false;
        // A body's shape is made of its solid colliders, which may sit on other layers than it.
        const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
        for (const Collider* collider : body->AttachedColliders())
            if (mask.Contains(collider->GetGameObject()->Layer()))
                return true;
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = PhysicsWorld::ResolveCollider(object, child);
        if (!collider || (collider->IsTrigger() && !includeTriggers) ||
            !mask.Contains(collider->GetGameObject()->Layer()))
            return m_closestHitFraction;
        RaycastHit hit;
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.normal = ToGlm(normal.length2() > 0 ? normal.normalized() : normal);
        hit.point = ToGlm(from.lerp(to, result.m_hitFraction));
        hit.distance = static_cast<float>((to - from).length() * result.m_hitFraction);
        hit.collider = collider;
        hit.rigidbody = collider->AttachedRigidbody();
        hit.transform = collider->GetTransform();
        if (collectAll) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        if (result.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = object;
            nearest = hit;
            found = true;
        }
        return m_closestHitFraction;
    }

    btVector3 from, to;
    LayerMask mask;
    bool includeTriggers;
    bool collectAll;
    std::vector<RaycastHit> hits;  // every hit, when collecting all
    RaycastHit nearest;            // the nearest hit otherwise (a ray cast allocates nothing)
    bool found = false;
};

}  // namespace

// [SECTION] The world: Bullet's objects, gravity, layer matrix
struct PhysicsWorld::Impl {
    // The shape of every body without solid colliders (it has no size to differ by).
    btEmptyShape emptyShape;
    // The Bullet objects of bodies and of colliders that are objects of their own.
    SlotPool<BodyParts> bodies;
    SlotPool<btCollisionObject> objects;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<LayerDispatcher> dispatcher;
    SplitBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    OwnerFilter filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    // Objects out of the simulation's lists whose proxies are still in the broadphase, and those
    // proxies: freed together by the next flush.
    struct Retired {
        btCollisionObject* object = nullptr;  // a collider's, from `objects`
        BodyParts* parts = nullptr;           // or a body's, from `bodies`
        std::shared_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionShape> ownShape;
    };
    std::vector<Retired> retired;
    std::vector<btBroadphaseProxy*> leaving;
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
    std::fill(std::begin(_matrix), std::end(_matrix), 0xFFFFFFFFu);
    _impl->dispatcher = std::make_unique<LayerDispatcher>(&_impl->config, *this);
    _impl->world = std::make_unique<DynamicsWorld>(_impl->dispatcher.get(), &_impl->broadphase,
                                                   &_impl->solver, &_impl->config);
    _impl->world->getPairCache()->setOverlapFilterCallback(&_impl->filter);
    // Moved objects find their pairs in the next step's one sweep of the trees instead of one tree
    // search each as they move (new ones join in bulk, as the broadphase places them).
    _impl->broadphase.OpenSet().m_deferedcollide = true;
    // Moved static objects refresh their bounds themselves; sleeping ones need no refresh.
    _impl->world->setForceUpdateAllAabbs(false);
    _world = _impl->world.get();
    _world->setGravity(ToBt(_gravity));
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world's services go; detach any that did not.
    for (ConfigurableJoint* joint : std::vector<ConfigurableJoint*>(_joints))
        RemoveJoint(*joint);
    for (Rigidbody* body : std::vector<Rigidbody*>(_bodies))
        if (body)
            RemoveBody(*body);
    _pairs.clear();
    for (Collider* collider : std::vector<Collider*>(_colliders))
        RemoveCollider(*collider);
    FreeRetired();
}

void PhysicsWorld::OnFixedStep(World& world) {
    Simulate(world.GetClock().fixedDeltaTime);
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    _gravity = gravity;
    _world->setGravity(ToBt(gravity));
    for (Rigidbody* body : _bodies)
        if (body && body->_body)
            Activate(*_world, *body->_body);
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        return;
    if (ignore) {
        _matrix[layer1] &= ~(1u << layer2);
        _matrix[layer2] &= ~(1u << layer1);
    } else {
        _matrix[layer1] |= 1u << layer2;
        _matrix[layer2] |= 1u << layer1;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        return false;
    return !LayersInteract(layer1, layer2);
}

Collider* PhysicsWorld::ResolveCollider(const btCollisionObject* object, int childIndex) {
    if (!object)
        return nullptr;
    if (object->getUserIndex() == kColliderObject)
        return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject)
        return nullptr;
    const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
    const auto& colliders = body->_colliders;
    if (colliders.empty())
        return nullptr;
    if (colliders.size() == 1)
        return colliders.front();
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < colliders.size())
        return colliders[static_cast<std::size_t>(childIndex)];
    return colliders.front();
}

// [SECTION] Registration: colliders, bodies, joints, dirty marks
void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider._registered)
        return;
    collider._registered = true;
    collider._physics = this;
    collider._transform = collider.GetTransform();
    collider._transform->AddFollower(&collider);
    ListIn(_colliders, collider, &Collider::_listIndex);
    MarkColliderDirty(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (!collider._registered)
        return;
    EndPairsOf(collider);
    DetachCollider(collider);
    collider._registered = false;
    collider._dirty = false;
    collider._transform->RemoveFollower(&collider);
    ListOut(_colliders, collider, &Collider::_listIndex);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body._registered)
        return;
    body._registered = true;
    body._physics = this;
    body._transform = body.GetTransform();
    body._transform->AddFollower(&body);
    ListIn(_bodies, body, &Rigidbody::_listIndex);
    MarkBodyDirty(body);
    // Colliders below the body were static or belonged to a body further up; they join this one.
    // An object without children (most bodies: one item each) has them only among its own
    // components, read in place rather than gathered by a search.
    if (body._transform->ChildCount() == 0) {
        for (const auto& component : body.GetGameObject()->Components())
            if (auto* collider = dynamic_cast<Collider*>(component.get()); collider && collider->_registered)
                MarkColliderDirty(*collider);
        return;
    }
    for (Collider* collider : body.GetGameObject()->GetComponentsInChildren<Collider>(true))
        if (collider->_registered)
            MarkColliderDirty(*collider);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (!body._registered)
        return;
    DestroyBody(body);
    // Its colliders become static or join a body further up at the next update. The lists are
    // taken out of the body while they are worked through (detaching a rider edits the body's
    // lists) and given back empty, keeping their storage for the body's return.
    std::vector<Collider*> colliders = std::move(body._colliders);
    body._colliders.clear();
    for (Collider* collider : colliders) {
        collider->_attachedBody = nullptr;
        collider->_childIndex = -1;
        MarkColliderDirty(*collider);
    }
    colliders.clear();
    body._colliders = std::move(colliders);
    // Triggers riding on it are rebuilt as static objects or on a body further up.
    std::vector<Collider*> riders = std::move(body._riders);
    body._riders.clear();
    for (Collider* collider : riders) {
        DetachCollider(*collider);
        MarkColliderDirty(*collider);
    }
    riders.clear();
    body._riders = std::move(riders);
    Unqueue(body);
    body._ridersAwake = false;
    body._registered = false;
    body._dirty = false;
    body._transform->RemoveFollower(&body);
    ListOut(_bodies, body, &Rigidbody::_listIndex);
}

void PhysicsWorld::AddJoint(ConfigurableJoint& joint) {
    if (joint._registered)
        return;
    joint._registered = true;
    joint._physics = this;
    _joints.push_back(&joint);
    MarkJointDirty(joint);
}

void PhysicsWorld::RemoveJoint(ConfigurableJoint& joint) {
    if (!joint._registered)
        return;
    DestroyJoint(joint);
    joint._registered = false;
    std::erase(_joints, &joint);
}

void PhysicsWorld::MarkColliderDirty(Collider& collider) {
    _dirty = true;
    if (collider._dirty)
        return;
    collider._dirty = true;
    _dirtyColliders.emplace_back(&collider);
}

void PhysicsWorld::MarkBodyDirty(Rigidbody& body) {
    body._keepBuilt = false;
    _dirty = true;
    if (body._dirty)
        return;
    body._dirty = true;
    _dirtyBodies.emplace_back(&body);
}

void PhysicsWorld::MarkBodyReshaped(Rigidbody& body) {
    _dirty = true;
    if (body._dirty)
        return;  // already to be built anew, or reshaped
    body._dirty = true;
    body._keepBuilt = true;
    _dirtyBodies.emplace_back(&body);
}

void PhysicsWorld::MarkJointDirty(ConfigurableJoint& joint) {
    _dirty = true;
    joint._dirty = true;
}

void PhysicsWorld::QueueMoved(Rigidbody& body) {
    // The step's own write-back of a body's pose needs no push back into the step.
    if (body._movedIndex == kNotListed && &body != _pulling)
        ListIn(_movedBodies, body, &Rigidbody::_movedIndex);
}

void PhysicsWorld::QueueMoved(Collider& collider) {
    if (collider._movedIndex == kNotListed)
        ListIn(_movedColliders, collider, &Collider::_movedIndex);
}

void PhysicsWorld::Unqueue(Rigidbody& body) {
    // The push may be walking the queue: leave a hole rather than move an entry.
    if (body._movedIndex < _movedBodies.size() && _movedBodies[body._movedIndex] == &body)
        _movedBodies[body._movedIndex] = nullptr;
    body._movedIndex = kNotListed;
}

void PhysicsWorld::Unqueue(Collider& collider) {
    if (collider._movedIndex < _movedColliders.size() && _movedColliders[collider._movedIndex] == &collider)
        _movedColliders[collider._movedIndex] = nullptr;
    collider._movedIndex = kNotListed;
}

// [SECTION] Building: Bullet objects from components
void PhysicsWorld::SyncTransforms() {
    Flush();
    PushTransforms();
    Flush();
}

void PhysicsWorld::Flush() {
    // The dirty lists are swapped out while they are worked through (a rebuild may mark more); the
    // storage of the lists worked through before takes their place, so that marking allocates
    // nothing once the lists have grown to their size.
    for (int pass = 0; _dirty && pass < 4; ++pass) {
        _dirty = false;
        std::vector<Ref<Collider>> colliders;
        colliders.swap(_dirtyColliders);
        _dirtyColliders.swap(_spareColliders);
        for (auto& ref : colliders) {
            Collider* collider = ref.Get();
            if (!collider || !collider->_dirty)
                continue;
            collider->_dirty = false;
            if (!collider->_registered)
                continue;
            DetachCollider(*collider);
            AttachCollider(*collider);
        }
        colliders.clear();
        _spareColliders.swap(colliders);
        std::vector<Ref<Rigidbody>> bodies;
        bodies.swap(_dirtyBodies);
        _dirtyBodies.swap(_spareBodies);
        for (auto& ref : bodies) {
            Rigidbody* body = ref.Get();
            if (!body || !body->_dirty)
                continue;
            body->_dirty = false;
            const bool keep = body->_keepBuilt;
            body->_keepBuilt = false;
            if (body->_registered && !(keep && ReshapeBody(*body)))
                BuildBody(*body);
        }
        bodies.clear();
        _spareBodies.swap(bodies);
        // A copy of the joint list, as building a joint may add or remove joints; kept between
        // flushes for its storage.
        std::vector<ConfigurableJoint*> joints;
        joints.swap(_flushJoints);
        joints.assign(_joints.begin(), _joints.end());
        for (ConfigurableJoint* joint : joints) {
            if (joint->_dirty) {
                DestroyJoint(*joint);
                joint->_dirty = false;
            }
            if (!joint->_constraint)
                BuildJoint(*joint);
        }
        joints.clear();
        _flushJoints.swap(joints);
    }
    FreeRetired();
}

void PhysicsWorld::Retire(btCollisionObject* object, BodyParts* parts,
                          std::shared_ptr<btCollisionShape> shape,
                          std::unique_ptr<btCollisionShape> ownShape) {
    // The world's own removal would clean the object's pairs and then destroy its proxy, each a
    // pass over every pair in the cache. Without its proxy it leaves Bullet's lists in constant
    // time; the proxy stays in its tree, pairing with nothing (see OwnerFilter), until
    // FreeRetired destroys it with the others.
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    object->setBroadphaseHandle(nullptr);
    _world->removeCollisionObject(object);
    object->setUserIndex(kRetiredObject);
    object->setUserPointer(nullptr);
    if (proxy)
        _impl->leaving.push_back(proxy);
    Impl::Retired& retired = _impl->retired.emplace_back();
    retired.object = parts ? nullptr : object;
    retired.parts = parts;
    retired.shape = std::move(shape);
    retired.ownShape = std::move(ownShape);
}

void PhysicsWorld::FreeRetired() {
    if (_impl->retired.empty())
        return;
    _impl->broadphase.DestroyProxies(_impl->leaving, _world->getDispatcher());
    _impl->leaving.clear();
    for (Impl::Retired& retired : _impl->retired) {
        if (retired.parts)
            _impl->bodies.Free(retired.parts);
        else
            _impl->objects.Free(retired.object);
    }
    _impl->retired.clear();
}

void PhysicsWorld::DetachCollider(Collider& collider) {
    if (collider._object) {
        Retire(collider._object, nullptr, collider._shape);
        collider._object = nullptr;
        ListOut(_objectColliders, collider, &Collider::_objectIndex);
        Unqueue(collider);
        if (collider._isTrigger)
            --_triggerCount;
    }
    if (Rigidbody* body = collider._attachedBody) {
        std::erase(body->_riders, &collider);
        auto it = std::find(body->_colliders.begin(), body->_colliders.end(), &collider);
        if (it != body->_colliders.end()) {
            if (body->_body && !body->_compound) {
                // A body of this collider alone keeps its Bullet body (switching a collider off
                // and on costs no allocation): it holds the empty shape, as the collider's own may
                // go now, until the next flush gives it its new one.
                body->_colliders.erase(it);
                body->_body->setCollisionShape(&_impl->emptyShape);
                MarkBodyReshaped(*body);
            } else {
                // The body's shape refers to this collider's shape: take the body out before the
                // shape goes.
                DestroyBody(*body);
                body->_colliders.erase(it);
                MarkBodyDirty(*body);
            }
        }
    }
    collider._attachedBody = nullptr;
    collider._childIndex = -1;
    collider._shape.reset();
}

void PhysicsWorld::AttachCollider(Collider& collider) {
    // The first body in the simulation on the collider's object or the nearest parent with one.
    // An object has one body at most as a rule: its first is looked at before all are listed.
    Rigidbody* body = nullptr;
    for (Transform* t = collider.GetTransform(); t && !body; t = t->Parent()) {
        const GameObject* object = t->GetGameObject();
        Rigidbody* first = object->GetComponent<Rigidbody>();
        if (!first)
            continue;
        if (first->_registered) {
            body = first;
            break;
        }
        for (Rigidbody* candidate : object->GetComponents<Rigidbody>())
            if (candidate->_registered) {
                body = candidate;
                break;
            }
    }
    collider._attachedBody = body;
    const Transform* t = collider.GetTransform();
    collider._builtScale = t->LossyScale();
    collider._shape = ShapeFor(collider, collider._builtScale);
    collider._cachedParent = t->Parent();
    collider._cachedPosition = t->Position();
    collider._seenPoseVersion = kUnseenPose;
    collider._cachedRotation = t->Rotation();
    if (body && !collider._isTrigger) {
        body->_colliders.push_back(&collider);
        if (body->_body && !body->_compound) {
            MarkBodyReshaped(*body);
        } else {
            DestroyBody(*body);
            MarkBodyDirty(*body);
        }
        return;
    }
    btCollisionObject* object = _impl->objects.Make();
    object->setCollisionShape(collider._shape.get());
    object->setWorldTransform(ColliderPose(collider));
    object->setUserPointer(&collider);
    object->setUserIndex(kColliderObject);
    object->setUserIndex2(collider.GetGameObject()->Layer());
    object->setUserIndex3(static_cast<int>(collider._excludeLayers.value));
    object->setFriction(collider._friction);
    object->setRestitution(collider._bounciness);
    int flags = object->getCollisionFlags();
    if (collider._isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int group = btBroadphaseProxy::StaticFilter;
    if (body) {
        // A trigger riding on a body follows it like a kinematic object, so it meets static colliders too.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        object->setActivationState(DISABLE_DEACTIVATION);
        group = btBroadphaseProxy::KinematicFilter;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // A solid static collider (a floor, a wall) counts as asleep, as a static body does: a
        // pair of it and a sleeping body is then not tested at all, so resting items cost nothing.
        // Static triggers stay awake to keep watching what rests inside them.
        if (!collider._isTrigger)
            object->setActivationState(ISLAND_SLEEPING);
    }
    object->setCollisionFlags(flags);
    _impl->broadphase.SetNextSet(ColliderSet(collider.GetGameObject()->Layer(), collider._excludeLayers));
    _world->addCollisionObject(object, group, btBroadphaseProxy::AllFilter);
    _impl->broadphase.SetNextSet(SplitBroadphase::Open);
    collider._object = object;
    ListIn(_objectColliders, collider, &Collider::_objectIndex);
    if (body) {
        body->_riders.push_back(&collider);
        // A new rider starts awake (as it was built); the body's state follows at the next step.
        if (!body->_ridersAwake) {
            body->_ridersAwake = true;
            _ridersAwakeOn.emplace_back(body);
        }
    }
    QueueMoved(collider);
    if (collider._isTrigger)
        ++_triggerCount;
}

std::shared_ptr<btCollisionShape> PhysicsWorld::ShapeFor(const Collider& collider, const glm::vec3& scale) {
    const std::uint64_t key = collider.ShapeKey(scale);
    if (key == 0)
        return collider.CreateShape(scale);
    std::weak_ptr<btCollisionShape>& slot = _sharedShapes[key];
    if (std::shared_ptr<btCollisionShape> shape = slot.lock())
        return shape;
    std::shared_ptr<btCollisionShape> shape = collider.CreateShape(scale);
    slot = shape;
    if (_sharedShapes.size() >= _sharedShapesSweepAt) {
        // Sizes come and go (a swallowed item shrinks through many): forget the unused ones.
        std::erase_if(_sharedShapes, [](const auto& entry) { return entry.second.expired(); });
        _sharedShapesSweepAt = std::max<std::size_t>(64, 2 * _sharedShapes.size());
    }
    return shape;
}

bool PhysicsWorld::OwnShape(Collider& collider, btCollisionObject* holder) {
    if (!collider._shape)
        return false;
    const std::uint64_t key = collider.ShapeKey(collider._builtScale);
    if (key == 0)
        return true;  // never shared
    const auto it = _sharedShapes.find(key);
    const bool listed = it != _sharedShapes.end() && !it->second.owner_before(collider._shape) &&
                        !collider._shape.owner_before(it->second);
    if (collider._shape.use_count() == 1) {
        // No other collider holds it: it leaves the table, so none made later takes it at its old size.
        if (listed)
            _sharedShapes.erase(it);
        return true;
    }
    // Still shared: this collider takes a copy of its own into the object that holds the shape, so
    // only its first resize allocates.
    if (!holder || holder->getCollisionShape() != collider._shape.get())
        return false;
    std::shared_ptr<btCollisionShape> own = collider.CreateShape(collider._builtScale);
    holder->setCollisionShape(own.get());
    collider._shape = std::move(own);
    return true;
}

void PhysicsWorld::BuildBody(Rigidbody& body) {
    DestroyBody(body);
    Transform* t = body.GetTransform();
    body._builtScale = t->LossyScale();
    const glm::vec3 position = t->Position();
    const glm::quat rotation = t->Rotation();
    const btTransform pose = ToBt(position, rotation);
    const btTransform inversePose = pose.inverse();

    btCollisionShape* shape = nullptr;
    auto& colliders = body._colliders;
    const bool single = colliders.size() == 1 && colliders[0]->GetGameObject() == body.GetGameObject() &&
                        colliders[0]->Center() == glm::vec3(0);
    if (single) {
        shape = colliders[0]->_shape.get();
        colliders[0]->_childIndex = 0;
    } else if (colliders.empty()) {
        shape = &_impl->emptyShape;
    } else {
        body._compound = std::make_unique<btCompoundShape>(true, static_cast<int>(colliders.size()));
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            body._compound->addChildShape(inversePose * ColliderPose(*colliders[i]),
                                          colliders[i]->_shape.get());
            colliders[i]->_childIndex = static_cast<int>(i);
        }
        shape = body._compound.get();
    }

    const float mass = body._isKinematic ? 0.0f : std::max(body._mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (!body._isKinematic) {
        if (colliders.empty())
            inertia = btVector3(1, 1, 1) * mass;
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    if (!colliders.empty()) {
        info.m_friction = colliders[0]->_friction;
        info.m_restitution = colliders[0]->_bounciness;
    }
    info.m_linearSleepingThreshold = 0.2f;
    info.m_angularSleepingThreshold = 0.25f;
    body._parts = _impl->bodies.Make(pose, &body, &_moved, info);
    body._motionState = &body._parts->state;
    body._body = &body._parts->body;
    btRigidBody& rb = *body._body;
    rb.setUserPointer(&body);
    rb.setUserIndex(kBodyObject);
    rb.setUserIndex2(body.GetGameObject()->Layer());
    rb.setUserIndex3(static_cast<int>(body._contactGroup));
    if (body._isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setActivationState(DISABLE_DEACTIVATION);
    }
    if (!body._useGravity)
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    _impl->broadphase.SetNextSet(JoinGroup(body));
    _world->addRigidBody(&rb);
    _impl->broadphase.SetNextSet(SplitBroadphase::Open);  // in case no proxy was made
    body.ApplyMaterialAndMotionSettings();
    if (!body._isKinematic) {
        rb.setLinearVelocity(ToBt(body._velocity));
        rb.setAngularVelocity(ToBt(body._angularVelocity));
    }
    body._writtenPosition = position;
    body._writtenRotation = rotation;
    body._seenPoseVersion = kUnseenPose;
    QueueMoved(body);
    if (body._sleepWhenBuilt) {
        body._sleepWhenBuilt = false;
        if (!body._isKinematic) {
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.setActivationState(ISLAND_SLEEPING);
            SetRidersAwake(body, false);
        }
    }
}

bool PhysicsWorld::ReshapeBody(Rigidbody& body) {
    btRigidBody* rb = body._body;
    const auto& colliders = body._colliders;
    if (!rb || body._compound || colliders.size() > 1)
        return false;
    btCollisionShape* shape = &_impl->emptyShape;
    if (!colliders.empty()) {
        Collider& only = *colliders[0];
        if (only.GetGameObject() != body.GetGameObject() || only.Center() != glm::vec3(0) || !only._shape)
            return false;
        shape = only._shape.get();
        only._childIndex = 0;
    }
    rb->setCollisionShape(shape);
    body._builtScale = body.GetTransform()->LossyScale();
    if (!body._isKinematic) {
        const float mass = std::max(body._mass, 1e-7f);
        btVector3 inertia = btVector3(1, 1, 1) * mass;
        if (!colliders.empty())
            shape->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
    }
    // As a body built anew: the material of its first collider, or Bullet's defaults.
    const btRigidBody::btRigidBodyConstructionInfo defaults(0, nullptr, nullptr);
    rb->setFriction(colliders.empty() ? defaults.m_friction : colliders[0]->_friction);
    rb->setRestitution(colliders.empty() ? defaults.m_restitution : colliders[0]->_bounciness);
    // Its sweep settings follow the new shape; it wakes, as a body built anew starts awake.
    body.ApplyMaterialAndMotionSettings();
    _world->updateSingleAabb(rb);
    // Its pairs' collision algorithms were made for the old shape.
    ForgetContacts(*rb);
    return true;
}

void PhysicsWorld::DestroyBody(Rigidbody& body) {
    if (!body._body)
        return;
    DestroyJointsOf(body);
    if (!body._isKinematic) {
        body._velocity = ToGlm(body._body->getLinearVelocity());
        body._angularVelocity = ToGlm(body._body->getAngularVelocity());
    }
    LeaveGroup(body);
    std::shared_ptr<btCollisionShape> shape;
    if (!body._colliders.empty() && body._colliders[0]->_shape.get() == body._body->getCollisionShape())
        shape = body._colliders[0]->_shape;
    Retire(body._body, body._parts, std::move(shape), std::move(body._compound));
    body._parts = nullptr;
    body._body = nullptr;
    body._motionState = nullptr;
}

int PhysicsWorld::JoinGroup(Rigidbody& body) {
    const std::uint32_t group = body._contactGroup;
    if (group == 0)
        return SplitBroadphase::Open;
    // A body alone in its group pairs with no other body of its layer in a group, nor with a
    // collider of that layer that excludes it: it joins the layer's side set. Once a group has two
    // bodies they must meet, so both are in the open set (the first is rebuilt there, and the
    // group's later members join it there).
    ContactGroupMembers& members = _groupMembers[group];
    if (++members.count == 2 && members.alone) {
        Rigidbody* first = std::exchange(members.alone, nullptr);
        if (first->_body && SetOfObject(first->_body) != SplitBroadphase::Open)
            Rebuild(*first);
    }
    if (members.count != 1)
        return SplitBroadphase::Open;
    const int layer = body.GetGameObject()->Layer();
    if (layer < 0 || layer >= LayerMask::LayerCount)
        return SplitBroadphase::Open;
    members.alone = &body;
    return layer;
}

void PhysicsWorld::LeaveGroup(Rigidbody& body) {
    // The group it was built in (its group may have changed since).
    const auto group = static_cast<std::uint32_t>(body._body->getUserIndex3());
    if (group == 0)
        return;
    const auto it = _groupMembers.find(group);
    if (it == _groupMembers.end())
        return;
    ContactGroupMembers& members = it->second;
    if (members.alone == &body)
        members.alone = nullptr;
    if (members.count <= 1)
        _groupMembers.erase(it);
    else
        --members.count;
}

bool PhysicsWorld::RescaleBody(Rigidbody& body, const glm::vec3& scale) {
    btRigidBody* rb = body._body;
    if (!rb)
        return false;
    // Each solid collider takes its own object's scale (one on a child object may differ). A body
    // of one collider holds that collider's shape itself; a compound's children are not swapped.
    btCollisionObject* holder = body._compound ? nullptr : rb;
    for (Collider* collider : body._colliders) {
        const glm::vec3 own = collider->GetTransform()->LossyScale();
        if (!ScaleDiffers(own, collider->_builtScale))
            continue;
        if (!OwnShape(*collider, holder) || !collider->ResizeShape(*collider->_shape, own))
            return false;
        collider->_builtScale = own;
    }
    body._builtScale = scale;
    if (btCompoundShape* compound = body._compound.get()) {
        // The colliders' centres and child offsets scale with the body.
        const Transform* t = body.GetTransform();
        const btTransform inversePose = ToBt(t->Position(), t->Rotation()).inverse();
        const auto& colliders = body._colliders;
        for (std::size_t i = 0; i < colliders.size() && static_cast<int>(i) < compound->getNumChildShapes();
             ++i)
            compound->updateChildTransform(static_cast<int>(i), inversePose * ColliderPose(*colliders[i]),
                                           false);
        compound->recalculateLocalAabb();
    }
    if (!body._isKinematic && !body._colliders.empty()) {
        const float mass = std::max(body._mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
    }
    // Sweep thresholds follow the new size; the body wakes, as a rebuilt one would.
    body.ApplyMaterialAndMotionSettings();
    _world->updateSingleAabb(rb);
    ForgetContacts(*rb);
    return true;
}

void PhysicsWorld::ForgetContacts(btCollisionObject& object) {
    // Contact points are kept on the shapes' surfaces as they were: after a resize they would
    // hold (or miss) a touch that is no longer (or now) there. The pairs stay; their contacts are
    // found afresh at the next step.
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle())
        _world->getPairCache()->cleanProxyFromPairs(proxy, _world->getDispatcher());
}

void PhysicsWorld::Rebuild(Rigidbody& body) {
    // Rebuilt at the next flush, asleep if it sleeps now.
    if (body.IsSleeping())
        body._sleepWhenBuilt = true;
    MarkBodyDirty(body);
}

void PhysicsWorld::DestroyJointsOf(Rigidbody& body) {
    for (ConfigurableJoint* joint : _joints) {
        if (joint->_constraint && (joint->_builtA == body._body || joint->_builtB == body._body)) {
            DestroyJoint(*joint);
            MarkJointDirty(*joint);
        }
    }
}

void PhysicsWorld::DestroyJoint(ConfigurableJoint& joint) {
    if (!joint._constraint)
        return;
    _world->removeConstraint(joint._constraint.get());
    joint._constraint.reset();
    joint._builtA = joint._builtB = nullptr;
}

// [SECTION] Stepping: push transforms, simulate, pull transforms
void PhysicsWorld::Simulate(float seconds) {
    StepStarting.Raise(seconds);
    SyncTransforms();
    _moved.clear();
    _world->stepSimulation(seconds, 0);
    UpdateRiderActivation();
    PullTransforms();
    UpdateTriggers();
    StepFinished.Raise(seconds);
}

void PhysicsWorld::PushTransforms() {
    // Bodies first: a pending move of a body queues the triggers riding on it (and whatever lies
    // below it), which the loops below then reach in the same push.
    for (std::size_t i = 0; i < _movedBodies.size(); ++i) {
        Rigidbody* body = _movedBodies[i];
        if (!body)
            continue;
        body->_movedIndex = kNotListed;
        PushBody(*body);
    }
    _movedBodies.clear();
    for (std::size_t i = 0; i < _movedColliders.size(); ++i) {
        Collider* collider = _movedColliders[i];
        if (!collider)
            continue;
        collider->_movedIndex = kNotListed;
        PushCollider(*collider);
    }
    _movedColliders.clear();
}

void PhysicsWorld::PushBody(Rigidbody& body) {
    Transform* t = body._transform;
    if (body._hasPendingPosition || body._hasPendingRotation) {
        const glm::vec3 target = body._hasPendingPosition ? body._pendingPosition : t->Position();
        const glm::quat turn = body._hasPendingRotation ? body._pendingRotation : t->Rotation();
        body._hasPendingPosition = body._hasPendingRotation = false;
        t->SetPositionAndRotation(target, turn);
    }
    // Reading the pose re-arms the Transform's notice of the next change.
    const std::uint32_t version = t->PoseVersion();
    btRigidBody* rb = body._body;
    if (!rb)
        return;  // queued again when it is built
    const int layer = body.GetGameObject()->Layer();
    rb->setUserIndex2(layer);
    if (const int set = SetOfObject(rb); set != SplitBroadphase::Open && set != layer) {
        // Its side set is its old layer's: it would miss what the new layer meets there.
        Rebuild(body);
        return;
    }
    if (version == body._seenPoseVersion)
        return;  // not moved since it was last pushed or pulled
    glm::vec3 position, scale;
    glm::quat rotation;
    ReadPose(t, position, rotation, scale);
    // A body that grows or shrinks (food being swallowed, a pulsing head) keeps its Bullet objects:
    // rebuilding them every frame of a scale tween would allocate a body and its shapes each time.
    if (ScaleDiffers(scale, body._builtScale) && !RescaleBody(body, scale)) {
        for (Collider* collider : body._colliders)
            MarkColliderDirty(*collider);
        MarkBodyDirty(body);
        return;
    }
    body._seenPoseVersion = version;
    if (!PoseDiffers(position, rotation, body._writtenPosition, body._writtenRotation))
        return;
    body._writtenPosition = position;
    body._writtenRotation = rotation;
    const btTransform pose = ToBt(position, rotation);
    // A kinematic body's step reads its target here and derives the push velocity from it.
    body._motionState->pose = pose;
    rb->setWorldTransform(pose);
    if (!body._isKinematic) {
        rb->setInterpolationWorldTransform(pose);
        Activate(*_world, *rb);
    }
    _world->updateSingleAabb(rb);
}

void PhysicsWorld::PushCollider(Collider& collider) {
    const std::uint32_t version = collider._transform->PoseVersion();
    btCollisionObject* object = collider._object;
    if (!object)
        return;  // queued again when it is built
    const int layer = collider.GetGameObject()->Layer();
    object->setUserIndex2(layer);
    if (const int set = SetOfObject(object); set != SplitBroadphase::Open && set != layer) {
        MarkColliderDirty(collider);
        return;
    }
    if (collider._transform->Parent() != collider._cachedParent) {
        // Moved in the hierarchy: it may now belong to a body (or no longer).
        MarkColliderDirty(collider);
        return;
    }
    if (version == collider._seenPoseVersion)
        return;  // not moved since it was last pushed
    glm::vec3 position, scale;
    glm::quat rotation;
    ReadPose(collider._transform, position, rotation, scale);
    // A rescaled collider object keeps its object and its pairs; its shape takes the new size.
    const bool resized = ScaleDiffers(scale, collider._builtScale);
    if (resized) {
        if (!OwnShape(collider, object) || !collider.ResizeShape(*collider._shape, scale)) {
            MarkColliderDirty(collider);
            return;
        }
        collider._builtScale = scale;
        ForgetContacts(*object);
    }
    collider._seenPoseVersion = version;
    if (!resized && !PoseDiffers(position, rotation, collider._cachedPosition, collider._cachedRotation))
        return;
    collider._cachedPosition = position;
    collider._cachedRotation = rotation;
    // The scaled centre moves the shape too.
    object->setWorldTransform(ColliderPose(collider));
    if (!collider._attachedBody || resized)
        _world->updateSingleAabb(object);
}

void PhysicsWorld::SetRidersAwake(Rigidbody& body, bool awake) {
    if (body._ridersAwake == awake)
        return;
    body._ridersAwake = awake;
    for (Collider* rider : body._riders) {
        if (!rider->_object)
            continue;
        rider->_object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (awake)
            DynamicsOf(_world).Wake(*rider->_object);
    }
    if (awake)
        _ridersAwakeOn.emplace_back(&body);
}

void PhysicsWorld::UpdateRiderActivation() {
    // Bodies the step moved are awake; bodies whose riders were awake may have fallen asleep.
    for (Rigidbody* body : _moved)
        if (!body->_riders.empty())
            SetRidersAwake(*body, true);
    std::erase_if(_ridersAwakeOn, [this](const Ref<Rigidbody>& ref) {
        Rigidbody* body = ref.Get();
        if (!body || !body->_registered || !body->_ridersAwake)
            return true;
        if (body->_body && !body->_body->isActive()) {
            SetRidersAwake(*body, false);
            return true;
        }
        return false;
    });
}

void PhysicsWorld::PullTransforms() {
    // Parents first, so a child's world pose is written after its parent has moved. Depths are
    // measured here because objects may have been reparented since the bodies were built. The
    // order is made by counting (depths are few), in buffers kept between steps: linear in the
    // number of moved bodies and free of allocations.
    std::size_t deepest = 0;
    for (Rigidbody* body : _moved) {
        body->_depth = body->_transform->Parent() ? Depth(body->_transform) : 0;
        deepest = std::max(deepest, static_cast<std::size_t>(body->_depth));
    }
    if (deepest > 0) {
        _depthStarts.assign(deepest + 2, 0);
        for (const Rigidbody* body : _moved)
            ++_depthStarts[static_cast<std::size_t>(body->_depth) + 1];
        for (std::size_t d = 1; d < _depthStarts.size(); ++d)
            _depthStarts[d] += _depthStarts[d - 1];
        _ordered.resize(_moved.size());
        for (Rigidbody* body : _moved)
            _ordered[_depthStarts[static_cast<std::size_t>(body->_depth)]++] = body;
        _moved.swap(_ordered);
    }
    for (Rigidbody* body : _moved) {
        BodyMotionState* state = body->_motionState;
        if (!state || !state->moved)
            continue;
        state->moved = false;
        btRigidBody* rb = body->_body;
        const btVector3 w = rb->getAngularVelocity();
        const float maxW = body->_maxAngularVelocity;
        if (maxW > 0 && w.length2() > maxW * maxW)
            rb->setAngularVelocity(w * (maxW / w.length()));
        const glm::vec3 position = ToGlm(state->pose.getOrigin());
        const glm::quat rotation = ToGlm(state->pose.getRotation());
        // An awake body at rest is handed its pose every step: leave its Transform (and what rides
        // on it) alone until it has really moved, unless a parent's move has carried it away.
        if (body->_transform->PoseVersion() == body->_seenPoseVersion &&
            !PoseDiffers(position, rotation, body->_writtenPosition, body->_writtenRotation))
            continue;
        // The body itself is not queued by this write; what rides on it or below it is.
        _pulling = body;
        body->_transform->SetPositionAndRotation(position, rotation);
        _pulling = nullptr;
        body->_writtenPosition = position;
        body->_writtenRotation = rotation;
        body->_seenPoseVersion = body->_transform->PoseVersion();
    }
    _moved.clear();
}

// [SECTION] Triggers and collisions: pair tracking and messages
std::uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
    std::uint64_t x = a.InstanceId(), y = b.InstanceId();
    if (x > y)
        std::swap(x, y);
    return (x << 32) ^ y;
}

void PhysicsWorld::UpdateTriggers() {
    if (_triggerCount == 0 && _pairs.empty())
        return;
    for (auto& [key, pair] : _pairs)
        pair.seen = false;
    // Kept between steps (a trigger callback that runs a step of its own gets fresh ones).
    std::vector<std::uint64_t> enteredHere;
    std::vector<TriggerPair> exitedHere;
    const bool outermost = !_inTriggerUpdate;
    std::vector<std::uint64_t>& entered = outermost ? _entered : enteredHere;
    std::vector<TriggerPair>& exited = outermost ? _exited : exitedHere;
    entered.clear();
    exited.clear();
    _inTriggerUpdate = true;
    struct Leave {
        bool& flag;
        bool value;
        ~Leave() { flag = value; }
    } leave{_inTriggerUpdate, !outermost};
    btDispatcher* dispatcher = _world->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts == 0)
            continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (!((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            continue;
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() > 0)
                continue;
            Collider* ca = ResolveCollider(a, point.m_index0);
            Collider* cb = ResolveCollider(b, point.m_index1);
            if (!ca || !cb || ca == cb || (!ca->IsTrigger() && !cb->IsTrigger()))
                continue;
            if (!LayersInteract(ca->GetGameObject()->Layer(), cb->GetGameObject()->Layer()))
                continue;
            const std::uint64_t key = PairKey(*ca, *cb);
            auto it = _pairs.find(key);
            const bool inserted = it == _pairs.end();
            if (inserted)
                it = NewPair(key);
            it->second.seen = true;
            if (inserted) {
                it->second.a = ca;
                it->second.b = cb;
                it->second.rawA = ca;
                it->second.rawB = cb;
                entered.push_back(key);
            }
        }
    }
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (!it->second.seen) {
            if (it->second.announced)
                exited.push_back(it->second);
            it = ErasePair(it);
        } else {
            ++it;
        }
    }
    for (std::uint64_t key : entered) {
        auto it = _pairs.find(key);
        if (it == _pairs.end() || it->second.announced)
            continue;
        Collider* a = it->second.a.Get();
        Collider* b = it->second.b.Get();
        if (!a || !b || !a->_registered || !b->_registered)
            continue;
        it->second.announced = true;
        it->second.enteredA = true;
        Deliver(*a, *b, true);
        // The first callback may have ended the pair (by disabling or destroying either side).
        it = _pairs.find(key);
        if (it == _pairs.end() || !a->_registered || !b->_registered)
            continue;
        it->second.enteredB = true;
        Deliver(*b, *a, true);
    }
    for (TriggerPair& pair : exited) {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        if (!a || !b)
            continue;
        if (pair.enteredA)
            Deliver(*a, *b, false);
        if (pair.enteredB)
            Deliver(*b, *a, false);
    }
    exited.clear();  // lets go of the pairs' references
}

void PhysicsWorld::EndPairsOf(Collider& collider) {
    // As in a game engine, a collider that leaves the simulation (disabled, deactivated or
    // destroyed) ends its pairs silently: neither side hears an exit, so nothing is called into an
    // object that is going away, and a collider that comes back inside enters afresh.
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.rawA == &collider || it->second.rawB == &collider)
            it = ErasePair(it);
        else
            ++it;
    }
}

PhysicsWorld::PairMap::iterator PhysicsWorld::NewPair(std::uint64_t key) {
    if (_sparePairs.empty())
        return _pairs.try_emplace(key).first;
    PairMap::node_type node = std::move(_sparePairs.back());
    _sparePairs.pop_back();
    node.key() = key;
    return _pairs.insert(std::move(node)).position;
}

PhysicsWorld::PairMap::iterator PhysicsWorld::ErasePair(PairMap::iterator it) {
    const auto next = std::next(it);
    PairMap::node_type node = _pairs.extract(it);
    node.mapped() = TriggerPair{};  // lets go of the colliders
    _sparePairs.push_back(std::move(node));
    return next;
}

void PhysicsWorld::Deliver(Collider& receiver, Collider& other, bool enter) {
    // The receivers are copied first (a callback may add or remove components), into a buffer per
    // nesting level kept between calls.
    if (_deliveryDepth == _deliveryTargets.size())
        _deliveryTargets.emplace_back();
    std::vector<Ref<Component>>& targets = _deliveryTargets[_deliveryDepth];
    targets.clear();
    ++_deliveryDepth;
    struct Leave {
        std::size_t& depth;
        std::vector<Ref<Component>>& targets;
        ~Leave() {
            targets.clear();
            --depth;
        }
    } leave{_deliveryDepth, targets};
    auto collect = [&](GameObject* object) {
        if (!object || object->IsDestroyed())
            return;
        for (auto& component : object->Components())
            if (component->IsActiveAndEnabled())
                targets.emplace_back(component.get());
    };
    collect(receiver.GetGameObject());
    if (Rigidbody* body = receiver.AttachedRigidbody();
        body && body->GetGameObject() != receiver.GetGameObject())
        collect(body->GetGameObject());
    for (auto& ref : targets) {
        Component* target = ref.Get();
        if (!target || !target->IsActiveAndEnabled() || other.IsDestroyed())
            continue;
        if (enter)
            target->OnTriggerEnter(other);
        else
            target->OnTriggerExit(other);
    }
}

// [SECTION] Queries: ray casts and overlaps
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    if (length < 1e-8f || !(maxDistance > 0))
        return false;
    SyncTransforms();
    const float distance = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * distance);
    const bool includeTriggers = triggers == QueryTriggerInteraction::Collide ||
                                 (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
    RayCallback callback(from, to, mask, includeTriggers, false);
    _world->rayTest(from, to, callback);
    if (!callback.found)
        return false;
    if (hit)
        *hit = callback.nearest;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    if (length < 1e-8f || !(maxDistance > 0))
        return {};
    SyncTransforms();
    const float distance = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * distance);
    const bool includeTriggers = triggers == QueryTriggerInteraction::Collide ||
                                 (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
    RayCallback callback(from, to, mask, includeTriggers, true);
    _world->rayTest(from, to, callback);
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return callback.hits;
}

// [SECTION] Joints
void PhysicsWorld::BuildJoint(ConfigurableJoint& joint) {
    if (!joint._registered)
        return;
    Rigidbody* own = nullptr;
    for (Rigidbody* candidate : joint.GetGameObject()->GetComponents<Rigidbody>())
        if (candidate->_registered)
            own = candidate;
    if (!own || !own->_body)
        return;
    Rigidbody* connected = joint._connectedBody.Get();
    if (connected && (!connected->_registered || !connected->_body))
        return;
    btRigidBody* a = own->_body;

    const bool sameAnchorBody = joint._framesAgainstWorld
                                    ? connected == nullptr
                                    : (connected && joint._framesBody.Get() == connected);
    if (!joint._framesValid || !sameAnchorBody) {
        const Transform* t = joint.GetTransform();
        glm::vec3 x = glm::length(joint._axis) > 1e-6f ? glm::normalize(joint._axis) : glm::vec3(1, 0, 0);
        glm::vec3 y = joint._secondaryAxis - x * glm::dot(joint._secondaryAxis, x);
        if (glm::length(y) < 1e-6f)
            y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        y = glm::normalize(y - x * glm::dot(y, x));
        const glm::vec3 z = glm::cross(x, y);
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        joint._frameA = btTransform(basis, ToBt(joint._anchor * t->LossyScale()));
        const btTransform worldFrame = a->getCenterOfMassTransform() * joint._frameA;
        joint._frameB =
            connected ? connected->_body->getCenterOfMassTransform().inverse() * worldFrame : worldFrame;
        joint._framesValid = true;
        joint._framesAgainstWorld = connected == nullptr;
        joint._framesBody = connected;
    }
    // Without a connected body the joint holds to the fixed world, where its frame is a world pose
    // kept from the first build (so rebuilding the body elsewhere does not move the anchor).
    btRigidBody& b = connected ? *connected->_body : btTypedConstraint::getFixedBody();
    auto constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a, b, joint._frameA, joint._frameB, RO_XYZ);
    joint._constraint = std::move(constraint);
    joint._builtA = a;
    joint._builtB = connected ? connected->_body : nullptr;
    joint.ApplySettings();
    _world->addConstraint(joint._constraint.get(), !joint._enableCollision);
}

}  // namespace engine
