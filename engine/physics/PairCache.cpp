/*
 * Adds to Bullet's hashed pair cache a doubly linked list of pairs for each proxy. One link entry
 * per pair sits in the lists of both its proxies, and pair and entry refer to each other by index.
 * Adding a pair joins its entry to the two lists, and removing one takes it out and corrects the
 * entry of whichever pair the cache moved. The per-proxy calls walk these lists, so they depend on
 * every add and remove keeping the indices right.
 */
#include "engine/physics/PairCache.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {

// The link number is stored plus one, so a value of 0 reads as -1, no link.
int LinkOf(const btBroadphasePair& pair) {
    return pair.m_internalTmpValue - 1;
}

ListedProxy* Listed(btBroadphaseProxy* proxy) {
    return static_cast<ListedProxy*>(proxy);
}

int FirstOf(const btBroadphaseProxy* proxy) {
    return static_cast<const ListedProxy*>(proxy)->firstPair;
}

}  // namespace

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (!pair || getNumOverlappingPairs() == before)
        return pair;  // filtered out, or known already
    int link = _freeLink;
    if (link >= 0) {
        _freeLink = _links[link].pair;
    } else {
        link = _links.size();
        _links.expandNonInitializing();
    }
    // Taken only after the array may have grown, since growth can move the entries. A new or
    // reused entry holds leftover data, so every field is set here or in Join.
    Link& entry = _links[link];
    entry.proxy[0] = Listed(pair->m_pProxy0);
    entry.proxy[1] = Listed(pair->m_pProxy1);
    entry.pair = static_cast<int>(pair - getOverlappingPairArrayPtr());
    Join(link);
    pair->m_internalTmpValue = link + 1;
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
    // Place and links are read before the base call, which frees the pair and moves the last one.
    // With 5 pairs, removing place 1 moves the pair at 4 there, so that pair's link must change
    // from 4 to 1.
    btBroadphasePair* pair = findPair(proxy0, proxy1);
    if (!pair)
        return nullptr;
    btBroadphasePair* pairs = getOverlappingPairArrayPtr();
    const int place = static_cast<int>(pair - pairs);
    const int link = LinkOf(*pair);
    const int last = getNumOverlappingPairs() - 1;
    const int lastLink = LinkOf(pairs[last]);
    void* result = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (link >= 0)
        Leave(link);
    // The cache moved its last pair into the freed place.
    if (place != last && lastLink >= 0)
        _links[lastLink].pair = place;
    return result;
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    _places.clear();
    PairsOf(proxy, _places);
    std::sort(_places.begin(), _places.end());
    // Cleaning frees a pair's collision algorithm but leaves the pair in the array, so the sorted
    // places stay valid throughout.
    btBroadphasePair* pairs = getOverlappingPairArrayPtr();
    for (int place : _places)
        cleanOverlappingPair(pairs[place], dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    std::vector<int> places;
    // The list is held locally so that a clean during the removals, which refills the scratch,
    // cannot disturb the loop. It is swapped back at the end to keep its capacity.
    places.swap(_places);
    places.clear();
    PairsOf(proxy, places);
    std::sort(places.begin(), places.end());
    // Lowest place first. Removing a pair moves the last one into its place; when that one is the
    // proxy's too (the highest place left), the same place is removed again.
    std::size_t k = 0;
    // With 5 pairs and places {1, 4}, removing 1 brings the pair from 4 to 1. The 4 is dropped
    // from the list and place 1 is removed once more.
    while (k < places.size()) {
        const int place = places[k];
        const int last = getNumOverlappingPairs() - 1;
        btBroadphasePair& pair = getOverlappingPairArrayPtr()[place];
        removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        if (place != last && places.back() == last)
            places.pop_back();
        else
            ++k;
    }
    places.clear();
    _places.swap(places);
}

void PairCache::PairsOf(const btBroadphaseProxy* proxy, std::vector<int>& out) const {
    for (int ref = FirstOf(proxy); ref >= 0;) {
        // A reference of 7 means link 3, side 1: the proxy is that entry's proxy[1], so its list
        // goes on through next[1].
        const Link& entry = _links[ref >> 1];
        out.push_back(entry.pair);
        ref = entry.next[ref & 1];
    }
}

int PairCache::CountOf(const btBroadphaseProxy* proxy) const {
    int count = 0;
    for (int ref = FirstOf(proxy); ref >= 0; ref = _links[ref >> 1].next[ref & 1])
        ++count;
    return count;
}

// Puts the entry at the head of both proxies' lists, which is why the lists have no useful order.
void PairCache::Join(int link) {
    Link& entry = _links[link];
    for (int side = 0; side < 2; ++side) {
        int& head = entry.proxy[side]->firstPair;
        entry.prev[side] = -1;
        entry.next[side] = head;
        if (head >= 0)
            _links[head >> 1].prev[head & 1] = link * 2 + side;
        head = link * 2 + side;
    }
}

// The prev references let the entry be unlinked from both lists without a walk. Its pair field
// then becomes the next free index, so the pair's place must no longer be needed.
void PairCache::Leave(int link) {
    Link& entry = _links[link];
    for (int side = 0; side < 2; ++side) {
        const int prev = entry.prev[side];
        const int next = entry.next[side];
        if (next >= 0)
            _links[next >> 1].prev[next & 1] = prev;
        if (prev >= 0)
            _links[prev >> 1].next[prev & 1] = next;
        else
            entry.proxy[side]->firstPair = next;
    }
    entry.pair = _freeLink;
    _freeLink = link;
}

}  // namespace engine::physics_detail
