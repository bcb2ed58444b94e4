#include "engine/physics/SplitBroadphase.h"

#include <algorithm>
#include <cstdint>
#include <new>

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
// And whether it is one of the proxies destroyed together (see SplitBroadphase::DestroyProxies).
constexpr int kLeaving = static_cast<int>(1u << 31);

// Bullet sweeps a fast body (continuous collision) against static and kinematic objects that
// respond to contact, and only those.
bool StopsSweeps(const void* userPtr) {
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    return object && object->isStaticOrKinematicObject() && object->hasContactResponse();
}

// Adds the pair of every two leaves it meets, and counts them into the open set's count of pairs
// found since its last sweep, as its own searches do: its next sweep then checks at least as many
// pairs for boxes that have parted (pairs just found are the likeliest to part soon, as when a
// stack is knocked over), rather than leaving them to its slow round of a tenth of all per step.
struct CrossPairs : btDbvt::ICollide {
    CrossPairs(btOverlappingPairCache& pairs, btDbvtBroadphase& open)
        : pairs(pairs), found(open.m_newpairs) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        auto* pa = static_cast<btBroadphaseProxy*>(a->data);
        auto* pb = static_cast<btBroadphaseProxy*>(b->data);
        if (pa != pb && pairs.addOverlappingPair(pa, pb))
            ++found;
    }
    btOverlappingPairCache& pairs;
    int& found;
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

// Fewer new proxies than this join their tree one by one; more are built into a tree of their own
// first, which then hangs under the tree's root as a whole (one level more, where single insertions
// would each walk the whole tree and miss the cache at every level).
constexpr std::size_t kBulk = 64;

// The tree's lists of proxies by stage (links[0] is the previous entry, links[1] the next), which
// its own calls keep in the same way.
void StageListAdd(btDbvtProxy* proxy, btDbvtProxy*& list) {
    proxy->links[0] = nullptr;
    proxy->links[1] = list;
    if (list)
        list->links[0] = proxy;
    list = proxy;
}

void StageListRemove(btDbvtProxy* proxy, btDbvtProxy*& list) {
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        list = proxy->links[1];
    if (proxy->links[1])
        proxy->links[1]->links[0] = proxy->links[0];
}

btDbvtVolume VolumeOf(const btDbvtProxy* proxy) {
    return btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
}

// Tree nodes come from Bullet's aligned allocator one by one (the tree frees them so), whichever
// code makes them.
btDbvtNode* NewNode(btDbvtNode* parent) {
    auto* node = static_cast<btDbvtNode*>(btAlignedAlloc(sizeof(btDbvtNode), 16));
    node->parent = parent;
    node->childs[0] = node->childs[1] = nullptr;
    return node;
}

// Builds a tree over the leaves [begin, end) top down, halving them at the median of their centres
// along the axis where the centres spread most: balanced whatever the order or the overlap of the
// boxes, in a few passes over leaves that were just made. The centres sit beside the leaves in one
// array, so the passes read it in order instead of visiting every leaf node.
btDbvtNode* BuildTree(LeafAt* begin, LeafAt* end, btDbvtNode* parent) {
    if (end - begin == 1) {
        begin->node->parent = parent;
        return begin->node;
    }
    btVector3 lo = begin->centre, hi = lo;
    for (const LeafAt* leaf = begin + 1; leaf != end; ++leaf) {
        lo.setMin(leaf->centre);
        hi.setMax(leaf->centre);
    }
    const int axis = (hi - lo).maxAxis();
    LeafAt* middle = begin + (end - begin) / 2;
    std::nth_element(begin, middle, end,
                     [axis](const LeafAt& a, const LeafAt& b) { return a.centre[axis] < b.centre[axis]; });
    btDbvtNode* node = NewNode(parent);
    node->childs[0] = BuildTree(begin, middle, node);
    node->childs[1] = BuildTree(middle, end, node);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

// Adds `proxies` to `tree`, their leaves recorded in them; returns the node above all of them
// (null when they joined one by one). `leaves` is scratch storage.
btDbvtNode* AddLeaves(btDbvt& tree, const std::vector<btDbvtProxy*>& proxies, std::vector<LeafAt>& leaves) {
    if (proxies.size() < kBulk) {
        for (btDbvtProxy* proxy : proxies)
            proxy->leaf = tree.insert(VolumeOf(proxy), proxy);
        return nullptr;
    }
    leaves.clear();
    for (btDbvtProxy* proxy : proxies) {
        btDbvtNode* leaf = NewNode(nullptr);
        leaf->volume = VolumeOf(proxy);
        leaf->data = proxy;
        leaf->childs[1] = nullptr;  // what makes it a leaf
        proxy->leaf = leaf;
        leaves.push_back({leaf->volume.Center(), leaf});
    }
    btDbvtNode* top = BuildTree(leaves.data(), leaves.data() + leaves.size(), nullptr);
    if (!tree.m_root) {
        tree.m_root = top;
    } else {
        btDbvtNode* joint = NewNode(nullptr);
        joint->childs[0] = tree.m_root;
        joint->childs[1] = top;
        Merge(tree.m_root->volume, top->volume, joint->volume);
        tree.m_root->parent = joint;
        top->parent = joint;
        tree.m_root = joint;
    }
    tree.m_leaves += static_cast<int>(proxies.size());
    return top;
}

}  // namespace

SplitBroadphase::SplitBroadphase() = default;

SplitBroadphase::~SplitBroadphase() {
    // Proxies still waiting belong to no tree (the trees free their own).
    for (auto& pending : _pending)
        for (btDbvtProxy* proxy : pending)
            btAlignedFree(proxy);
}

int SplitBroadphase::SetOf(const btBroadphaseProxy* proxy) {
    return ((proxy->m_collisionFilterGroup & kSetMask) >> kSetShift) - 1;
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int /*shapeType*/, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* /*dispatcher*/) {
    const int set = _next;
    _next = Open;
    if (set != Open && !_sides[static_cast<std::size_t>(set)]) {
        auto side = std::make_unique<btDbvtBroadphase>(&_pairs);
        // A side set never sweeps itself: its members meet only the other sets, searched for the
        // members placed together (see Place) and for each member as it moves.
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
    const int uid = ++_nextUid;
    const btVector3 max = set == Open ? aabbMax : aabbMax + TieBreak(uid);
    // Made as the tree makes its proxies, but placed later (see Place).
    // With the start of its list of pairs, which the shared pair cache keeps.
    auto* proxy = new (btAlignedAlloc(sizeof(ListedProxy), 16))
        ListedProxy(aabbMin, max, userPtr, group, collisionFilterMask);
    proxy->m_uniqueId = uid;
    proxy->leaf = nullptr;
    proxy->stage = set == Open ? static_cast<int>(btDbvtBroadphase::STAGECOUNT) : owner.m_stageCurrent;
    StageListAdd(proxy, owner.m_stageRoots[proxy->stage]);
    _pending[static_cast<std::size_t>(set + 1)].push_back(proxy);
    _anyPending = true;
    return proxy;
}

void SplitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const int set = SetOf(proxy);
    if (proxy->m_collisionFilterGroup & kSweepStop)
        --_sweepStops[static_cast<std::size_t>(set)];
    auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
    if (dbvtProxy->leaf) {
        Owner(set).destroyProxy(proxy, dispatcher);
        return;
    }
    // Never placed: in no tree and in no pair yet. The last made is the likeliest to go first.
    std::vector<btDbvtProxy*>& pending = _pending[static_cast<std::size_t>(set + 1)];
    const auto it = std::find(pending.rbegin(), pending.rend(), dbvtProxy);
    if (it != pending.rend())
        pending.erase(std::next(it).base());
    StageListRemove(dbvtProxy, Owner(set).m_stageRoots[dbvtProxy->stage]);
    btAlignedFree(dbvtProxy);
}

void SplitBroadphase::DestroyProxies(const std::vector<btBroadphaseProxy*>& proxies,
                                     btDispatcher* dispatcher) {
    if (proxies.empty())
        return;
    bool anyPending = false;
    for (btBroadphaseProxy* proxy : proxies) {
        proxy->m_collisionFilterGroup |= kLeaving;
        anyPending = anyPending || !static_cast<btDbvtProxy*>(proxy)->leaf;
    }
    // One pass over the pairs drops every pair with a leaving proxy (and frees its algorithm).
    struct Leaving : btOverlapCallback {
        bool processOverlap(btBroadphasePair& pair) override {
            return ((pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup) &
                    kLeaving) != 0;
        }
    } leaving;
    _pairs.processAllOverlappingPairs(&leaving, dispatcher);
    // As the tree's own removal: a resting proxy's leaf is in the resting tree.
    const auto treeOf = [](const btDbvtProxy* proxy) {
        return proxy->stage == btDbvtBroadphase::STAGECOUNT ? btDbvtBroadphase::FIXED_SET
                                                            : btDbvtBroadphase::DYNAMIC_SET;
    };
    std::array<int, (SideCount + 1) * 2> leavingLeaves{};
    for (btBroadphaseProxy* proxy : proxies) {
        const int set = SetOf(proxy);
        if (proxy->m_collisionFilterGroup & kSweepStop)
            --_sweepStops[static_cast<std::size_t>(set)];
        auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
        btDbvtBroadphase& owner = Owner(set);
        StageListRemove(dbvtProxy, owner.m_stageRoots[dbvtProxy->stage]);
        if (dbvtProxy->leaf) {
            ++leavingLeaves[static_cast<std::size_t>((set + 1) * 2 + treeOf(dbvtProxy))];
            owner.m_needcleanup = true;
        }
    }
    // A tree that loses a quarter of its leaves or more is built anew from the others (one pass
    // over it, where removing each leaf would refit the tree up to its root); from the others
    // the leaves are removed one by one.
    std::array<bool, (SideCount + 1) * 2> rebuilt{};
    for (int set = Open; set < SideCount; ++set)
        for (int t = 0; t < 2; ++t) {
            const auto index = static_cast<std::size_t>((set + 1) * 2 + t);
            if (leavingLeaves[index] == 0)
                continue;
            btDbvt& tree = Owner(set).m_sets[t];
            if (4 * leavingLeaves[index] < tree.m_leaves)
                continue;
            rebuilt[index] = true;
            _leaves.clear();
            std::vector<btDbvtNode*>& stack = _walk;
            stack.clear();
            if (tree.m_root)
                stack.push_back(tree.m_root);
            while (!stack.empty()) {
                btDbvtNode* node = stack.back();
                stack.pop_back();
                if (node->isinternal()) {
                    stack.push_back(node->childs[0]);
                    stack.push_back(node->childs[1]);
                    btAlignedFree(node);
                } else if (static_cast<btBroadphaseProxy*>(node->data)->m_collisionFilterGroup & kLeaving) {
                    btAlignedFree(node);
                } else {
                    _leaves.push_back({node->volume.Center(), node});
                }
            }
            tree.m_root = _leaves.empty()
                              ? nullptr
                              : BuildTree(_leaves.data(), _leaves.data() + _leaves.size(), nullptr);
            tree.m_leaves = static_cast<int>(_leaves.size());
        }
    for (btBroadphaseProxy* proxy : proxies) {
        auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
        if (!dbvtProxy->leaf)
            continue;  // freed below, as it leaves its waiting list
        const int tree = treeOf(dbvtProxy);
        if (!rebuilt[static_cast<std::size_t>((SetOf(proxy) + 1) * 2 + tree)])
            Owner(SetOf(proxy)).m_sets[tree].remove(dbvtProxy->leaf);
        btAlignedFree(dbvtProxy);
    }
    if (!anyPending)
        return;
    for (std::vector<btDbvtProxy*>& pending : _pending)
        std::erase_if(pending, [](btDbvtProxy* proxy) {
            if (!(proxy->m_collisionFilterGroup & kLeaving))
                return false;
            btAlignedFree(proxy);
            return true;
        });
}

void SplitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
    const int set = SetOf(proxy);
    if (!dbvtProxy->leaf) {
        // Not placed yet: it joins its tree with this box, and finds its pairs then.
        proxy->m_aabbMin = aabbMin;
        proxy->m_aabbMax = set == Open ? aabbMax : aabbMax + TieBreak(proxy->m_uniqueId);
        return;
    }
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
    CrossPairs collider(_pairs, _open);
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

void SplitBroadphase::CrossAll(const btDbvtNode* node, int set) {
    CrossPairs collider(_pairs, _open);
    const auto search = [&](btDbvtBroadphase& other) {
        for (btDbvt& tree : other.m_sets)
            if (tree.m_root)
                tree.collideTTpersistentStack(node, tree.m_root, collider);
    };
    if (set == Open) {
        // The open set meets itself too. Its home tree holds `node`: the new proxies are searched
        // among themselves (the tree's search of a node against itself visits each two of its
        // leaves once) and against the rest of that tree, the other side of the node's parent;
        // a search of `node` against the whole tree would meet every pair twice and every leaf
        // itself.
        btDbvt& home = HomeTree(Open);
        home.collideTTpersistentStack(node, node, collider);
        if (const btDbvtNode* parent = node->parent)
            home.collideTTpersistentStack(node, parent->childs[parent->childs[0] == node ? 1 : 0], collider);
        for (btDbvt& tree : _open.m_sets)
            if (&tree != &home && tree.m_root)
                tree.collideTTpersistentStack(node, tree.m_root, collider);
    } else {
        search(_open);
    }
    _open.m_needcleanup = true;
    for (int i = 0; i < SideCount; ++i)
        if (i != set && _sides[static_cast<std::size_t>(i)])
            search(*_sides[static_cast<std::size_t>(i)]);
}

btDbvt& SplitBroadphase::HomeTree(int set) {
    return set == Open ? _open.m_sets[btDbvtBroadphase::FIXED_SET]
                       : _sides[static_cast<std::size_t>(set)]->m_sets[btDbvtBroadphase::DYNAMIC_SET];
}

std::size_t SplitBroadphase::PendingCount() const {
    std::size_t count = 0;
    for (const auto& pending : _pending)
        count += pending.size();
    return count;
}

void SplitBroadphase::Place() {
    if (!_anyPending)
        return;
    _anyPending = false;
    // One set after the other: the new proxies of a set meet those of the sets placed before it
    // in their trees, and those placed after meet them in theirs.
    for (int set = Open; set < SideCount; ++set) {
        std::vector<btDbvtProxy*>& pending = _pending[static_cast<std::size_t>(set + 1)];
        if (pending.empty())
            continue;
        btDbvt& tree = HomeTree(set);
        if (const btDbvtNode* top = AddLeaves(tree, pending, _leaves)) {
            CrossAll(top, set);
        } else {
            for (btDbvtProxy* proxy : pending) {
                if (set == Open) {
                    // The open set's sweeps pair only proxies that moved lately; a resting one
                    // meets the other resting ones here.
                    CrossPairs collider(_pairs, _open);
                    for (btDbvt& own : _open.m_sets)
                        own.collideTTpersistentStack(own.m_root, proxy->leaf, collider);
                }
                Cross(proxy, set);
            }
        }
        if (set == Open) {
            // As after its own moves into the resting tree: keep improving that tree for a while.
            _open.m_fixedleft = tree.m_leaves;
            _open.m_needcleanup = true;
        }
        pending.clear();
    }
}

void SplitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    Place();
    _open.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    const bool sweep = !aabbMin.isZero() || !aabbMax.isZero();
    for (std::size_t i = 0; i < _sides.size(); ++i)
        if (_sides[i] && (!sweep || _sweepStops[i] > 0))
            _sides[i]->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    Place();
    _open.aabbTest(aabbMin, aabbMax, callback);
    for (auto& side : _sides)
        if (side)
            side->aabbTest(aabbMin, aabbMax, callback);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The open set sweeps itself and drops the parted pairs of every set (they share its cache);
    // the side sets only keep their trees in shape.
    Place();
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
    for (const auto& pending : _pending)
        for (const btDbvtProxy* proxy : pending) {
            aabbMin.setMin(proxy->m_aabbMin);
            aabbMax.setMax(proxy->m_aabbMax);
        }
}

void SplitBroadphase::resetPool(btDispatcher* dispatcher) {
    Place();
    _open.resetPool(dispatcher);
    for (auto& side : _sides)
        if (side)
            side->resetPool(dispatcher);
}

}  // namespace engine::physics_detail
