#include <random>

#include "PhysicsFixture.h"

#include "engine/physics/ConfigurableJoint.h"

using namespace physics_test;

// Objects with bodies, colliders, triggers and joints are created, toggled, reparented and
// destroyed at random between steps (some inside trigger callbacks); the simulation must keep
// exactly the live parts and never call into a dead one.
TEST_F(PhysicsTest, RandomLifetimesKeepTheSimulationConsistent) {
    struct Chaos : engine::Component {
        std::mt19937* rng = nullptr;
        int* calls = nullptr;
        void OnTriggerEnter(engine::Collider& other) override {
            ++*calls;
            if ((*rng)() % 4 == 0)
                engine::GameObject::Destroy(other.GetGameObject());
            if ((*rng)() % 8 == 0)
                GetGameObject()->SetActive(false);
        }
        void OnTriggerExit(engine::Collider&) override { ++*calls; }
    };
    std::mt19937 rng(12345);
    int calls = 0;
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<engine::Ref<engine::GameObject>> objects;
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

    for (int round = 0; round < 300; ++round) {
        const int action = static_cast<int>(rng() % 8);
        engine::GameObject* pick = objects.empty() ? nullptr : objects[rng() % objects.size()].Get();
        switch (action) {
            case 0:
            case 1: {
                auto* go =
                    Ball("Ball", {uniform(-3, 3), uniform(0.5f, 3), uniform(-3, 3)}, 0.3f, rng() % 3 == 0);
                if (rng() % 2) {
                    auto* sensor = go->AddComponent<engine::SphereCollider>();
                    sensor->SetRadius(0.6f);
                    sensor->SetIsTrigger(true);
                    go->AddComponent<Chaos>()->rng = &rng;
                    go->GetComponent<Chaos>()->calls = &calls;
                }
                if (pick && rng() % 2) {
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
                engine::Physics::Raycast({uniform(-3, 3), 10, uniform(-3, 3)}, {0, -1, 0}, 20);
                break;
        }
        world.Step();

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
