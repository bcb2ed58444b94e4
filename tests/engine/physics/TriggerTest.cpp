#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Rigidbody;

namespace {
using Events = std::vector<std::string>;
}

// A kinematic ball walked through a static trigger area: one enter and one exit on each side.
TEST_F(PhysicsTest, KinematicBodyThroughStaticTriggerGivesEnterAndExitOnBothObjects) {
    auto* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* areaLog = area->AddComponent<TriggerLog>();
    auto* head = Ball("Head", {-3, 0, 0}, 0.25f, true);
    auto* headLog = head->AddComponent<TriggerLog>();
    for (int i = 0; i < 60; ++i) {
        head->GetTransform()->Translate({0.1f, 0, 0}, true);
        world.Step();
        if (i == 30) {
            EXPECT_EQ(areaLog->events, Events{"enter:Head"});
            EXPECT_EQ(Physics().TriggerPairCount(), 1u);
        }
    }
    EXPECT_EQ(areaLog->events, (Events{"enter:Head", "exit:Head"}));
    EXPECT_EQ(headLog->events, (Events{"enter:Area", "exit:Area"}));
    EXPECT_EQ(Physics().TriggerPairCount(), 0u);
}

// A trigger carried by a dynamic body meets a static wall (an edible touching a wall) and a
// dynamic body falls into a static trigger; a pair of two static colliders reports nothing.
TEST_F(PhysicsTest, TriggersMeetStaticAndDynamicCollidersButNotStaticPairs) {
    auto* wall = Box("Wall", {0, 0, 3}, {10, 10, 0.5f});
    auto* wallLog = wall->AddComponent<TriggerLog>();
    auto* edible = Ball("Edible", {0, 0, 0}, 0.3f);
    edible->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* sensor = edible->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(0.6f);
    sensor->SetIsTrigger(true);
    auto* edibleLog = edible->AddComponent<TriggerLog>();
    edible->GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});

    auto* zone = Box("Zone", {10, -2, 0}, {2, 2, 2}, true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Ball("Faller", {10, 2, 0}, 0.25f);
    auto* staticNeighbour = Box("Static", {10, -2, 0}, {1, 1, 1});
    auto* staticLog = staticNeighbour->AddComponent<TriggerLog>();

    Seconds(1.5);
    EXPECT_EQ(wallLog->events, Events{"enter:Edible"});
    EXPECT_EQ(edibleLog->events, Events{"enter:Wall"});
    EXPECT_EQ(zoneLog->events.front(), "enter:Faller");
    EXPECT_TRUE(staticLog->events.empty());
    // The edible's own solid collider never triggers its own sensor.
    for (const auto& e : edibleLog->events)
        EXPECT_NE(e, "enter:Edible");
}

TEST_F(PhysicsTest, DestroyOrDeactivateWhileInsideEndsThePairSilently) {
    auto* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* areaLog = area->AddComponent<TriggerLog>();
    auto* a = Ball("A", {0, 0, 0}, 0.25f, true);
    auto* b = Ball("B", {0.5f, 0, 0}, 0.25f, true);
    auto* bLog = b->AddComponent<TriggerLog>();
    world.Step(2);
    ASSERT_EQ(areaLog->events.size(), 2u);
    ASSERT_EQ(Physics().TriggerPairCount(), 2u);

    engine::GameObject::Destroy(a);
    b->SetActive(false);
    world.Step(10);
    // No exit into objects on their way out, and nothing later from the stale pairs.
    EXPECT_EQ(areaLog->events.size(), 2u);
    EXPECT_EQ(bLog->events, Events{"enter:Area"});
    EXPECT_EQ(Physics().TriggerPairCount(), 0u);

    // Back inside the area, it enters afresh; walking out then gives the usual exit.
    b->SetActive(true);
    world.Step(2);
    EXPECT_EQ(areaLog->events.back(), "enter:B");
    EXPECT_EQ(bLog->events, (Events{"enter:Area", "enter:Area"}));
    b->GetTransform()->SetPosition({5, 0, 0});
    world.Step(2);
    EXPECT_EQ(areaLog->events.back(), "exit:B");
    EXPECT_EQ(bLog->events.back(), "exit:Area");

    // Disabling only the area's collider ends its pairs the same way.
    b->GetTransform()->SetPosition({0, 0, 0});
    world.Step(2);
    const std::size_t heard = areaLog->events.size();
    area->GetComponent<engine::Collider>()->SetEnabled(false);
    world.Step(3);
    EXPECT_EQ(areaLog->events.size(), heard);
    EXPECT_EQ(Physics().TriggerPairCount(), 0u);
}

TEST_F(PhysicsTest, DestroyingTheTriggerInsideItsOwnCallbackIsSafe) {
    struct SelfDestroying : engine::Component {
        int* enters = nullptr;
        void OnTriggerEnter(engine::Collider&) override {
            ++*enters;
            engine::GameObject::DestroyImmediate(GetGameObject());
        }
    };
    auto* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* log = Ball("Visitor", {0, 0, 0}, 0.25f, true)->AddComponent<TriggerLog>();
    int enters = 0;
    area->AddComponent<SelfDestroying>()->enters = &enters;
    world.Step();
    EXPECT_EQ(enters, 1);
    // Whichever side heard first, the visitor hears at most the enter and never an exit.
    if (!log->events.empty()) {
        EXPECT_EQ(log->events, Events{"enter:Area"});
    }
    EXPECT_EQ(Physics().TriggerPairCount(), 0u);
    const std::size_t heard = log->events.size();
    world.Step(5);
    EXPECT_EQ(log->events.size(), heard);
}

TEST_F(PhysicsTest, IgnoredLayersRaiseNoTriggers) {
    auto* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    area->SetLayer(engine::LayerMask::NameToLayer("Area"));
    auto* log = area->AddComponent<TriggerLog>();
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f, true);
    ball->SetLayer(engine::LayerMask::NameToLayer("Edible"));
    Physics().IgnoreLayerCollision(engine::LayerMask::NameToLayer("Area"),
                                   engine::LayerMask::NameToLayer("Edible"));
    world.Step(3);
    EXPECT_TRUE(log->events.empty());
    Physics().IgnoreLayerCollision(engine::LayerMask::NameToLayer("Area"),
                                   engine::LayerMask::NameToLayer("Edible"), false);
    ball->GetTransform()->Translate({0.01f, 0, 0}, true);
    world.Step(3);
    EXPECT_EQ(log->events, Events{"enter:Ball"});
}

// Food in a pile: each item's sensor excludes the food layer, so the sensors of neighbouring items
// and bodies make no pairs with it, while the sensor still meets a wall.
TEST_F(PhysicsTest, ASensorExcludingALayerPairsWithNothingOnIt) {
    const int food = engine::LayerMask::NameToLayer("Edible");
    auto* wall = Box("Wall", {0, 0, 0.6f}, {4, 4, 0.2f});
    auto* wallLog = wall->AddComponent<TriggerLog>();
    std::vector<TriggerLog*> logs;
    for (int i = 0; i < 3; ++i) {
        auto* item = Ball("Item" + std::to_string(i), {0.4f * static_cast<float>(i), 0, 0}, 0.3f);
        item->SetLayer(food);
        item->GetComponent<Rigidbody>()->SetUseGravity(false);
        auto* sensor = item->AddComponent<engine::SphereCollider>();
        sensor->SetRadius(0.7f);
        sensor->SetIsTrigger(true);
        sensor->SetExcludeLayers(engine::LayerMask(1u << food));
        EXPECT_EQ(sensor->ExcludeLayers(), engine::LayerMask(1u << food));
        logs.push_back(item->AddComponent<TriggerLog>());
    }
    world.Step(3);
    for (TriggerLog* log : logs)
        EXPECT_EQ(log->events, Events{"enter:Wall"});
    EXPECT_EQ(wallLog->events.size(), 3u);
    EXPECT_EQ(Physics().TriggerPairCount(), 3u);
}

TEST_F(PhysicsTest, TriggerOnAChildReportsToTheBodyObjectToo) {
    auto* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* character = Ball("Character", {-5, 0, 0}, 0.25f, true);
    auto* characterLog = character->AddComponent<TriggerLog>();
    auto* mouth = world.Create("Mouth", character->GetTransform());
    mouth->GetTransform()->SetLocalPosition({1, 0, 0});
    auto* detector = mouth->AddComponent<engine::SphereCollider>();
    detector->SetRadius(0.5f);
    detector->SetIsTrigger(true);
    auto* mouthLog = mouth->AddComponent<TriggerLog>();
    area->AddComponent<TriggerLog>();
    character->GetTransform()->SetPosition({-2.2f, 0, 0});  // only the mouth reaches the area
    world.Step(2);
    EXPECT_EQ(mouthLog->events, Events{"enter:Area"});
    EXPECT_EQ(characterLog->events, Events{"enter:Area"});
    EXPECT_EQ(detector->AttachedRigidbody(), character->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, TheTouchingPartOfACompoundBodyIsTheOneReported) {
    // Both creation orders, so the body is once the first and once the second object of the pair.
    for (bool areaFirst : {true, false}) {
        engine::GameObject* area = areaFirst ? Box("Area", {0, 0, 0}, {2, 2, 2}, true) : nullptr;
        auto* body = Ball("Body", {-3, 0, 0}, 0.25f, true);
        auto* arm = world.Create("Arm", body->GetTransform());
        arm->GetTransform()->SetLocalPosition({2, 0, 0});  // reaches into the area; the body does not
        arm->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        if (!area)
            area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
        auto* areaLog = area->AddComponent<TriggerLog>();
        world.Step(2);
        EXPECT_EQ(areaLog->events, Events{"enter:Arm"}) << (areaFirst ? "area first" : "body first");
        engine::GameObject::DestroyImmediate(body);
        engine::GameObject::DestroyImmediate(area);
        world.Step();
    }
}

TEST_F(PhysicsTest, AStaticTriggerMovedUnderABodyRidesWithIt) {
    auto* wall = Box("Wall", {5, 0, 0}, {1, 4, 4});
    auto* wallLog = wall->AddComponent<TriggerLog>();
    auto* sensor = Box("Sensor", {0, 0, 0}, {1, 1, 1}, true);
    auto* carrier = Ball("Carrier", {0, 0, 0}, 0.2f, true);
    world.Step();
    sensor->GetTransform()->SetParent(carrier->GetTransform());
    world.Step();
    EXPECT_EQ(sensor->GetComponent<engine::Collider>()->AttachedRigidbody(),
              carrier->GetComponent<Rigidbody>());
    // Static against static would never meet; riding on the body, the sensor reaches the wall.
    carrier->GetTransform()->SetPosition({4, 0, 0});
    world.Step(2);
    EXPECT_EQ(wallLog->events, Events{"enter:Sensor"});
}
