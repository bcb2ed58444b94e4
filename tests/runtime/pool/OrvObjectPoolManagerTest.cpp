/*
 * Exercises the static object pool and its extension helpers. Spawning hands out the idle copy
 * that was returned longest ago or builds a new one, recycling puts a copy back under an inactive
 * container, and the counts and lists report both sides. A manager component hosts the pools, so
 * later tests also cover scene loads, delayed returns that run as coroutines, startup filling and
 * the hand-over from one manager to another. Expected numbers depend on the order of spawns and
 * returns within each test.
 */
#include "runtime/pool/OrvObjectPoolManager.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/pool/ObjectPoolExtensions.h"

namespace {

using engine::GameObject;
using Plugins::OrvObjectPool::ObjectPoolExtensions;
using Plugins::OrvObjectPool::OrvObjectPoolManager;
using Plugins::OrvObjectPool::StartupPoolModes;
using Pool = OrvObjectPoolManager;

// Tells a reused copy from a rebuilt one: a copy that goes out twice has woken once but been
// enabled twice.
class Marker : public engine::Component {
public:
    int awakes = 0;
    int enables = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
};

// A template whose root is scaled and which carries a child, as pooled effects do.
const engine::Prefab kCoin("Prefabs/Coin", [](GameObject& root) {
    root.AddComponent<Marker>();
    // A scale other than the default of 1 lets the tests tell a restored template scale from a
    // plain reset to one.
    root.GetTransform()->SetLocalScale(glm::vec3(2.0f));
    GameObject::Create("Shine", root.GetTransform());
});
const engine::Prefab kBurst("Prefabs/Burst", [](GameObject& root) { root.AddComponent<Marker>(); });

// Compares by distance with a small tolerance, because poses pass through parent transforms and
// rotations and pick up float rounding.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

// The coroutine controller is reset on both sides of each test, so a delayed return still pending
// in one test cannot fire in the next.
class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { TavloCoroutine::CoroutineController::Reset(); }
    void TearDown() override { TavloCoroutine::CoroutineController::Reset(); }
    engine::testing::TestWorld world;
};

TEST_F(ObjectPoolTest, FirstSpawnMakesAPoolOfOneAndHandsThatCopyOut) {
    GameObject* coin = Pool::Spawn(&kCoin);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Name(), "Coin");
    EXPECT_EQ(Pool::CountPooled(&kCoin), 0);
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 1);
    EXPECT_TRUE(Pool::IsSpawned(coin));
    EXPECT_TRUE(coin->ActiveInHierarchy());
    EXPECT_EQ(coin->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(coin->GetComponent<Marker>()->awakes, 1);

    GameObject* host = GameObject::Find("OrvObjectPoolManager");
    ASSERT_NE(host, nullptr);
    // Living in the persistent scene lets the manager outlast a scene load, although the container
    // of idle objects does not.
    EXPECT_EQ(host->SceneHandle(), engine::World::PersistentSceneHandle);
    EXPECT_EQ(Pool::Instance()->GetGameObject(), host);
}

TEST_F(ObjectPoolTest, CreatePoolPrebuildsSleepingCopiesAndNeverEnlarges) {
    Pool::CreatePool(&kCoin, 2);
    // The prefab already has a pool, so asking for 5 leaves it at 2. The null prefab on the next
    // line is ignored and adds nothing to the total.
    Pool::CreatePool(&kCoin, 5);
    Pool::CreatePool(nullptr, 3);
    EXPECT_EQ(Pool::CountPooled(&kCoin), 2);
    EXPECT_EQ(Pool::CountAllPooled(), 2);
    for (GameObject* idle : Pool::GetPooled(&kCoin)) {
        ASSERT_NE(idle->GetTransform()->Parent(), nullptr);
        EXPECT_EQ(idle->GetTransform()->Parent()->GetGameObject()->Name(), "PooledObjects");
        EXPECT_FALSE(idle->ActiveInHierarchy());
        EXPECT_TRUE(idle->ActiveSelf());  // inactive through the container, not switched off
        // Awake waits until an object is first active in the hierarchy, so copies prebuilt under
        // the inactive container have not woken yet.
        EXPECT_EQ(idle->GetComponent<Marker>()->awakes, 0);
        EXPECT_TRUE(Near(idle->GetTransform()->LocalScale(), glm::vec3(2.0f)));
    }
    ObjectPoolExtensions::CreatePool(&kBurst);
    // Called without a size, the extension makes a pool with no idle copies.
    EXPECT_EQ(Pool::CountPooled(&kBurst), 0);
}

TEST_F(ObjectPoolTest, IdleObjectsAreReusedOldestReturnFirst) {
    GameObject* a = Pool::Spawn(&kCoin);
    GameObject* b = Pool::Spawn(&kCoin);
    Pool::Recycle(a);
    Pool::Recycle(b);
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_FALSE(Pool::IsSpawned(a));
    EXPECT_EQ(Pool::CountPooled(&kCoin), 2);
    // The first object returned goes out first, then b. The third spawn finds nothing idle and has
    // to build a new copy.
    EXPECT_EQ(Pool::Spawn(&kCoin), a);
    EXPECT_EQ(Pool::Spawn(&kCoin), b);
    GameObject* c = Pool::Spawn(&kCoin);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 3);
    EXPECT_EQ(a->GetComponent<Marker>()->awakes, 1);
    EXPECT_EQ(a->GetComponent<Marker>()->enables, 2);  // live again without being rebuilt
}

// Many rounds of taking and returning, with several objects idle, keep the oldest-return-first
// order and cost no allocation once the pool has grown to what the rounds need.
TEST_F(ObjectPoolTest, HandingOutAndBackKeepsTheOrderAndAllocatesNothingOnceGrown) {
    std::vector<GameObject*> idle;  // in the order they were returned
    // All four are taken before any goes back. Returning each one straight away would hand out the
    // same copy again and leave only one idle.
    for (int i = 0; i < 4; ++i)
        idle.push_back(Pool::Spawn(&kCoin));
    for (GameObject* object : idle)
        Pool::Recycle(object);
    auto round = [&] {
        // Out go the two oldest returns; back they come behind the others.
        GameObject* first = Pool::Spawn(&kCoin, glm::vec3(1, 0, 0));
        GameObject* second = Pool::Spawn(&kCoin, glm::vec3(2, 0, 0));
        EXPECT_EQ(first, idle[0]);
        EXPECT_EQ(second, idle[1]);
        Pool::Recycle(first);
        Pool::Recycle(second);
        idle.erase(idle.begin(), idle.begin() + 2);
        idle.push_back(first);
        idle.push_back(second);
    };
    // Warm-up rounds let the pool's own storage reach its working size before allocations are
    // counted.
    for (int i = 0; i < 3; ++i)
        round();
    // Keeps the test's own list from allocating inside the measured rounds. Each round erases two
    // entries before it adds two, so the list does not grow past four.
    idle.reserve(idle.size() + 8);
    std::uint64_t allocations = 0;
    for (int i = 0; i < 20; ++i) {
        engine::testing::AllocationScope scope;
        round();
        allocations += scope.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(Pool::CountPooled(&kCoin), 4);
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 0);
    std::vector<GameObject*> listed;
    // Each round moves the front two to the back. After 3 + 20 = 23 rounds, an odd number, the
    // third and fourth copies lead and the first two follow.
    EXPECT_EQ(Pool::GetPooled(&kCoin, listed, false), idle);
}

TEST_F(ObjectPoolTest, HandedOutObjectsStandAtTheRequestedPoseWithTheTemplateScale) {
    GameObject* parentObject = world.Create("Parent");
    parentObject->GetTransform()->SetPosition(glm::vec3(10, 0, 0));
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

    GameObject* coin = Pool::Spawn(&kCoin, parentObject->GetTransform(), glm::vec3(1, 2, 3), turn);
    EXPECT_EQ(coin->GetTransform()->Parent(), parentObject->GetTransform());
    EXPECT_TRUE(Near(coin->GetTransform()->Position(), glm::vec3(1, 2, 3)));
    // The requested position is in world space: under a parent at x = 10, a world x of 1 becomes a
    // local x of 1 - 10 = -9.
    EXPECT_TRUE(Near(coin->GetTransform()->LocalPosition(), glm::vec3(-9, 2, 3)));

    // Moved and shrunk while in use, then returned: the next hand-out does not carry that over.
    coin->GetTransform()->SetPosition(glm::vec3(50, 50, 50));
    coin->GetTransform()->SetLocalScale(glm::vec3(0.1f));
    Pool::Recycle(coin);
    GameObject* again = Pool::Spawn(&kCoin, glm::vec3(4, 5, 6));
    ASSERT_EQ(again, coin);
    EXPECT_EQ(again->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(Near(again->GetTransform()->Position(), glm::vec3(4, 5, 6)));
    // No rotation was passed this time, so the 90 degree turn of the first hand-out must be gone
    // as well.
    EXPECT_TRUE(Near(again->GetTransform()->EulerAngles(), glm::vec3(0)));
    EXPECT_TRUE(Near(again->GetTransform()->LocalScale(), glm::vec3(2.0f)));
}

TEST_F(ObjectPoolTest, ReturningAForeignObjectDestroysIt) {
    // Built straight from the prefab, so it belongs to no pool. The Ref turns false once its
    // object is destroyed, which a raw pointer could not show.
    engine::Ref<GameObject> stranger = kCoin.Instantiate();
    Pool::Recycle(stranger.Get());
    world.Step();
    EXPECT_FALSE(stranger);
    EXPECT_EQ(Pool::CountPooled(&kCoin), 0);
}

TEST_F(ObjectPoolTest, ListsAreEmptiedFirstUnlessAppending) {
    GameObject* a = Pool::Spawn(&kCoin);
    GameObject* b = Pool::Spawn(&kCoin);
    GameObject* other = Pool::Spawn(&kBurst);
    // The entry already in the list shows what each call does with old contents: appending gives
    // other, a, b, and the next call leaves only a, b.
    Pool::ObjectList list{other};
    Pool::GetSpawned(&kCoin, list, true);
    EXPECT_EQ(list, (Pool::ObjectList{other, a, b}));
    Pool::GetSpawned(&kCoin, list, false);
    EXPECT_EQ(list, (Pool::ObjectList{a, b}));
    ObjectPoolExtensions::GetSpawned(&kBurst, list);
    EXPECT_EQ(list, (Pool::ObjectList{other}));

    std::vector<Marker*> markers{nullptr};
    Pool::GetSpawned<Marker>(&kCoin, markers, true);
    EXPECT_EQ(markers, (std::vector<Marker*>{nullptr, a->GetComponent<Marker>(), b->GetComponent<Marker>()}));
    // A component can stand for its object here: recycling the Marker returns the whole coin, and
    // the typed spawn below hands out the Marker of that same idle copy.
    Pool::Recycle(b->GetComponent<Marker>());
    EXPECT_EQ(ObjectPoolExtensions::GetPooled<Marker>(&kCoin),
              std::vector<Marker*>{b->GetComponent<Marker>()});
    EXPECT_EQ(ObjectPoolExtensions::Spawn<Marker>(&kCoin, glm::vec3(1)), b->GetComponent<Marker>());
}

TEST_F(ObjectPoolTest, BulkReturnsAndDestruction) {
    GameObject* a = Pool::Spawn(&kCoin);
    GameObject* b = Pool::Spawn(&kCoin);
    GameObject* burst = Pool::Spawn(&kBurst);
    engine::Ref<GameObject> aRef = a, burstRef = burst;
    Pool::RecycleAll(&kCoin);
    // The static list must not be left holding pointers to the objects just returned.
    EXPECT_TRUE(Pool::TempList.empty());
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 0);
    EXPECT_EQ(Pool::CountSpawned(&kBurst), 1);
    EXPECT_EQ(Pool::GetPooled(&kCoin), (Pool::ObjectList{a, b}));  // in hand-out order

    Pool::RecycleAll();
    EXPECT_EQ(Pool::CountAllPooled(), 3);

    // Takes the idle burst out again, so that DestroyAll meets a handed-out copy. It destroys that
    // one too, as burstRef shows, while DestroyPooled removes the two idle coins.
    Pool::Spawn(&kBurst);
    Pool::DestroyAll(&kBurst);
    Pool::DestroyPooled(&kCoin);
    EXPECT_EQ(Pool::CountAllPooled(), 0);
    world.Step();
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(burstRef);
    // The pools stay, empty: the next spawn builds a fresh copy instead of making a pool of one.
    GameObject* fresh = Pool::Spawn(&kCoin);
    EXPECT_EQ(Pool::CountPooled(&kCoin), 0);
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 1);
    EXPECT_FALSE(fresh->IsDestroyed());
}

TEST_F(ObjectPoolTest, ObjectsDestroyedOutsideThePoolAreSkipped) {
    GameObject* a = Pool::Spawn(&kCoin);
    GameObject* b = Pool::Spawn(&kCoin);
    // Held through a Ref because the scene load below destroys it, and the test has to ask about
    // it afterwards.
    engine::Ref<GameObject> c = Pool::Spawn(&kCoin);
    Pool::Recycle(a);
    Pool::Recycle(b);
    // A scene load takes the container and its idle objects; the manager stays.
    world.GetWorld().LoadScene("Next");
    EXPECT_EQ(Pool::CountPooled(&kCoin), 0);
    int containers = 0;
    for (GameObject* root : world.GetWorld().RootObjects())
        if (root->Name() == "PooledObjects")
            ++containers;
    EXPECT_EQ(containers, 1);  // made anew
    GameObject* next = Pool::Spawn(&kCoin);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsDestroyed());
    EXPECT_TRUE(next->ActiveInHierarchy());

    // A handed-out object destroyed by its user stays counted until a bulk return drops it.
    EXPECT_FALSE(c);  // it lay at the scene root
    // The two are c, destroyed but still counted, and next. The bulk return drops c and puts next
    // back, which leaves one idle copy.
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 2);
    Pool::RecycleAll(&kCoin);
    EXPECT_EQ(Pool::CountSpawned(&kCoin), 0);
    EXPECT_EQ(Pool::CountPooled(&kCoin), 1);
}

TEST_F(ObjectPoolTest, DelayedReturnCountsRealTimeAndCallsBackAfterwards) {
    // With game time standing still, only real time can bring the return due.
    engine::Time::SetTimeScale(0);
    Marker* burst = Pool::Spawn<Marker>(&kBurst);
    bool wasPooledAtCallback = false;
    int callbacks = 0;
    ObjectPoolExtensions::Recycle(burst, 2.0f, [&] {
        ++callbacks;
        wasPooledAtCallback = !Pool::IsSpawned(burst->GetGameObject());
    });
    ObjectPoolExtensions::Recycle(burst, 0.5f, [&] { ++callbacks; });  // refused: one is pending
    // The pending return is found under a key that ends in the instance id of the component, not
    // of its game object.
    const std::string key = "particleDelayedDestroyRoutine" + std::to_string(burst->InstanceId());
    EXPECT_TRUE(TavloCoroutine::CoroutineController::IsCoroutineRunning(key));
    // 1.9 s is short of the 2 s delay but well past the refused 0.5 s one, so the second request
    // has not brought the return forward. Another 0.2 s makes 2.1 s and completes it.
    world.AdvanceRealtime(1.9);
    EXPECT_TRUE(Pool::IsSpawned(burst->GetGameObject()));
    world.AdvanceRealtime(0.2);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(wasPooledAtCallback);
    EXPECT_EQ(Pool::CountPooled(&kBurst), 1);
    EXPECT_FALSE(TavloCoroutine::CoroutineController::IsCoroutineRunning(key));
}

TEST_F(ObjectPoolTest, DestroyedManagerCancelsPendingDelayedReturns) {
    Marker* burst = Pool::Spawn<Marker>(&kBurst);
    bool called = false;
    Pool::Recycle(burst, 1.0f, [&] { called = true; });
    // One key is held for the one pending return. Destroying the manager ends that coroutine, so
    // even after 2 s, twice the delay, the callback has not run and the burst is still active.
    EXPECT_EQ(Pool::Instance()->CoroutineKeys.size(), 1u);
    GameObject::DestroyImmediate(Pool::Instance()->GetGameObject());
    world.AdvanceRealtime(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(burst->IsDestroyed());
    EXPECT_TRUE(burst->GetGameObject()->ActiveInHierarchy());
}

TEST_F(ObjectPoolTest, StartupPoolsFillOnceWhenTheirModeSays) {
    // Holds the number of idle coins expected right after the manager is activated and again one
    // frame later.
    struct Case {
        StartupPoolModes mode;
        int afterCreation;
        int afterFirstFrame;
    };
    for (const Case& c :
         {Case{StartupPoolModes::OnCreation, 3, 3}, Case{StartupPoolModes::OnFirstFrame, 0, 3},
          Case{StartupPoolModes::CallManually, 0, 0}}) {
        // Each mode gets its own world, so that no manager or pool from the previous mode takes
        // part.
        engine::testing::TestWorld local;
        GameObject* host = local.Create("Pools");
        // The host stays inactive until both fields are set. In OnCreation mode the pools are
        // filled by the time SetActive(true) returns, so settings made later would be missed.
        host->SetActive(false);
        auto* manager = host->AddComponent<OrvObjectPoolManager>();
        manager->StartupPoolMode = c.mode;
        // The entry with a null prefab must be passed over without upsetting the one before it.
        manager->StartupPools = {{3, &kCoin}, {1, nullptr}};
        host->SetActive(true);
        EXPECT_EQ(Pool::CountPooled(&kCoin), c.afterCreation) << static_cast<int>(c.mode);
        local.Step();
        EXPECT_EQ(Pool::CountPooled(&kCoin), c.afterFirstFrame) << static_cast<int>(c.mode);
        // In CallManually mode this is the call that does the startup; in the other two modes it
        // has already happened.
        Pool::CreateStartupPools();
        Pool::DestroyPooled(&kCoin);
        Pool::CreateStartupPools();  // already done: nothing refilled
        EXPECT_EQ(Pool::CountPooled(&kCoin), 0) << static_cast<int>(c.mode);
        EXPECT_EQ(Pool::Instance(), manager);
    }
}

TEST_F(ObjectPoolTest, WhenTheManagerInChargeGoesAnotherInTheSceneTakesOver) {
    auto* first = world.Create("First")->AddComponent<OrvObjectPoolManager>();
    auto* second = world.Create("Second")->AddComponent<OrvObjectPoolManager>();
    EXPECT_EQ(Pool::Instance(), second) << "the last to wake is in charge";
    // Destruction is immediate, so the very next Instance() call must already find the
    // replacement, without a step in between.
    GameObject::DestroyImmediate(second->GetGameObject());
    EXPECT_EQ(Pool::Instance(), first);

    // An inactive manager is passed over; with no active one left a new one is made.
    auto* third = world.Create("Third")->AddComponent<OrvObjectPoolManager>();
    EXPECT_EQ(Pool::Instance(), third);
    first->GetGameObject()->SetActive(false);
    GameObject::DestroyImmediate(third->GetGameObject());
    EXPECT_NE(Pool::Spawn(&kBurst), nullptr);
    EXPECT_NE(Pool::Instance(), first);
    // The search includes inactive objects, so it finds the parked first manager and the newly
    // made one: two in all.
    EXPECT_EQ(engine::World::Current().FindObjectsOfType<OrvObjectPoolManager>(true).size(), 2u);
}

}  // namespace
