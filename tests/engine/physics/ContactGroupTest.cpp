#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Rigidbody;

namespace {

using Events = std::vector<std::string>;

// The Bullet object of a collider that is a physics object of its own (a trigger).
const btCollisionObject* ObjectOf(engine::PhysicsWorld& physics, const engine::Collider* collider) {
    const btCollisionObjectArray& objects = physics.BulletWorld().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        if (objects[i]->getUserPointer() == collider)
            return objects[i];
    return nullptr;
}

}  // namespace

// A ball dropped onto a resting ball lands on it unless the two are in different non-zero contact
// groups, when it falls through to the floor; group 0 meets every group.
TEST_F(PhysicsTest, BallsInDifferentContactGroupsPassThroughEachOther) {
    struct Case {
        std::uint32_t lower, upper;
        bool meet;
    };
    const Case cases[] = {{0, 0, true}, {0, 4, true}, {4, 0, true}, {4, 4, true}, {4, 5, false}};
    for (const Case& c : cases) {
        engine::testing::TestWorld fresh(0.02);
        auto* floor = fresh.Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
        auto ball = [&](const char* name, float y, std::uint32_t group) {
            auto* go = fresh.Create(name);
            go->GetTransform()->SetPosition({0, y, 0});
            go->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
            go->AddComponent<Rigidbody>()->SetContactGroup(group);
            return go;
        };
        ball("Lower", 0.25f, c.lower);
        auto* upper = ball("Upper", 1.0f, c.upper);
        fresh.Step(100);
        const float y = upper->GetTransform()->Position().y;
        SCOPED_TRACE(testing::Message() << "groups " << c.lower << " and " << c.upper);
        if (c.meet)
            EXPECT_NEAR(y, 0.75f, 0.05f);
        else
            EXPECT_NEAR(y, 0.25f, 0.05f);
    }
}

// A group's members keep meeting as members come and go: a ball dropped onto the group's survivor
// lands on it, whether the survivor joined first or second, and a group emptied and refilled
// starts over.
TEST_F(PhysicsTest, AContactGroupKeepsMeetingAsItsMembersComeAndGo) {
    for (const bool firstLeaves : {true, false}) {
        SCOPED_TRACE(firstLeaves ? "the first member leaves" : "the second member leaves");
        engine::testing::TestWorld fresh(0.02);
        auto* floor = fresh.Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
        auto ball = [&](const char* name, glm::vec3 at) {
            auto* go = fresh.Create(name);
            go->GetTransform()->SetPosition(at);
            go->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
            go->AddComponent<Rigidbody>()->SetContactGroup(4);
            return go;
        };
        auto* first = ball("First", {0, 0.25f, 0});
        auto* second = ball("Second", {2, 0.25f, 0});
        fresh.Step(5);
        engine::GameObject::Destroy(firstLeaves ? first : second);
        fresh.Step(5);
        const glm::vec3 survivor = (firstLeaves ? second : first)->GetTransform()->Position();
        auto* dropped = ball("Dropped", survivor + glm::vec3(0, 0.75f, 0));
        fresh.Step(100);
        EXPECT_NEAR(dropped->GetTransform()->Position().y, 0.75f, 0.05f);
        // Emptied and refilled: the group's new pair meets as the first pair did.
        engine::GameObject::Destroy(firstLeaves ? second : first);
        engine::GameObject::Destroy(dropped);
        fresh.Step(2);
        ball("Lower", {-2, 0.25f, 0});
        auto* upper = ball("Upper", {-2, 1.0f, 0});
        fresh.Step(100);
        EXPECT_NEAR(upper->GetTransform()->Position().y, 0.75f, 0.05f);
    }
}

// Overlapping bodies of different groups make no broadphase pair at all, and changing a live
// body's group takes effect at the next step.
TEST_F(PhysicsTest, OverlappingBodiesOfDifferentGroupsCostNoPairUntilTheyShareOne) {
    Physics().SetGravity({0, 0, 0});
    auto* a = Ball("A", {0, 0, 0}, 0.5f);
    auto* b = Ball("B", {0.1f, 0, 0}, 0.5f);
    a->GetComponent<Rigidbody>()->SetContactGroup(1);
    b->GetComponent<Rigidbody>()->SetContactGroup(2);
    world.Step(3);
    btOverlappingPairCache* pairs = Physics().BulletWorld().getBroadphase()->getOverlappingPairCache();
    EXPECT_EQ(pairs->getNumOverlappingPairs(), 0);
    EXPECT_NEAR(glm::distance(a->GetTransform()->Position(), b->GetTransform()->Position()), 0.1f, 1e-3f);
    b->GetComponent<Rigidbody>()->SetContactGroup(1);
    world.Step(10);
    EXPECT_EQ(pairs->getNumOverlappingPairs(), 1);
    EXPECT_GT(glm::distance(a->GetTransform()->Position(), b->GetTransform()->Position()), 0.3f);
}

// A trigger riding on a body sleeps with it (resting items cost no bounds updates), still reports
// an active body entering it, and wakes with the body.
TEST_F(PhysicsTest, ARidingTriggerSleepsWithItsBodyAndStillSensesVisitors) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* item = Ball("Item", {0, 0.25f, 0}, 0.25f);
    auto* sensor = item->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(0.4f);
    sensor->SetIsTrigger(true);
    sensor->SetExcludeLayers(engine::LayerMask(1u << 0));  // the floor's layer, as food's sensors do
    auto* log = item->AddComponent<TriggerLog>();
    auto* body = item->GetComponent<Rigidbody>();
    world.StepUntil([&] { return body->IsSleeping(); });
    ASSERT_TRUE(body->IsSleeping());
    world.Step();
    const btCollisionObject* object = ObjectOf(Physics(), sensor);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->isActive());

    auto* visitor = Ball("Visitor", {-2, 0.25f, 0}, 0.1f, true);
    visitor->SetLayer(engine::LayerMask::NameToLayer("Player"));
    for (int i = 0; i < 15 && log->events.empty(); ++i) {
        visitor->GetTransform()->Translate({0.1f, 0, 0}, true);
        world.Step();
    }
    EXPECT_EQ(log->events, std::vector<std::string>{"enter:Visitor"});

    body->WakeUp();
    EXPECT_TRUE(object->isActive());
    body->Sleep();
    EXPECT_FALSE(object->isActive());
}

// Food piled on one spot: bodies alone in their groups and sensors that ignore their own layer
// overlap each other without one pair among them, yet every body still meets the floor, an
// ungrouped body, a visitor's trigger and ray casts.
TEST_F(PhysicsTest, OverlappingGroupedFoodMeetsEverythingButItself) {
    const int food = engine::LayerMask::NameToLayer("Edible");
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    std::vector<engine::GameObject*> items;
    for (int i = 0; i < 40; ++i) {
        auto* item = Ball("Item", {0, 0.25f, 0}, 0.25f);
        item->SetLayer(food);
        auto* sensor = item->AddComponent<engine::SphereCollider>();
        sensor->SetRadius(0.3f);
        sensor->SetIsTrigger(true);
        sensor->SetExcludeLayers(engine::LayerMask((1u << food) | 1u));
        item->GetComponent<Rigidbody>()->SetContactGroup(static_cast<std::uint32_t>(i + 1));
        items.push_back(item);
    }
    world.Step(2);
    btOverlappingPairCache* pairs = Physics().BulletWorld().getBroadphase()->getOverlappingPairCache();
    // Only each body and the floor.
    EXPECT_EQ(pairs->getNumOverlappingPairs(), 40);

    // An ungrouped ball dropped on the spot lands on the pile, and a visitor's trigger senses it.
    auto* lid = Ball("Lid", {0, 1.5f, 0}, 0.25f);
    lid->SetLayer(food);
    auto* visitor = Box("Visitor", {0, 0.25f, 0}, {1, 0.5f, 1}, true);
    visitor->SetLayer(engine::LayerMask::NameToLayer("Player"));
    auto* log = visitor->AddComponent<TriggerLog>();
    Seconds(1.5);
    EXPECT_NEAR(lid->GetTransform()->Position().y, 0.75f, 0.05f);
    for (auto* item : items)
        EXPECT_NEAR(item->GetTransform()->Position().y, 0.25f, 0.05f);
    // Each item's solid collider and its sensor.
    EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "enter:Item"), 80);

    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({-3, 0.25f, 0}, {1, 0, 0}, hit, 10, engine::LayerMask(1u << food)));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Item");
}

// Sensors that ignore their own layer and bodies alone in their groups share that layer's side of
// the broadphase, where they are never tested against each other; when they move to another layer
// they meet what their new layers meet: a body a sensor no longer excludes, two sensors each other.
TEST_F(PhysicsTest, FoodThatChangesLayerMeetsWhatItsNewLayerMeets) {
    const int food = engine::LayerMask::NameToLayer("Edible");
    const int other = engine::LayerMask::NameToLayer("Player");
    for (const bool bodyMoves : {true, false}) {
        SCOPED_TRACE(bodyMoves ? "a grouped body moves" : "two sensors move");
        engine::testing::TestWorld fresh(0.02);
        fresh.GetWorld().Service<engine::PhysicsWorld>().SetGravity({0, 0, 0});
        // A sensor riding on a kinematic body, on the food layer and ignoring it.
        const auto sensor = [&](const char* name) {
            auto* go = fresh.Create(name);
            go->SetLayer(food);
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            auto* box = go->AddComponent<engine::BoxCollider>();
            box->SetSize({1, 1, 1});
            box->SetIsTrigger(true);
            box->SetExcludeLayers(engine::LayerMask(1u << food));
            return go;
        };
        auto* watcher = sensor("Watcher");
        auto* log = watcher->AddComponent<TriggerLog>();
        engine::GameObject* visitor = nullptr;
        if (bodyMoves) {
            visitor = fresh.Create("Item");
            visitor->SetLayer(food);
            visitor->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
            visitor->AddComponent<Rigidbody>()->SetContactGroup(7);
        } else {
            visitor = sensor("Sensor");
        }
        fresh.Step(3);
        EXPECT_TRUE(log->events.empty());
        visitor->SetLayer(other);
        if (!bodyMoves)
            watcher->SetLayer(other);
        fresh.Step(3);
        EXPECT_EQ(log->events, Events{"enter:" + visitor->Name()});
    }
}

// A fast ball sweeps against a thin wall even when the wall shares a side of the broadphase with
// sensors that a sweep never needs; without continuous collision the ball passes through.
TEST_F(PhysicsTest, AFastBallSweepsAgainstAWallBesideFoodSensors) {
    const int food = engine::LayerMask::NameToLayer("Edible");
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        engine::testing::TestWorld fresh(0.02);
        fresh.GetWorld().Service<engine::PhysicsWorld>().SetGravity({0, 0, 0});
        const auto ignoringFood = [&](const char* name, glm::vec3 position, glm::vec3 size, bool trigger) {
            auto* go = fresh.Create(name);
            go->SetLayer(food);
            go->GetTransform()->SetPosition(position);
            auto* box = go->AddComponent<engine::BoxCollider>();
            box->SetSize(size);
            box->SetIsTrigger(trigger);
            box->SetExcludeLayers(engine::LayerMask(1u << food));
        };
        ignoringFood("Wall", {0, 0, 0}, {0.1f, 4, 4}, false);
        for (int i = 0; i < 5; ++i)
            ignoringFood("Sensor", {0, 0, 0}, {1, 1, 1}, true);
        auto* ball = fresh.Create("Ball");
        ball->GetTransform()->SetPosition({-2, 0, 0});
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
        auto* body = ball->AddComponent<Rigidbody>();
        if (continuous)
            body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
        body->SetVelocity({60, 0, 0});
        fresh.Step(10);
        if (continuous)
            EXPECT_LT(ball->GetTransform()->Position().x, 0.0f);
        else
            EXPECT_GT(ball->GetTransform()->Position().x, 1.0f);
    }
}
