#pragma once
// Bullet's tree broadphase split into an open set and side sets. Members of the open set are tested
// against everything; members of a side set are tested against the open set and the other side
// sets, never against their own set. A side set holds objects that can never pair with one another
// (the physics world puts there only what its pair filter would reject anyway), so a thousand of
// them on one spot cost a thousand tree searches instead of a million pair tests while they move.
// All sets share one pair cache. A proxy joins its tree, and finds its pairs, in bulk with the
// others made since: at the next pair update or query (a level of thousands of items joins in one
// tree build and one tree-against-tree search per set rather than a tree insertion and a tree
// search each). Pairs of a proxy are therefore formed by the next step, as the open set's deferred
// sweeps form theirs. Rays and box queries visit every set; a sweep (a ray with a box,
// which Bullet casts only for continuous collision, and then only against static and kinematic
// objects that respond to contact) skips the side sets that hold no such object: food flung out of
// a stack would otherwise visit every item of the stack to find the floor.

#include <array>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include "engine/physics/PairCache.h"

namespace engine::physics_detail {

// A leaf of a tree being built, with the centre of its box.
struct LeafAt {
    btVector3 centre;
    btDbvtNode* node;
};

class SplitBroadphase final : public btBroadphaseInterface {
public:
    static constexpr int Open = -1;
    static constexpr int SideCount = 32;

    SplitBroadphase();
    ~SplitBroadphase() override;
    SplitBroadphase(const SplitBroadphase&) = delete;
    SplitBroadphase& operator=(const SplitBroadphase&) = delete;

    // The set the next proxy made joins (Open or a side set 0 .. SideCount - 1); it applies to one
    // proxy, then the choice returns to Open.
    void SetNextSet(int set) { _next = set >= 0 && set < SideCount ? set : Open; }
    // The set `proxy` was made in.
    static int SetOf(const btBroadphaseProxy* proxy);
    // The open set's own broadphase (its settings, such as deferred collision, are the caller's).
    btDbvtBroadphase& OpenSet() { return _open; }
    // Puts the proxies made since the last call into their trees and pairs them with what they
    // overlap; pair updates and queries call it first.
    void Place();
    // How many proxies wait to be placed.
    std::size_t PendingCount() const;

    // Destroys `proxies` together, as destroyProxy would one by one: their pairs go in one pass over
    // the pair cache (destroyProxy makes one such pass per proxy, which a level of thousands of
    // objects leaving at once would pay for thousands of times), and their leaves leave the trees.
    // The cache frees the collision algorithms of those pairs through `dispatcher`.
    void DestroyProxies(const std::vector<btBroadphaseProxy*>& proxies, btDispatcher* dispatcher);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &_pairs; }
    // The same cache, with the pairs of each proxy listed.
    PairCache& Pairs() { return _pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &_pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

private:
    btDbvtBroadphase& Owner(int set) { return set == Open ? _open : *_sides[static_cast<std::size_t>(set)]; }
    // Pairs `proxy` (of `set`) with what overlaps it in every other set, after it was made or moved.
    void Cross(btDbvtProxy* proxy, int set);
    // The same for every leaf below `node` (proxies of `set` just placed together).
    void CrossAll(const btDbvtNode* node, int set);
    // The tree a new proxy of `set` joins: the open set's resting tree (a new proxy has not moved
    // yet; the open set moves it to its moving tree when it moves) or the side set's only tree.
    btDbvt& HomeTree(int set);

    PairCache _pairs;
    btDbvtBroadphase _open{&_pairs};
    std::array<std::unique_ptr<btDbvtBroadphase>, SideCount> _sides;
    bool _anySide = false;
    // How many objects of each side set a sweep may stop at.
    std::array<int, SideCount> _sweepStops{};
    int _next = Open;
    // Proxies made and not yet placed, per set (index set + 1), in the order made.
    std::array<std::vector<btDbvtProxy*>, SideCount + 1> _pending;
    bool _anyPending = false;
    std::vector<LeafAt> _leaves;     // storage for a bulk's leaves while its tree is built
    std::vector<btDbvtNode*> _walk;  // storage for a walk over a tree's nodes
    // Proxy ids are unique over all sets: the pair cache keys its pairs by them.
    int _nextUid = 0;
};

}  // namespace engine::physics_detail
