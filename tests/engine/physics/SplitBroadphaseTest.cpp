#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "engine/physics/SplitBroadphase.h"

using engine::physics_detail::SplitBroadphase;

namespace {

using PairSet = std::set<std::pair<int, int>>;

struct Live {
    btDbvtProxy* proxy;
    int set;
    btVector3 lo, hi;  // the box last given
};

std::pair<int, int> Key(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return std::minmax(a->m_uniqueId, b->m_uniqueId);
}

// Proxies with random boxes in a few sets, made, moved and destroyed in rounds, each round ended by
// a pair update as a step makes it.
class Scene {
public:
    Scene() : _dispatcher(&_config) {}
    // Proxies go before their broadphase, as objects leave a world before it goes.
    ~Scene() { Destroy(static_cast<int>(_live.size())); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Make(int count) {
        for (int i = 0; i < count; ++i) {
            const int set = kSets[Pick(3)];
            btVector3 lo, hi;
            RandomBox(lo, hi);
            _broadphase.SetNextSet(set);
            auto* proxy = static_cast<btDbvtProxy*>(
                _broadphase.createProxy(lo, hi, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &_dispatcher));
            _live.push_back({proxy, set, lo, hi});
        }
    }
    // Destroys `count` of the `newest` proxies made last (0: of all).
    void Destroy(int count, std::size_t newest = 0) {
        for (int i = 0; i < count && !_live.empty(); ++i) {
            const std::size_t from = newest ? _live.size() - std::min(newest, _live.size()) : 0;
            const std::size_t at =
                from + static_cast<std::size_t>(Pick(static_cast<int>(_live.size() - from)));
            _broadphase.getOverlappingPairCache()->cleanProxyFromPairs(_live[at].proxy, &_dispatcher);
            _broadphase.destroyProxy(_live[at].proxy, &_dispatcher);
            _live.erase(_live.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // Destroys `count` proxies together, as many objects leaving in one flush do, taken from the
    // `newest` made last (0: all) and `older` of the rest: new and placed ones in one call.
    void DestroyTogether(int newCount, std::size_t newest, int oldCount) {
        std::vector<btBroadphaseProxy*> leaving;
        const auto take = [&](int count, std::size_t from, std::size_t to) {
            for (int i = 0; i < count && to > from; ++i, --to) {
                const std::size_t at = from + static_cast<std::size_t>(Pick(static_cast<int>(to - from)));
                leaving.push_back(_live[at].proxy);
                _live.erase(_live.begin() + static_cast<std::ptrdiff_t>(at));
            }
        };
        newest = std::min(newest, _live.size());
        take(newCount, _live.size() - newest, _live.size());
        take(oldCount, 0, _live.size() - (newest - std::min<std::size_t>(newest, newCount)));
        _broadphase.DestroyProxies(leaving, &_dispatcher);
    }
    // Moves `count` proxies, far or by a nudge, among the `newest` (0: all).
    void Move(int count, std::size_t newest = 0) {
        for (int i = 0; i < count && !_live.empty(); ++i) {
            const std::size_t from = newest ? _live.size() - std::min(newest, _live.size()) : 0;
            Live& moved = _live[from + static_cast<std::size_t>(Pick(static_cast<int>(_live.size() - from)))];
            btDbvtProxy* proxy = moved.proxy;
            btVector3 lo, hi;
            if (Pick(2) == 0) {
                RandomBox(lo, hi);
            } else {
                const btVector3 nudge(0.3f, -0.2f, 0.1f);
                lo = proxy->m_aabbMin + nudge;
                hi = proxy->m_aabbMax + nudge;
            }
            _broadphase.setAabb(proxy, lo, hi, &_dispatcher);
            moved.lo = lo;
            moved.hi = hi;
        }
    }
    void Step() { _broadphase.calculateOverlappingPairs(&_dispatcher); }

    // The cache's pairs whose leaves overlap (it drops the others over the next steps), all of
    // them between live proxies.
    PairSet Held() {
        std::set<const btBroadphaseProxy*> alive;
        for (const Live& l : _live)
            alive.insert(l.proxy);
        PairSet held;
        btBroadphasePairArray& pairs = _broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* a = static_cast<btDbvtProxy*>(pairs[i].m_pProxy0);
            auto* b = static_cast<btDbvtProxy*>(pairs[i].m_pProxy1);
            EXPECT_TRUE(alive.count(a) && alive.count(b)) << "a pair of a destroyed proxy";
            if (alive.count(a) && alive.count(b) && Intersect(a->leaf->volume, b->leaf->volume))
                held.insert(Key(a, b));
        }
        return held;
    }
    // Every two live proxies tested against each other: overlapping leaves, not of one side set.
    // Each leaf covers the box its proxy was last given.
    PairSet Expected() const {
        for (const Live& l : _live)
            EXPECT_TRUE(l.proxy->leaf->volume.Contain(btDbvtVolume::FromMM(l.lo, l.hi)))
                << "proxy " << l.proxy->m_uniqueId << " is not where it was put";
        PairSet expected;
        for (std::size_t i = 0; i < _live.size(); ++i)
            for (std::size_t j = i + 1; j < _live.size(); ++j) {
                const Live& a = _live[i];
                const Live& b = _live[j];
                if (a.set == b.set && a.set != SplitBroadphase::Open)
                    continue;
                if (Intersect(a.proxy->leaf->volume, b.proxy->leaf->volume))
                    expected.insert(Key(a.proxy, b.proxy));
            }
        return expected;
    }
    // The live proxies a box query reports, and those whose boxes meet the query box.
    std::pair<std::size_t, std::size_t> QueryBox(const btVector3& lo, const btVector3& hi) {
        struct Count : btBroadphaseAabbCallback {
            std::size_t n = 0;
            bool process(const btBroadphaseProxy*) override {
                ++n;
                return true;
            }
        } count;
        _broadphase.aabbTest(lo, hi, count);
        // The query placed every proxy; the trees answer by their leaves, which a moved proxy's
        // box may have left a margin inside.
        std::size_t meeting = 0;
        for (const Live& l : _live)
            if (l.proxy->leaf && Intersect(l.proxy->leaf->volume, btDbvtVolume::FromMM(lo, hi)))
                ++meeting;
        return {count.n, meeting};
    }
    SplitBroadphase& Broadphase() { return _broadphase; }

private:
    static constexpr int kSets[3] = {SplitBroadphase::Open, 3, 9};
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }
    void RandomBox(btVector3& lo, btVector3& hi) {
        std::uniform_real_distribution<float> at(0.0f, 12.0f), size(0.2f, 1.5f);
        lo = btVector3(at(_rng), at(_rng), at(_rng));
        hi = lo + btVector3(size(_rng), size(_rng), size(_rng));
    }

    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    SplitBroadphase _broadphase;
    std::vector<Live> _live;
    std::mt19937 _rng{20261225};
};

}  // namespace

// New proxies join their trees and find their pairs together at the next step; the pairs held then
// are exactly those an exhaustive test of every two proxies finds, whether the new ones came in
// bulk or a few at a time, were moved or destroyed before the step, or a query placed them early.
TEST(SplitBroadphaseTest, PairsAfterAStepMatchAnExhaustiveSearch) {
    Scene scene;
    struct Round {
        const char* name;
        int made, destroyedOld, movedOld, madeThenDestroyed, madeThenMoved;
        bool queryBetween;
        // Destroyed in one call: of the proxies made in this round (before the step), and of the
        // older ones.
        int newLeavingTogether = 0, oldLeavingTogether = 0;
    };
    const Round rounds[] = {
        {"a bulk of new proxies", 400, 0, 0, 0, 0, false},
        {"a few new among moved and destroyed old ones", 20, 15, 40, 0, 0, false},
        {"new ones moved and destroyed before the step", 300, 10, 10, 60, 80, false},
        {"a query between two bulks", 250, 5, 20, 20, 20, true},
        {"nothing new, old ones moving", 0, 5, 120, 0, 0, false},
        {"many old ones leaving together", 0, 0, 30, 0, 0, false, 0, 500},
        {"new and old ones leaving together", 400, 0, 20, 0, 40, false, 150, 200},
        {"a query placed the new ones, then they leave with old ones", 300, 0, 0, 0, 0, true, 120, 60},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        scene.Make(round.made);
        scene.Destroy(round.destroyedOld, 0);
        scene.Move(round.movedOld, 0);
        if (round.queryBetween) {
            // A query sees the proxies made so far, before any step.
            const auto [reported, meeting] = scene.QueryBox(btVector3(2, 2, 2), btVector3(9, 9, 9));
            EXPECT_EQ(reported, meeting);
            EXPECT_GT(meeting, 0u);
            EXPECT_EQ(scene.Broadphase().PendingCount(), 0u);
            scene.Make(round.made);
        }
        const auto fresh = static_cast<std::size_t>(round.madeThenDestroyed + round.madeThenMoved);
        scene.Make(static_cast<int>(fresh));
        scene.Move(round.madeThenMoved, fresh);
        scene.Destroy(round.madeThenDestroyed, fresh);
        scene.DestroyTogether(round.newLeavingTogether, static_cast<std::size_t>(round.made),
                              round.oldLeavingTogether);
        scene.Step();
        EXPECT_EQ(scene.Broadphase().PendingCount(), 0u);
        const PairSet expected = scene.Expected();
        EXPECT_GT(expected.size(), 50u);
        EXPECT_EQ(scene.Held(), expected);
    }
}
