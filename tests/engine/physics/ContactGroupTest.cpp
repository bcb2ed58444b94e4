#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Rigidbody;

namespace {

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
