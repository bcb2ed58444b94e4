// A step visits only what is awake: every way a body wakes (a body rolling into a sleeping pile, a
// kinematic push, the engine's calls) and falls asleep must give what Bullet's step over every
// object gives. Each scene is played twice, once with the narrowed step and once with Bullet's own
// loops over everything, and must end in exactly the same poses (the narrowed step does the same
// work in the same order, leaving out only what Bullet would skip); the narrowed world's list of
// awake objects is checked after every step.

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace awake_step_test {

using engine::GameObject;
using engine::Rigidbody;
using engine::physics_detail::DynamicsOf;
using engine::physics_detail::DynamicsWorld;

struct TwinScene {
    explicit TwinScene(bool narrowed) : world(0.02) {
        DynamicsOf(&Physics().BulletWorld()).SetNarrowed(narrowed);
    }
    engine::PhysicsWorld& Physics() { return world.GetWorld().Service<engine::PhysicsWorld>(); }
    DynamicsWorld& Bullet() { return DynamicsOf(&Physics().BulletWorld()); }

    GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool body,
                    bool trigger = false) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        if (body)
            go->AddComponent<Rigidbody>();
        objects[name] = go;
        return go;
    }
    GameObject* Ball(const std::string& name, glm::vec3 position, float radius) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        go->AddComponent<Rigidbody>();
        objects[name] = go;
        return go;
    }
    Rigidbody* BodyOf(const std::string& name) { return objects.at(name)->GetComponent<Rigidbody>(); }
    glm::vec3 At(const std::string& name) { return objects.at(name)->GetTransform()->Position(); }

    engine::testing::TestWorld world;
    std::map<std::string, GameObject*> objects;
};

// A pile of boxes put to sleep where they rest on the floor.
void Pile(TwinScene& scene, glm::vec3 corner, int side, int layers, const std::string& prefix) {
    for (int layer = 0; layer < layers; ++layer)
        for (int i = 0; i < side * side; ++i) {
            const glm::vec3 at =
                corner + glm::vec3(static_cast<float>(i % side) * 0.51f, 0.25f + 0.5f * layer,
                                   static_cast<float>(i / side) * 0.51f);
            scene.Box(prefix + std::to_string(layer * side * side + i), at, glm::vec3(0.5f), true);
            scene.BodyOf(prefix + std::to_string(layer * side * side + i))->Sleep();
        }
}

struct StepCase {
    const char* name;
    std::function<void(TwinScene&)> build;
    // Called before each step with the step's number.
    std::function<void(TwinScene&, int)> act;
    int steps;
    // What must hold at the end of the narrowed run (beside matching the full run).
    std::function<void(TwinScene&)> check;
};

std::vector<StepCase> Cases() {
    return {
        {"a ball rolling into a sleeping pile wakes the whole pile",
         [](TwinScene& s) {
             s.Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
             Pile(s, {0, 0, 0}, 3, 2, "Pile");
             s.Ball("Ball", {-4, 0.3f, 0.5f}, 0.3f);
             s.BodyOf("Ball")->SetVelocity({8, 0, 0});
         },
         [](TwinScene&, int) {}, 150,
         [](TwinScene& s) {
             // The far corner of the top layer, touched by nothing but its neighbours, was
             // woken with the pile and moved (a sleeper never moves at all).
             const glm::vec3 moved = s.At("Pile17") - glm::vec3(1.02f, 0.75f, 1.02f);
             EXPECT_GT(glm::dot(moved, moved), 1e-10f);
             EXPECT_LT(s.At("Ball").x, 3.0f);
         }},
        {"a body resting on a support that is destroyed behaves as it did",
         [](TwinScene& s) {
             s.Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
             s.Box("Support", {0, 0.5f, 0}, {1, 1, 1}, true);
             s.Box("Crate", {0, 1.25f, 0}, {0.5f, 0.5f, 0.5f}, true);
             s.Box("Bystander", {3, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, true);
         },
         [](TwinScene& s, int step) {
             if (step == 80)
                 GameObject::Destroy(s.objects.at("Support"));
             if (step == 100)
                 s.BodyOf("Crate")->WakeUp();
         },
         200,
         [](TwinScene& s) {
             EXPECT_TRUE(s.BodyOf("Bystander")->IsSleeping());
             EXPECT_NEAR(s.At("Crate").y, 0.25f, 0.05f);
         }},
        {"a kinematic platform carries a sleeping crate",
         [](TwinScene& s) {
             auto* platform = s.Box("Platform", {0, -0.25f, 0}, {6, 0.5f, 6}, true);
             platform->GetComponent<Rigidbody>()->SetIsKinematic(true);
             s.Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, true);
             s.BodyOf("Crate")->Sleep();
         },
         [](TwinScene& s, int step) {
             if (step >= 20 && step < 70)
                 s.objects.at("Platform")->GetTransform()->Translate({0.02f, 0, 0}, true);
         },
         70, [](TwinScene& s) { EXPECT_NEAR(s.At("Crate").x, 1.0f, 0.2f); }},
        {"a swinging chain of jointed links knocks into a sleeping pile",
         [](TwinScene& s) {
             s.Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
             Pile(s, {-1.2f, 0, -0.25f}, 2, 2, "Pile");
             // Held out sideways from a fixed point above the pile, free to turn at every joint.
             engine::Rigidbody* previous = nullptr;
             for (int i = 0; i < 3; ++i) {
                 const std::string name = "Link" + std::to_string(i);
                 auto* link =
                     s.Box(name, {-2.0f - 0.6f * static_cast<float>(i), 2.2f, 0}, {0.5f, 0.2f, 0.2f}, true);
                 auto* joint = link->AddComponent<engine::ConfigurableJoint>();
                 joint->SetAnchor({0.3f, 0, 0});
                 joint->SetConnectedBody(previous);
                 joint->SetAngularXMotion(engine::ConfigurableJointMotion::Free);
                 joint->SetAngularYMotion(engine::ConfigurableJointMotion::Free);
                 joint->SetAngularZMotion(engine::ConfigurableJointMotion::Free);
                 previous = link->GetComponent<Rigidbody>();
             }
         },
         [](TwinScene&, int) {}, 200,
         [](TwinScene& s) {
             // The chain's end swung down through the top of the pile and knocked it about.
             float moved = 0;
             for (int i = 0; i < 8; ++i) {
                 const glm::vec3 start(-1.2f + static_cast<float>(i % 2) * 0.51f,
                                       0.25f + 0.5f * static_cast<float>(i / 4),
                                       -0.25f + static_cast<float>(i % 4 / 2) * 0.51f);
                 moved = std::max(moved, glm::length(s.At("Pile" + std::to_string(i)) - start));
             }
             EXPECT_GT(moved, 0.05f);
             EXPECT_LT(s.At("Link2").y, 2.0f);
         }},
        {"the engine's calls wake sleeping bodies and their piles",
         [](TwinScene& s) {
             s.Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
             Pile(s, {0, 0, 0}, 2, 2, "Pile");
             s.Ball("Pushed", {-3, 0.3f, 0}, 0.3f);
             s.Ball("Spun", {-3, 0.3f, 3}, 0.3f);
             s.Ball("Moved", {-3, 0.3f, -3}, 0.3f);
             for (const char* name : {"Pushed", "Spun", "Moved"})
                 s.BodyOf(name)->Sleep();
         },
         [](TwinScene& s, int step) {
             if (step == 10)
                 s.BodyOf("Pushed")->AddForce({300, 0, 0});
             if (step == 20)
                 s.BodyOf("Spun")->SetAngularVelocity({0, 0, -20});
             if (step == 30)
                 s.objects.at("Moved")->GetTransform()->SetPosition({-3, 2, -3});
             if (step == 40)
                 s.BodyOf("Pile2")->SetVelocity({0, 3, 0});
         },
         200,
         [](TwinScene& s) {
             EXPECT_GT(s.At("Pushed").x, -2.5f);
             EXPECT_GT(s.At("Spun").x, -2.5f);
             EXPECT_NEAR(s.At("Moved").y, 0.3f, 0.05f);
             EXPECT_GT(s.At("Pile0").y, 0.2f);
         }},
    };
}

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class AwakeStepTest : public ::testing::TestWithParam<StepCase> {
protected:
    void TearDown() override { engine::LayerMask::ResetToDefaults(); }
};

TEST_P(AwakeStepTest, EndsWhereBulletsFullStepEnds) {
    const StepCase& c = GetParam();
    TwinScene narrowed(true), full(false);
    c.build(narrowed);
    c.build(full);
    for (int step = 0; step < c.steps; ++step) {
        c.act(narrowed, step);
        c.act(full, step);
        narrowed.world.Step();
        full.world.Step();
        ASSERT_TRUE(narrowed.Bullet().AwakeListComplete()) << "after step " << step;
    }
    for (auto& [name, object] : narrowed.objects) {
        if (!full.objects.at(name) || object->IsDestroyed())
            continue;
        const glm::vec3 a = object->GetTransform()->Position();
        const glm::vec3 b = full.At(name);
        // The same work in the same order: the same numbers.
        EXPECT_EQ(a.x, b.x) << name;
        EXPECT_EQ(a.y, b.y) << name;
        EXPECT_EQ(a.z, b.z) << name;
        if (auto* body = object->GetComponent<Rigidbody>()) {
            EXPECT_EQ(body->IsSleeping(), full.BodyOf(name)->IsSleeping()) << name;
        }
    }
    c.check(narrowed);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AwakeStepTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

using physics_test::PhysicsTest;
using physics_test::TriggerLog;

// A static trigger keeps watching resting food: one that sleeps inside it has entered, and leaves
// when moved out; a kinematic sensor passing over sleeping food meets each item and parts from it.
// The resting items cost the step nothing: with all of them asleep, only the zone, the sensor and
// its body are visited.
TEST_F(PhysicsTest, TriggersMeetSleepingFoodAndSleepersCostTheStepNothing) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto* zone = Box("Zone", {0, 0.5f, 0}, {2, 1, 2}, true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    std::vector<GameObject*> food;
    for (int i = 0; i < 40; ++i) {
        auto* item = Ball(
            "Food" + std::to_string(i),
            {static_cast<float>(i % 10) * 0.6f - 0.3f, 0.25f, static_cast<float>(i / 10) * 0.6f + 4}, 0.25f);
        item->GetComponent<Rigidbody>()->Sleep();
        food.push_back(item);
    }
    auto* inside = Ball("Inside", {0, 0.25f, 0}, 0.25f);
    inside->GetComponent<Rigidbody>()->Sleep();
    auto* sensor = Ball("Sensor", {-3, 0.35f, 4.6f}, 0.3f, true);
    sensor->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    auto* sensorLog = sensor->AddComponent<TriggerLog>();
    Seconds(0.2);
    EXPECT_EQ(zoneLog->events, std::vector<std::string>{"enter:Inside"});
    EXPECT_TRUE(inside->GetComponent<Rigidbody>()->IsSleeping());
    auto& bullet = DynamicsOf(&Physics().BulletWorld());
    // The zone and the sensor (and its kinematic body) are all that is awake.
    EXPECT_LE(bullet.AwakeCount(), 3);

    // The sensor sweeps along the second row of food, clear of the floor, and away.
    for (int i = 0; i < 120; ++i) {
        sensor->GetTransform()->Translate({0.1f, 0, 0}, true);
        world.Step();
        ASSERT_TRUE(bullet.AwakeListComplete());
    }
    int entered = 0, exited = 0;
    for (const std::string& event : sensorLog->events)
        (event.rfind("enter:", 0) == 0 ? entered : exited) += 1;
    EXPECT_EQ(entered, 10);
    EXPECT_EQ(exited, 10);

    inside->GetTransform()->SetPosition({0, 0.25f, -3});
    Seconds(0.2);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Inside", "exit:Inside"}));
}

// Queries see sleeping bodies, and a destroyed sleeper leaves them and the step.
TEST_F(PhysicsTest, RaysHitSleepingBodiesAndDestroyedSleepersAreGone) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto* sleeper = Ball("Sleeper", {2, 0.5f, 0}, 0.5f);
    auto* behind = Ball("Behind", {4, 0.5f, 0}, 0.5f);
    sleeper->GetComponent<Rigidbody>()->Sleep();
    behind->GetComponent<Rigidbody>()->Sleep();
    Seconds(0.2);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, hit, 10));
    EXPECT_EQ(hit.transform, sleeper->GetTransform());
    EXPECT_EQ(engine::Physics::RaycastAll({0, 0.5f, 0}, {1, 0, 0}, 10).size(), 2u);

    GameObject::Destroy(sleeper);
    Seconds(0.1);
    auto& bullet = DynamicsOf(&Physics().BulletWorld());
    EXPECT_TRUE(bullet.AwakeListComplete());
    ASSERT_TRUE(engine::Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, hit, 10));
    EXPECT_EQ(hit.transform, behind->GetTransform());
    EXPECT_TRUE(behind->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(Physics().BulletWorld().getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs(),
              1);
}

}  // namespace awake_step_test
