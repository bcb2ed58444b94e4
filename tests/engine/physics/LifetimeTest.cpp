/*
 * Two stress tests for how the physics world drops departed objects. The first makes 300 random
 * edits from one seeded generator, steps once after each, and compares the simulation's counts
 * with a fresh count of the scene's enabled components. The second destroys 200 of 260 settled or
 * just-built bodies with no step in between, then looks for traces of them through trigger events,
 * Bullet's pair cache and a ray.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"

using namespace physics_test;

// Objects with bodies, colliders, triggers and joints are created, toggled, reparented and
// destroyed at random between steps (some inside trigger callbacks); the simulation must keep
// exactly the live parts and never call into a dead one.
TEST_F(PhysicsTest, RandomLifetimesKeepTheSimulationConsistent) {
    // Both pointers are borrowed from the test and must be set before the next step, as the
    // callbacks use them unchecked. The generator is shared with the main loop, so a draw made in
    // a callback also shifts what later rounds do.
    struct Chaos : engine::Component {
        std::mt19937* rng = nullptr;
        int* calls = nullptr;
        void OnTriggerEnter(engine::Collider& other) override {
            ++*calls;
            // The other collider can be the floor as well as a ball, so the test cannot assume a
            // fixed number of colliders.
            if ((*rng)() % 4 == 0)
                engine::GameObject::Destroy(other.GetGameObject());
            if ((*rng)() % 8 == 0)
                GetGameObject()->SetActive(false);
        }
        void OnTriggerExit(engine::Collider&) override { ++*calls; }
    };
    // The seed is fixed, so a failure that names its round can be replayed.
    std::mt19937 rng(12345);
    int calls = 0;
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<engine::Ref<engine::GameObject>> objects;
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

    for (int round = 0; round < 300; ++round) {
        const int action = static_cast<int>(rng() % 8);
        // Destroyed objects stay in the list, so a pick may come back null and the cases test for
        // it. The empty check also keeps the modulo from dividing by zero.
        engine::GameObject* pick = objects.empty() ? nullptr : objects[rng() % objects.size()].Get();
        switch (action) {
            case 0:
            case 1: {
                auto* go =
                    Ball("Ball", {uniform(-3, 3), uniform(0.5f, 3), uniform(-3, 3)}, 0.3f, rng() % 3 == 0);
                if (rng() % 2) {
                    // The sensor reaches 0.3 beyond the solid ball's radius of 0.3, so it can
                    // report neighbours that never touch the ball.
                    auto* sensor = go->AddComponent<engine::SphereCollider>();
                    sensor->SetRadius(0.6f);
                    sensor->SetIsTrigger(true);
                    go->AddComponent<Chaos>()->rng = &rng;
                    go->GetComponent<Chaos>()->calls = &calls;
                }
                if (pick && rng() % 2) {
                    // The joint may outlive its partner, since a later round can destroy,
                    // deactivate or reparent the picked object.
                    auto* joint = go->AddComponent<engine::ConfigurableJoint>();
                    joint->SetConnectedBody(pick->GetComponent<engine::Rigidbody>());
                    joint->SetAngularXMotion(engine::ConfigurableJointMotion::Limited);
                }
                objects.emplace_back(go);
                break;
            }
            case 2:
                if (pick)
                    engine::GameObject::Destroy(pick);
                break;
            case 3:
                if (pick)
                    pick->SetActive(!pick->ActiveSelf());
                break;
            case 4:
                if (pick)
                    if (auto* body = pick->GetComponent<engine::Rigidbody>())
                        body->SetIsKinematic(!body->IsKinematic());
                break;
            case 5:
                // An object already below the pick is refused as its parent: if B is under A,
                // putting A under B would close a loop in the hierarchy.
                if (pick && objects.size() > 1)
                    if (auto* other = objects[rng() % objects.size()].Get(); other && other != pick)
                        if (!other->GetTransform()->IsChildOf(*pick->GetTransform()))
                            pick->GetTransform()->SetParent(other->GetTransform());
                break;
            case 6:
                if (pick)
                    if (auto* collider = pick->GetComponent<engine::Collider>())
                        collider->SetEnabled(!collider->Enabled());
                break;
            default:
                // Reached only by action 7. The result is dropped; the point is that a query runs
                // on whatever state earlier rounds left.
                engine::Physics::Raycast({uniform(-3, 3), 10, uniform(-3, 3)}, {0, -1, 0}, 20);
                break;
        }
        world.Step();

        // The expected number is recounted from the scene each round, after the step has carried
        // out pending destruction. Kinematic bodies count too.
        std::size_t liveBodies = 0;
        for (auto* body : world.GetWorld().FindObjectsOfType<engine::Rigidbody>())
            if (body->IsActiveAndEnabled())
                ++liveBodies;
        ASSERT_EQ(Physics().BodyCount(), liveBodies) << "round " << round;
        std::size_t liveColliders = 0;
        for (auto* collider : world.GetWorld().FindObjectsOfType<engine::Collider>())
            if (collider->IsActiveAndEnabled())
                ++liveColliders;
        ASSERT_EQ(Physics().ColliderCount(), liveColliders) << "round " << round;
    }
    EXPECT_GT(calls, 0);  // the callbacks that destroy and deactivate did run
}

// Hundreds of bodies with riding sensors leave the simulation at once, as a level does when it is
// left: some built in that very frame (their broadphase proxies not yet placed), some resting
// there for a while. Only the survivors remain, no pair names a departed object, and the
// survivors go on resting, colliding and sensing.
TEST_F(PhysicsTest, ManyBodiesLeavingTogetherLeaveNoTraceAndTheRestStillWork) {
    Box("Floor", {0, -0.5f, 0}, {80, 1, 80});
    // Balls of radius 0.3 stand 0.7 apart, so the solids do not touch, while each 0.45 sensor
    // overlaps the next ball (0.45 + 0.3 > 0.7). That gives the broadphase many pairs to forget.
    const auto row = [&](const std::string& name, int count, float z) {
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < count; ++i) {
            auto* go = Ball(name, {0.7f * static_cast<float>(i) - 35.0f, 0.3f, z}, 0.3f);
            auto* sensor = go->AddComponent<engine::SphereCollider>();
            sensor->SetRadius(0.45f);
            sensor->SetIsTrigger(true);
            made.push_back(go);
        }
        return made;
    };
    const std::vector<engine::GameObject*> resting = row("Resting", 100, 0);
    const std::vector<engine::GameObject*> kept = row("Kept", 60, 2);
    Seconds(1.0);
    const std::vector<engine::GameObject*> fresh = row("Fresh", 100, 4);
    Physics().SyncTransforms();  // built, their proxies waiting to be placed
    ASSERT_EQ(Physics().BodyCount(), 260u);
    for (auto* go : resting)
        engine::GameObject::DestroyImmediate(go);
    for (auto* go : fresh)
        engine::GameObject::DestroyImmediate(go);
    EXPECT_EQ(Physics().BodyCount(), 60u);
    // 60 kept balls with two colliders each, plus the floor. No step has run since the
    // destruction, so the counts must drop at once.
    EXPECT_EQ(Physics().ColliderCount(), 121u);

    // A sensing visitor walks along the kept row, and then along the rows that left.
    auto* visitor = Ball("Visitor", {-36, 0.3f, 2}, 0.2f, true);
    visitor->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    auto* log = visitor->AddComponent<TriggerLog>();
    // The kept row at z = 2 is walked first, then the two emptied rows, where any further contact
    // would log a departed name.
    for (const float z : {2.0f, 0.0f, 4.0f})
        for (int i = 0; i < 150; ++i) {
            // Visitor and ball radii add up to 0.5, so moves of 0.5 cannot skip a ball. The
            // visitor's underside stays at 0.1, clear of the floor, which is why only kept balls
            // may appear in the log.
            visitor->GetTransform()->SetPosition({-36.0f + 0.5f * static_cast<float>(i), 0.3f, z});
            world.Step();
        }
    const auto entered = std::count_if(log->events.begin(), log->events.end(),
                                       [](const std::string& e) { return e == "enter:Kept"; });
    EXPECT_GE(entered, 55);
    for (const std::string& e : log->events)
        EXPECT_TRUE(e == "enter:Kept" || e == "exit:Kept") << e;

    btOverlappingPairCache* pairs = Physics().BulletWorld().getBroadphase()->getOverlappingPairCache();
    // Without at least one pair the loop below would check nothing.
    EXPECT_GT(pairs->getNumOverlappingPairs(), 0);
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        for (btBroadphaseProxy* proxy : {array[i].m_pProxy0, array[i].m_pProxy1}) {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const engine::Collider* collider = engine::PhysicsWorld::ResolveCollider(object, -1);
            ASSERT_NE(collider, nullptr);
            const std::string& name = collider->GetGameObject()->Name();
            EXPECT_TRUE(name == "Kept" || name == "Floor" || name == "Visitor") << name;
        }
    for (auto* go : kept)
        EXPECT_NEAR(go->GetTransform()->Position().y, 0.3f, 0.05f);
    engine::RaycastHit hit;
    // Ball 20 of the resting row stood here, at x = -21; a leftover collider would be hit before
    // the floor.
    ASSERT_TRUE(Physics().Raycast({0.7f * 20 - 35.0f, 5, 0}, {0, -1, 0}, &hit, 10));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Floor");
}
