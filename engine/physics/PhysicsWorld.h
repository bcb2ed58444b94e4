#pragma once
// The world's physics simulation on Bullet: steps in the fixed step of the player loop, keeps
// bodies and Transforms in sync both ways, filters pairs by the layer collision matrix, reports
// trigger enter/exit to both objects, and answers ray casts. One per World (World::Service).

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/event/Event.h"
#include "engine/physics/LayerMask.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace engine {

class Collider;
class Rigidbody;
class ConfigurableJoint;
class Transform;
namespace physics_detail {
struct BodyParts;
}

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

class PhysicsWorld : public WorldService, public LoopSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    int Order() const override { return 0; }
    void OnFixedStep(World& world) override;

    // Runs one simulation step of `seconds`: pushes Transforms into the simulation, steps, writes
    // dynamic bodies back, then reports trigger changes.
    void Simulate(float seconds);
    // Applies pending additions, removals and Transform moves without stepping. Only objects whose
    // Transforms changed since they were last pushed are visited, so a sync with nothing moved (as
    // before most ray casts) costs next to nothing however many bodies there are.
    void SyncTransforms();

    glm::vec3 Gravity() const { return _gravity; }
    void SetGravity(const glm::vec3& gravity);
    // Whether ray casts report trigger colliders when a query says UseGlobal.
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    // The layer collision matrix: pairs of layers that neither collide nor trigger.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // Layers that layer `layer` interacts with.
    LayerMask CollisionMask(int layer) const {
        return LayerMask(layer >= 0 && layer < 32 ? _matrix[layer] : 0u);
    }

    // The nearest collider hit by the ray within `maxDistance`, filtered by layer mask.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                 LayerMask mask = LayerMask::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider hit, nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       LayerMask mask = LayerMask::DefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Raised at the start and the end of every simulation step with the step length, for systems
    // (such as a ragdoll) that drive bodies each step.
    Event<float> StepStarting;
    Event<float> StepFinished;

    std::size_t BodyCount() const { return _bodies.size(); }
    std::size_t ColliderCount() const { return _colliders.size(); }
    std::size_t TriggerPairCount() const { return _pairs.size(); }
    btDiscreteDynamicsWorld& BulletWorld() { return *_world; }

    // Registration, called by the components' enable and disable hooks.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddJoint(ConfigurableJoint& joint);
    void RemoveJoint(ConfigurableJoint& joint);
    void MarkColliderDirty(Collider& collider);
    void MarkBodyDirty(Rigidbody& body);
    // Queues a body whose solid colliders changed: the next flush gives its Bullet body the new
    // shape in place when it can, and builds it anew otherwise.
    void MarkBodyReshaped(Rigidbody& body);
    void MarkJointDirty(ConfigurableJoint& joint);
    // Queues a body or a collider object for the next push (its Transform changed or it was built).
    void QueueMoved(Rigidbody& body);
    void QueueMoved(Collider& collider);
    // How many bodies and collider objects the next push will visit.
    std::size_t QueuedCount() const { return _movedBodies.size() + _movedColliders.size(); }
    // Triggers riding on a body sleep while it sleeps, so resting items cost no bounds update.
    void SetRidersAwake(Rigidbody& body, bool awake);

    // Resolves which collider of a Bullet object a contact or ray touched (child index for a
    // body made of several colliders).
    static Collider* ResolveCollider(const btCollisionObject* object, int childIndex);
    bool LayersInteract(int layer1, int layer2) const { return (_matrix[layer1 & 31] >> (layer2 & 31)) & 1u; }

private:
    struct Impl;
    struct TriggerPair {
        Ref<Collider> a;
        Ref<Collider> b;
        const Collider* rawA = nullptr;  // identity only, never dereferenced
        const Collider* rawB = nullptr;
        bool announced = false;
        bool enteredA = false;  // a has been told of the enter (so it is owed an exit)
        bool enteredB = false;
        bool seen = false;
    };
    using PairMap = std::unordered_map<std::uint64_t, TriggerPair>;

    void Flush();
    void DetachCollider(Collider& collider);
    void AttachCollider(Collider& collider);
    void BuildBody(Rigidbody& body);
    // Gives a built body of one collider (or none) the shape of its colliders now, with the mass
    // properties, material and bounds a body built anew would have; false when its shape must be
    // a compound (or was one), and the body is to be built anew.
    bool ReshapeBody(Rigidbody& body);
    // The shape for `collider` at `scale`: the one alike colliders already use, or a new one.
    std::shared_ptr<btCollisionShape> ShapeFor(const Collider& collider, const glm::vec3& scale);
    // Makes the collider's shape its own before it is changed in place (a shape shared with alike
    // colliders is copied into `holder`, the Bullet object that holds it); false when it cannot.
    bool OwnShape(Collider& collider, btCollisionObject* holder);
    void DestroyBody(Rigidbody& body);
    // Takes a Bullet object out of the simulation's lists at once; its broadphase proxy and its
    // pairs go, and the object is freed, with all others that left before the next step or query
    // (FreeRetired), so that thousands leaving together cost one pass over the pairs.
    // The shapes are what the object refers to, kept until it is freed.
    // A body's parts go back to the pool of bodies, a collider's object to that of objects.
    void Retire(btCollisionObject* object, physics_detail::BodyParts* parts,
                std::shared_ptr<btCollisionShape> shape,
                std::unique_ptr<btCollisionShape> ownShape = nullptr);
    void FreeRetired();
    void BuildJoint(ConfigurableJoint& joint);
    void DestroyJoint(ConfigurableJoint& joint);
    void DestroyJointsOf(Rigidbody& body);
    // Counts the body into its contact group as it is built; returns its broadphase set.
    int JoinGroup(Rigidbody& body);
    void LeaveGroup(Rigidbody& body);
    // Marks a body to be built anew, keeping it asleep if it is.
    void Rebuild(Rigidbody& body);
    // Gives a built body and its solid colliders' shapes the new scale in place (its mass
    // properties and bounds follow); false when a shape cannot be resized and the body must be
    // built anew.
    bool RescaleBody(Rigidbody& body, const glm::vec3& scale);
    // Drops the contact points of an object whose shape changed in place.
    void ForgetContacts(btCollisionObject& object);
    void PushTransforms();
    void PushBody(Rigidbody& body);
    void PushCollider(Collider& collider);
    // Takes the entry out of its queue without shifting the others.
    void Unqueue(Rigidbody& body);
    void Unqueue(Collider& collider);
    void PullTransforms();
    void UpdateRiderActivation();
    void UpdateTriggers();
    // Ends every trigger pair of `collider` without notifying either side.
    void EndPairsOf(Collider& collider);
    void Deliver(Collider& receiver, Collider& other, bool enter);
    // The pair of `key`, made from a spare node when there is one.
    PairMap::iterator NewPair(std::uint64_t key);
    // Ends the pair at `it`, keeping its node; returns the pair after it.
    PairMap::iterator ErasePair(PairMap::iterator it);
    static std::uint64_t PairKey(const Collider& a, const Collider& b);

    std::unique_ptr<Impl> _impl;
    btDiscreteDynamicsWorld* _world = nullptr;
    glm::vec3 _gravity{0, -9.81f, 0};
    bool _queriesHitTriggers = true;
    std::uint32_t _matrix[32];

    // The registered objects, in no particular order (each knows its index, so leaving is cheap).
    std::vector<Collider*> _colliders;
    std::vector<Rigidbody*> _bodies;
    std::vector<Collider*> _objectColliders;  // static colliders and triggers: their own Bullet objects
    std::vector<Rigidbody*> _moved;           // dynamic bodies the current step moved
    std::vector<Rigidbody*> _ordered;         // the same, parents first (swapped with _moved)
    std::vector<std::size_t> _depthStarts;    // where each depth begins in _ordered
    // What the next push visits: objects whose Transforms changed (null: left since queued).
    std::vector<Rigidbody*> _movedBodies;
    std::vector<Collider*> _movedColliders;
    const Rigidbody* _pulling = nullptr;         // the body whose pose the step is writing back
    std::vector<Ref<Rigidbody>> _ridersAwakeOn;  // bodies whose riding triggers are awake
    std::vector<ConfigurableJoint*> _joints;
    // The built bodies of each non-zero contact group: how many, and while the group has only ever
    // had one at a time, that one (a body alone in its group is kept where no other grouped body
    // is tested against it). Counts, not lists: a level may put thousands of items in one group.
    struct ContactGroupMembers {
        std::size_t count = 0;
        Rigidbody* alone = nullptr;
    };
    std::unordered_map<std::uint32_t, ContactGroupMembers> _groupMembers;
    std::vector<Ref<Collider>> _dirtyColliders;
    // Shapes colliders share, by their keys (Collider::ShapeKey); those no collider uses any more
    // are dropped whenever the table has doubled.
    std::unordered_map<std::uint64_t, std::weak_ptr<btCollisionShape>> _sharedShapes;
    std::size_t _sharedShapesSweepAt = 64;
    std::vector<Ref<Rigidbody>> _dirtyBodies;
    // Storage of the lists Flush worked through last, and its copy of the joints, kept for reuse.
    std::vector<Ref<Collider>> _spareColliders;
    std::vector<Ref<Rigidbody>> _spareBodies;
    std::vector<ConfigurableJoint*> _flushJoints;
    bool _dirty = false;
    int _triggerCount = 0;
    PairMap _pairs;
    // Nodes of ended pairs, reused by new ones: items touching and leaving a trigger frame after
    // frame make no map node each.
    std::vector<PairMap::node_type> _sparePairs;
    // Buffers kept between steps, so a step in which triggers enter and exit allocates nothing
    // but the new pairs themselves.
    std::vector<std::uint64_t> _entered;
    std::vector<TriggerPair> _exited;
    bool _inTriggerUpdate = false;
    std::deque<std::vector<Ref<Component>>> _deliveryTargets;  // one per nested delivery
    std::size_t _deliveryDepth = 0;
};

}  // namespace engine
