#include "engine/physics/SplitBroadphase.h"

#include <cstdint>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace engine::physics_detail {

namespace {

// A proxy's set is kept in six bits of its filter group, which nothing of ours reads: the world's
// pair filter and ray queries go by the objects' own data, and the group's low bits stay as Bullet
// set them.
constexpr int kSetShift = 24;
constexpr int kSetMask = 63 << kSetShift;
// And whether a sweep may stop at it (see SplitBroadphase::rayTest).
constexpr int kSweepStop = 1 << 30;

// Bullet sweeps a fast body (continuous collision) against static and kinematic objects that
// respond to contact, and only those.
bool StopsSweeps(const void* userPtr) {
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    return object && object->isStaticOrKinematicObject() && object->hasContactResponse();
}

// Adds the pair of every leaf it meets with the proxy searched for.
struct CrossPairs : btDbvt::ICollide {
    btOverlappingPairCache* pairs = nullptr;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        auto* pa = static_cast<btBroadphaseProxy*>(a->data);
        auto* pb = static_cast<btBroadphaseProxy*>(b->data);
        if (pa != pb)
            pairs->addOverlappingPair(pa, pb);
    }
};

// Side sets hold many objects on one spot (food stacked in one place has identical boxes), and the
// tree, when it inserts a leaf between two children that are as near to it as each other, always
// takes the same side: a thousand identical boxes would make a chain a thousand deep, to be walked
// by every insertion. Each side proxy's box is therefore widened by a hair of its own (under a
// millimetre, taken from its id), which breaks those ties and keeps the tree balanced; boxes that
// much wider change no contact, only which pairs the narrow phase is asked about.
btVector3 TieBreak(int uid) {
    auto x = static_cast<std::uint32_t>(uid);
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    const btScalar hair = btScalar(0.001) * static_cast<btScalar>(x >> 8) / static_cast<btScalar>(1 << 24);
    return btVector3(hair, hair, hair);
}

}  // namespace

SplitBroadphase::SplitBroadphase() = default;

SplitBroadphase::~SplitBroadphase() = default;

int SplitBroadphase::SetOf(const btBroadphaseProxy* proxy) {
    return ((proxy->m_collisionFilterGroup & kSetMask) >> kSetShift) - 1;
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* dispatcher) {
    const int set = _next;
    _next = Open;
    if (set != Open && !_sides[static_cast<std::size_t>(set)]) {
        auto side = std::make_unique<btDbvtBroadphase>(&_pairs);
        // A side set never sweeps itself: its members meet only the other sets, searched for each
        // member as it is made or moves.
        side->m_deferedcollide = true;
        _sides[static_cast<std::size_t>(set)] = std::move(side);
        _anySide = true;
    }
    btDbvtBroadphase& owner = Owner(set);
    const bool stops = set != Open && StopsSweeps(userPtr);
    const int group = (collisionFilterGroup & ~(kSetMask | kSweepStop)) | ((set + 1) << kSetShift) |
                      (stops ? kSweepStop : 0);
    if (stops)
        ++_sweepStops[static_cast<std::size_t>(set)];
    // The tree numbers its proxies from its counter: the next id is known beforehand.
    owner.m_gid = _nextUid;
    const btVector3 max = set == Open ? aabbMax : aabbMax + TieBreak(_nextUid + 1);
    auto* proxy = static_cast<btDbvtProxy*>(
        owner.createProxy(aabbMin, max, shapeType, userPtr, group, collisionFilterMask, dispatcher));
    _nextUid = owner.m_gid;
    Cross(proxy, set);
    return proxy;
}

void SplitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const int set = SetOf(proxy);
    if (proxy->m_collisionFilterGroup & kSweepStop)
        --_sweepStops[static_cast<std::size_t>(set)];
    Owner(set).destroyProxy(proxy, dispatcher);
}

void SplitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
    const int set = SetOf(proxy);
    btDbvtBroadphase& owner = Owner(set);
    // The tree moves a leaf only when its new box leaves the margin around the old one (or the
    // proxy comes back from the resting stage); only then can it meet anything new.
    const bool wasResting = dbvtProxy->stage == btDbvtBroadphase::STAGECOUNT;
    const unsigned updates = owner.m_updates_done;
    owner.setAabb(proxy, aabbMin, set == Open ? aabbMax : aabbMax + TieBreak(proxy->m_uniqueId), dispatcher);
    if (wasResting || owner.m_updates_done != updates)
        Cross(dbvtProxy, set);
}

void SplitBroadphase::Cross(btDbvtProxy* proxy, int set) {
    if (!_anySide)
        return;
    CrossPairs collider;
    collider.pairs = &_pairs;
    const auto search = [&](btDbvtBroadphase& other) {
        for (btDbvt& tree : other.m_sets)
            tree.collideTTpersistentStack(tree.m_root, proxy->leaf, collider);
    };
    if (set != Open) {
        search(_open);
        // The open set drops pairs whose boxes have parted in its sweeps, which it makes only
        // after something moved.
        _open.m_needcleanup = true;
    }
    for (int i = 0; i < SideCount; ++i)
        if (i != set && _sides[static_cast<std::size_t>(i)])
            search(*_sides[static_cast<std::size_t>(i)]);
}

void SplitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    _open.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    const bool sweep = !aabbMin.isZero() || !aabbMax.isZero();
    for (std::size_t i = 0; i < _sides.size(); ++i)
        if (_sides[i] && (!sweep || _sweepStops[i] > 0))
            _sides[i]->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    _open.aabbTest(aabbMin, aabbMax, callback);
    for (auto& side : _sides)
        if (side)
            side->aabbTest(aabbMin, aabbMax, callback);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The open set sweeps itself and drops the parted pairs of every set (they share its cache);
    // the side sets only keep their trees in shape.
    _open.calculateOverlappingPairs(dispatcher);
    for (auto& side : _sides)
        if (side)
            side->m_sets[btDbvtBroadphase::DYNAMIC_SET].optimizeIncremental(1);
}

void SplitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    _open.getBroadphaseAabb(aabbMin, aabbMax);
    for (const auto& side : _sides) {
        if (!side || side->m_sets[btDbvtBroadphase::DYNAMIC_SET].empty())
            continue;
        btVector3 min, max;
        side->getBroadphaseAabb(min, max);
        aabbMin.setMin(min);
        aabbMax.setMax(max);
    }
}

void SplitBroadphase::resetPool(btDispatcher* dispatcher) {
    _open.resetPool(dispatcher);
    for (auto& side : _sides)
        if (side)
            side->resetPool(dispatcher);
}

}  // namespace engine::physics_detail
