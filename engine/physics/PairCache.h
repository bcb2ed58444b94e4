#pragma once
// The broadphase's pair cache: Bullet's hashed pair cache that also keeps, for every proxy, the list
// of its pairs. A step then reaches the pairs of the few objects that are awake without walking the
// pairs of thousands of resting ones (each item's pair with the floor), and taking an object out
// cleans and removes its own pairs instead of searching all of them.
//
// Each pair carries the number of its list entry in its internal value (which the hashed cache
// itself does not use, and which moves with the pair when the cache moves its last pair into a
// freed place); the entry keeps the pair's place in the cache's array up to date. Each proxy holds
// the start of its own list: the cache takes only proxies made as `ListedProxy`.

#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btAlignedObjectArray.h>

namespace engine::physics_detail {

// A tree broadphase proxy with the start of its list of pairs (SplitBroadphase makes all of its
// proxies so).
struct ListedProxy : btDbvtProxy {
    using btDbvtProxy::btDbvtProxy;
    int firstPair = -1;
};

class PairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    // Both visit the proxy's pairs in the order of the cache's array, as the hashed cache's own
    // walk over every pair would.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // Appends the places in the pair array of the pairs of `proxy` to `out` (in no order).
    void PairsOf(const btBroadphaseProxy* proxy, std::vector<int>& out) const;
    // How many pairs `proxy` has.
    int CountOf(const btBroadphaseProxy* proxy) const;

private:
    // One pair's entry in the lists of its two proxies; a reference to an entry's side is
    // entry * 2 + side, -1 for none.
    struct Link {
        ListedProxy* proxy[2];
        int pair;
        int next[2];
        int prev[2];
    };
    void Join(int link);
    void Leave(int link);

    // One entry per pair, by Bullet's allocator as the pair array is: it grows as that array does,
    // when the pairs outnumber any count before. Free entries are chained through their pair field.
    btAlignedObjectArray<Link> _links;
    int _freeLink = -1;
    std::vector<int> _places;  // scratch
};

}  // namespace engine::physics_detail
