// One physics fixed step with piles of small dynamic boxes resting on a floor: our layer
// (PhysicsWorld::Simulate, which also syncs Transforms and checks triggers) against the same scene
// built directly in Bullet, in the same run. "Awake" variants keep the piles from sleeping, so the
// solver works every step; the plain variants measure piles that have settled and gone to sleep.
// BM_EngineFrameWithProbes adds what a game frame does around them: a kinematic trigger moved
// every frame (through the piles or beside them) and a few ray casts, with the heap allocations
// per frame.
// BM_KnockedStackSettles: food stacked on one spot as a level may place it (columns of 6, every
// item after the first column in a contact group of its own, all asleep) is knocked over by a
// pushing body; every step from the knock until the last item sleeps again is timed (the thread's
// CPU time): median and maximum step time, the steps it took, the broadphase pairs at their most
// and the peak heap in use.
// BM_FoodJoinsInSlices: a level's food joining the simulation as a level load adds it, 1,000 items
// per step, each a body with a solid sphere and a sensor that ignores food and the floor, on a grid
// on a floor, put to sleep as they are made. The steps' CPU time (making the objects is not
// counted): join_ms over the steps until the last slice has joined, longest_step_ms, and the step
// after with every item resting (rest_step_ms); join_allocs_per_item, the heap allocations (through
// operator new) of the joining steps per item. Then the level is left: every item destroyed in one
// frame, leave_ms the CPU time of that frame and the step after it (which frees what left).
// BM_StepAmongSleepers: N food items as BM_FoodJoinsInSlices lays them out, all asleep, and a few
// balls rolling on the same floor beside them (awake: 0 is everything resting); one step each
// iteration. full:1 runs Bullet's own step over every object and pair for comparison, full:0 the
// step over what is awake.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <malloc.h>
#include <time.h>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kBox = 0.3f;
constexpr int kSettleSteps = 200;

// Piles of 5 x 5 x 2 boxes, the piles on a grid 3 units apart.
btVector3 PilePosition(int i) {
    const int pile = i / 50, inPile = i % 50;
    const int layer = inPile / 25, cell = inPile % 25;
    const float px = static_cast<float>(pile % 6) * 3.0f, pz = static_cast<float>(pile / 6) * 3.0f;
    return btVector3(px + static_cast<float>(cell % 5) * (kBox + 0.01f),
                     kBox * 0.5f + static_cast<float>(layer) * kBox,
                     pz + static_cast<float>(cell / 5) * (kBox + 0.01f));
}

int ActiveBodies(btDiscreteDynamicsWorld& world) {
    int active = 0;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
        const btCollisionObject* object = world.getCollisionObjectArray()[i];
        if (!object->isStaticObject() && object->isActive())
            ++active;
    }
    return active;
}

struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(50, 0.5f, 50)};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btCollisionObject floor;

    RawScene(int count, bool awake) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        floor.setFriction(0.6f);
        world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        for (int i = 0; i < count; ++i) {
            auto shape = std::make_unique<btBoxShape>(btVector3(kBox, kBox, kBox) * 0.5f);
            shape->setMargin(0.0375f);
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            auto state = std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), PilePosition(i)));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, state.get(), shape.get(), inertia);
            info.m_friction = 0.6f;
            info.m_linearSleepingThreshold = 0.2f;
            info.m_angularSleepingThreshold = 0.25f;
            auto body = std::make_unique<btRigidBody>(info);
            // The engine's default angular drag of 0.05 per second at the 0.02 s step.
            body->setDamping(0.0f, 0.04875f);
            if (awake)
                body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            states.push_back(std::move(state));
            bodies.push_back(std::move(body));
        }
    }
    ~RawScene() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&floor);
    }
};

struct EngineScene {
    engine::testing::TestWorld testWorld{kStep};
    engine::PhysicsWorld* physics = nullptr;

    EngineScene(int count, bool awake) {
        auto* floor = testWorld.Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < count; ++i) {
            auto* box = testWorld.Create("Box");
            const btVector3 p = PilePosition(i);
            box->GetTransform()->SetPosition({p.x(), p.y(), p.z()});
            box->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(kBox));
            box->AddComponent<engine::Rigidbody>();
        }
        physics = &testWorld.GetWorld().Service<engine::PhysicsWorld>();
        physics->SyncTransforms();
        if (awake)
            for (int i = 0; i < physics->BulletWorld().getNumCollisionObjects(); ++i) {
                btCollisionObject* object = physics->BulletWorld().getCollisionObjectArray()[i];
                if (!object->isStaticObject()) {
                    object->setActivationState(DISABLE_DEACTIVATION);
                    engine::physics_detail::DynamicsOf(&physics->BulletWorld()).Wake(*object);
                }
            }
    }
};

void BM_RawBullet(benchmark::State& state) {
    RawScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (int i = 0; i < kSettleSteps; ++i)
        scene.world.stepSimulation(kStep, 0);
    for (auto _ : state)
        scene.world.stepSimulation(kStep, 0);
    state.counters["active"] = static_cast<double>(ActiveBodies(scene.world));
}

void BM_EngineLayer(benchmark::State& state) {
    EngineScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (int i = 0; i < kSettleSteps; ++i)
        scene.physics->Simulate(kStep);
    for (auto _ : state)
        scene.physics->Simulate(kStep);
    state.counters["active"] = static_cast<double>(ActiveBodies(scene.physics->BulletWorld()));
}

// The whole player-loop frame of one fixed step (components, systems, routines), for scale.
void BM_EngineWorldFrame(benchmark::State& state) {
    EngineScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (int i = 0; i < kSettleSteps; ++i)
        scene.testWorld.Step();
    for (auto _ : state)
        scene.testWorld.Step();
    state.counters["active"] = static_cast<double>(ActiveBodies(scene.physics->BulletWorld()));
}

void BM_EngineFrameWithProbes(benchmark::State& state) {
    EngineScene scene(static_cast<int>(state.range(0)), true);
    const bool crossing = state.range(1) != 0;
    auto* probe = scene.testWorld.Create("Probe");
    probe->GetTransform()->SetPosition({-2, 0.3f, 0.6f});
    auto* sensor = probe->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(0.5f);
    sensor->SetIsTrigger(true);
    probe->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    for (int i = 0; i < kSettleSteps; ++i)
        scene.testWorld.Step();
    // Along the first row of piles (z 0 to 1.5), or beside them (z -3), back and forth.
    const float z = crossing ? 0.6f : -3.0f;
    float x = -2, dx = 0.05f;
    long long frames = 0;
    int hits = 0;
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state) {
        x += dx;
        if (x > 18 || x < -2)
            dx = -dx;
        probe->GetTransform()->SetPosition({x, 0.3f, z});
        for (int ray = 0; ray < 5; ++ray)
            hits +=
                engine::Physics::Raycast({x, 0.15f, -4.0f + static_cast<float>(ray)}, {1, 0, 0}, 20) ? 1 : 0;
        scene.testWorld.Step();
        ++frames;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["allocs_per_frame"] =
        frames > 0
            ? static_cast<double>(engine::testing::AllocationCount() - before) / static_cast<double>(frames)
            : 0;
    state.counters["active"] = static_cast<double>(ActiveBodies(scene.physics->BulletWorld()));
}

// The calling thread's CPU time: a step's cost without the machine's other work.
double ThreadCpuMs() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
}

// Heap bytes in use now (the allocator's view: small blocks and mapped ones).
double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_KnockedStackSettles(benchmark::State& state) {
    constexpr int kPerColumn = 6;
    constexpr float kRadius = 0.25f;
    // A stack that has not settled after a minute of game time, or of the wall clock, is left so.
    constexpr int kStepLimit = 3000;
    constexpr auto kWallLimit = std::chrono::seconds(120);
    const int items = static_cast<int>(state.range(0));
    const int edibleLayer = engine::LayerMask::NameToLayer("Edible");
    const int playerLayer = engine::LayerMask::NameToLayer("Player");
    std::vector<double> stepMs;
    int maxPairs = 0;
    double peakHeapMb = 0;
    double heapBeforeMb = 0;
    bool settled = false;
    for (auto _ : state) {
        stepMs.clear();
        maxPairs = 0;
        heapBeforeMb = HeapInUseMb();
        peakHeapMb = heapBeforeMb;
        engine::testing::TestWorld testWorld{kStep};
        auto* floor = testWorld.Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        std::vector<engine::Rigidbody*> bodies;
        for (int i = 0; i < items; ++i) {
            auto* item = testWorld.Create("Item");
            item->SetLayer(edibleLayer);
            item->GetTransform()->SetPosition({0, kRadius * static_cast<float>(1 + 2 * (i % kPerColumn)), 0});
            item->AddComponent<engine::SphereCollider>()->SetRadius(kRadius);
            // The food's sensor: it ignores other food and the floor.
            auto* sensor = item->AddComponent<engine::SphereCollider>();
            sensor->SetRadius(kRadius * 1.15f);
            sensor->SetIsTrigger(true);
            sensor->SetExcludeLayers(engine::LayerMask((1u << edibleLayer) | 1u));
            auto* body = item->AddComponent<engine::Rigidbody>();
            body->SetDrag(0.5f);
            body->SetAngularDrag(1.0f);
            // The first column stands clear; every item placed inside it has a group of its own.
            body->SetContactGroup(i < kPerColumn ? 0u : static_cast<std::uint32_t>(i - kPerColumn + 1));
            body->Sleep();
            bodies.push_back(body);
        }
        // The pusher comes in at head height, goes through the stack and out of the other side.
        auto* pusher = testWorld.Create("Pusher");
        pusher->SetLayer(playerLayer);
        pusher->GetTransform()->SetPosition({-3, 0.6f, 0});
        pusher->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        auto* push = pusher->AddComponent<engine::Rigidbody>();
        push->SetIsKinematic(true);
        auto& physics = testWorld.GetWorld().Service<engine::PhysicsWorld>();
        btOverlappingPairCache* pairs = physics.BulletWorld().getBroadphase()->getOverlappingPairCache();
        testWorld.Step();
        bool knocked = false;
        settled = false;
        float x = -3;
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0;
             step < kStepLimit && !settled && std::chrono::steady_clock::now() - start < kWallLimit; ++step) {
            x += 0.08f;
            // Through and out of the other side, the pusher leaves (it would keep awake what it
            // pushed along and still touches).
            if (x < 6.0f)
                push->MovePosition({x, 0.6f, 0});
            else
                pusher->SetActive(false);
            const double began = ThreadCpuMs();
            testWorld.Step();
            const double ms = ThreadCpuMs() - began;
            const bool awake = std::any_of(bodies.begin(), bodies.end(),
                                           [](engine::Rigidbody* b) { return !b->IsSleeping(); });
            knocked = knocked || awake;
            if (!knocked)
                continue;
            stepMs.push_back(ms);
            maxPairs = std::max(maxPairs, pairs->getNumOverlappingPairs());
            peakHeapMb = std::max(peakHeapMb, HeapInUseMb());
            settled = !awake && x >= 6.0f;
        }
    }
    if (stepMs.empty()) {
        state.SkipWithError("the stack was never knocked");
        return;
    }
    std::vector<double> sorted = stepMs;
    std::sort(sorted.begin(), sorted.end());
    state.counters["items"] = items;
    state.counters["settle_steps"] = static_cast<double>(stepMs.size());
    state.counters["settled"] = settled ? 1 : 0;
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["max_ms"] = sorted.back();
    state.counters["max_pairs"] = maxPairs;
    state.counters["peak_heap_mb"] = peakHeapMb - heapBeforeMb;
}

// Food item `index` of a level's grid as the food benchmarks lay it out: a sleeping body with a
// solid sphere and a sensor that ignores food and the floor.
engine::GameObject* SleepingFoodItem(engine::testing::TestWorld& testWorld, int index, int edibleLayer) {
    constexpr int kRow = 150;
    constexpr float kRadius = 0.25f;
    auto* item = testWorld.Create("Item");
    item->SetLayer(edibleLayer);
    item->GetTransform()->SetPosition(
        {static_cast<float>(index % kRow) * 0.6f, kRadius, static_cast<float>(index / kRow) * 0.6f});
    auto* body = item->AddComponent<engine::Rigidbody>();
    item->AddComponent<engine::SphereCollider>()->SetRadius(kRadius);
    auto* sensor = item->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(kRadius * 1.15f);
    sensor->SetIsTrigger(true);
    sensor->SetExcludeLayers(engine::LayerMask((1u << edibleLayer) | 1u));
    body->Sleep();
    return item;
}

void BM_FoodJoinsInSlices(benchmark::State& state) {
    constexpr int kSlice = 1000;
    const int items = static_cast<int>(state.range(0));
    const int edibleLayer = engine::LayerMask::NameToLayer("Edible");
    double joinMs = 0, longestMs = 0, restMs = 0, joinAllocsPerItem = 0, leaveMs = 0;
    for (auto _ : state) {
        engine::testing::TestWorld testWorld{kStep};
        auto* floor = testWorld.Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        joinMs = longestMs = 0;
        std::uint64_t joinAllocations = 0;
        std::vector<engine::GameObject*> made;
        made.reserve(static_cast<std::size_t>(items));
        for (int madeCount = 0; madeCount < items;) {
            for (int i = 0; i < kSlice && madeCount < items; ++i, ++madeCount) {
                made.push_back(SleepingFoodItem(testWorld, madeCount, edibleLayer));
            }
            const double began = ThreadCpuMs();
            engine::testing::AllocationScope scope;
            testWorld.Step();
            joinAllocations += scope.Count();
            const double ms = ThreadCpuMs() - began;
            joinMs += ms;
            longestMs = std::max(longestMs, ms);
        }
        joinAllocsPerItem = static_cast<double>(joinAllocations) / static_cast<double>(items);
        double began = ThreadCpuMs();
        testWorld.Step();
        restMs = ThreadCpuMs() - began;
        began = ThreadCpuMs();
        for (engine::GameObject* item : made)
            engine::GameObject::Destroy(item);
        testWorld.Step(2);
        leaveMs = ThreadCpuMs() - began;
    }
    state.counters["items"] = items;
    state.counters["join_ms"] = joinMs;
    state.counters["longest_step_ms"] = longestMs;
    state.counters["rest_step_ms"] = restMs;
    state.counters["join_allocs_per_item"] = joinAllocsPerItem;
    state.counters["leave_ms"] = leaveMs;
}

void BM_StepAmongSleepers(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int rolling = static_cast<int>(state.range(1));
    const bool full = state.range(2) != 0;
    const int edibleLayer = engine::LayerMask::NameToLayer("Edible");
    engine::testing::TestWorld testWorld{kStep};
    auto& physics = testWorld.GetWorld().Service<engine::PhysicsWorld>();
    engine::physics_detail::DynamicsOf(&physics.BulletWorld()).SetNarrowed(!full);
    auto* floor = testWorld.Create("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    for (int i = 0; i < items; ++i)
        SleepingFoodItem(testWorld, i, edibleLayer);
    // Rolling beside the items (never touching them), kept going, so they never sleep.
    std::vector<engine::Rigidbody*> balls;
    for (int i = 0; i < rolling; ++i) {
        auto* ball = testWorld.Create("Ball");
        ball->GetTransform()->SetPosition({-60.0f, 0.15f, 2.0f * static_cast<float>(i)});
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
        balls.push_back(ball->AddComponent<engine::Rigidbody>());
    }
    testWorld.Step();
    testWorld.Step();
    long long steps = 0;
    for (auto _ : state) {
        for (engine::Rigidbody* ball : balls) {
            glm::vec3 at = ball->GetTransform()->Position();
            if (at.x > -10.0f || at.x < -70.0f) {
                at.x = -60.0f;
                ball->GetTransform()->SetPosition(at);
            }
            ball->SetVelocity({4, 0, 0});
        }
        physics.Simulate(kStep);
        ++steps;
    }
    state.counters["items"] = items;
    state.counters["awake_listed"] =
        static_cast<double>(engine::physics_detail::DynamicsOf(&physics.BulletWorld()).AwakeCount());
    state.counters["active"] = static_cast<double>(ActiveBodies(physics.BulletWorld()));
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bodies", "awake"});
    for (int awake : {0, 1})
        for (int count : {300, 1000})
            b->Args({count, awake});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RawBullet)->Apply(Args);
BENCHMARK(BM_EngineLayer)->Apply(Args);
BENCHMARK(BM_EngineWorldFrame)->Apply(Args);
BENCHMARK(BM_EngineFrameWithProbes)
    ->ArgNames({"bodies", "crossing"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnockedStackSettles)
    ->ArgName("items")
    ->Arg(300)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(18000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAmongSleepers)
    ->ArgNames({"items", "awake", "full"})
    ->Args({3000, 0, 0})
    ->Args({20000, 0, 0})
    ->Args({3000, 5, 0})
    ->Args({20000, 5, 0})
    ->Args({20000, 5, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoodJoinsInSlices)
    ->ArgName("items")
    ->Arg(3000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
