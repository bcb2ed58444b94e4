#include <algorithm>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SlotPool.h"
#include "engine/testing/AllocationCounter.h"

using namespace physics_test;
using engine::Rigidbody;

TEST_F(PhysicsTest, DynamicBodyFallsAndComesToRestOnTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    world.Step(10);
    const float early = ball->GetTransform()->Position().y;
    EXPECT_LT(early, 3.0f);
    EXPECT_LT(ball->GetComponent<Rigidbody>()->Velocity().y, 0.0f);
    Seconds(3);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->Velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, GravityFlagAndFrozenAxesHoldTheBody) {
    auto* floating = Ball("Floating", {0, 3, 0}, 0.5f);
    floating->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* frozen = Ball("Frozen", {5, 3, 0}, 0.5f);
    auto* frozenBody = frozen->GetComponent<Rigidbody>();
    frozenBody->SetConstraints(engine::RigidbodyConstraints::FreezePositionY);
    frozenBody->SetVelocity({1, 0, 0});
    Seconds(1);
    EXPECT_NEAR(floating->GetTransform()->Position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(frozen->GetTransform()->Position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(frozen->GetTransform()->Position().x, 6.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto* pusher = Ball("Pusher", {-2, 0.5f, 0}, 0.5f, true);
    auto* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
    ball->GetComponent<Rigidbody>()->SetMass(0.2f);
    Seconds(0.5);
    for (int i = 0; i < 100; ++i) {
        pusher->GetTransform()->Translate({0.04f, 0, 0}, true);
        world.Step();
    }
    EXPECT_NEAR(pusher->GetComponent<Rigidbody>()->Position().x, 2.0f, 1e-4f);
    EXPECT_GT(ball->GetTransform()->Position().x, 2.5f);
    EXPECT_NEAR(pusher->GetTransform()->Position().y, 0.5f, 1e-5f);
}

// Drag slows an awake body by the per-step factor 1 / (1 + step * drag); a body put to sleep stays
// where it is until something knocks it, and then moves off.
TEST_F(PhysicsTest, DragSlowsAwakeBodiesAndAKnockedSleeperMovesOff) {
    struct Case {
        float drag, speedAfterOneSecond;
    };
    // 50 steps of 0.02 s from 10 m/s.
    const Case cases[] = {{0.0f, 10.0f}, {1.0f, 3.715f}, {5.0f, 0.087f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag);
        auto* ball = Ball("Coasting", {0, 50, 0}, 0.5f);
        auto* body = ball->GetComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetDrag(c.drag);
        body->SetVelocity({10, 0, 0});
        Seconds(1);
        EXPECT_NEAR(body->Velocity().x, c.speedAfterOneSecond, 0.01f + 0.01f * c.speedAfterOneSecond);
        engine::GameObject::DestroyImmediate(ball);
    }

    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto* sleeper = Ball("Sleeper", {0, 0.5f, 0}, 0.5f);
    auto* body = sleeper->GetComponent<Rigidbody>();
    body->Sleep();
    Seconds(0.5);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_NEAR(sleeper->GetTransform()->Position().x, 0.0f, 1e-5f);
    auto* pusher = Ball("Pusher", {-2, 0.5f, 0}, 0.5f, true);
    for (int i = 0; i < 50; ++i) {
        pusher->GetTransform()->Translate({0.05f, 0, 0}, true);
        world.Step();
    }
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_GT(sleeper->GetTransform()->Position().x, 1.0f);
    EXPECT_NEAR(sleeper->GetTransform()->Position().y, 0.5f, 0.05f);
}

// A kinematic body moved by its Transform moves at the speed it is moved: a crate resting on a
// platform that slides along is carried with it by friction, and the platform reports that speed.
TEST_F(PhysicsTest, AKinematicPlatformCarriesWhatRestsOnIt) {
    auto* platform = Box("Platform", {0, -0.25f, 0}, {6, 0.5f, 6});
    auto* platformBody = platform->AddComponent<Rigidbody>();
    platformBody->SetIsKinematic(true);
    auto* crate = Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>();
    Seconds(0.5);
    for (int i = 0; i < 50; ++i) {
        platform->GetTransform()->Translate({0.02f, 0, 0}, true);
        world.Step();
    }
    EXPECT_NEAR(platformBody->Velocity().x, 1.0f, 0.05f);
    EXPECT_NEAR(crate->GetTransform()->Position().x, 1.0f, 0.15f);
    EXPECT_NEAR(crate->GetTransform()->Position().y, 0.25f, 0.05f);
}

// Sphere colliders of one world radius share one shape; one whose scale changes gets a shape of
// its new size, and the others keep theirs.
TEST_F(PhysicsTest, SpheresOfOneSizeShareAShapeUntilOneIsRescaled) {
    Physics().SetGravity({0, 0, 0});
    std::vector<engine::GameObject*> balls;
    for (int i = 0; i < 3; ++i)
        balls.push_back(Ball("Ball" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, 0.25f));
    auto* large = Ball("Large", {0, 0, 4}, 0.25f);
    large->GetTransform()->SetLocalScale(glm::vec3(2));
    world.Step();
    const auto shapeOf = [](engine::GameObject* ball) {
        return static_cast<const btSphereShape*>(
            ball->GetComponent<Rigidbody>()->BulletBody()->getCollisionShape());
    };
    EXPECT_EQ(shapeOf(balls[0]), shapeOf(balls[1]));
    EXPECT_EQ(shapeOf(balls[0]), shapeOf(balls[2]));
    EXPECT_NE(shapeOf(large), shapeOf(balls[0]));
    EXPECT_FLOAT_EQ(shapeOf(large)->getRadius(), 0.5f);

    balls[1]->GetTransform()->SetLocalScale(glm::vec3(3));
    world.Step();
    EXPECT_NE(shapeOf(balls[1]), shapeOf(balls[0]));
    EXPECT_FLOAT_EQ(shapeOf(balls[1])->getRadius(), 0.75f);
    EXPECT_EQ(shapeOf(balls[0]), shapeOf(balls[2]));
    EXPECT_FLOAT_EQ(shapeOf(balls[0])->getRadius(), 0.25f);
    // Each is hit where its own size puts its surface.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({2, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.distance, 5.0f - 0.75f, 1e-3f);
    ASSERT_TRUE(engine::Physics::Raycast({4, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.distance, 5.0f - 0.25f, 1e-3f);

    // A shape no other collider holds is resized in place, and a ball made later at its old size
    // gets a shape of that size, not the resized one.
    const btSphereShape* before = shapeOf(large);
    large->GetTransform()->SetLocalScale(glm::vec3(4));
    world.Step();
    EXPECT_EQ(shapeOf(large), before);
    EXPECT_FLOAT_EQ(shapeOf(large)->getRadius(), 1.0f);
    auto* late = Ball("Late", {0, 0, -4}, 0.5f);
    world.Step();
    EXPECT_FLOAT_EQ(shapeOf(late)->getRadius(), 0.5f);
}

// Bodies leave Bullet's list of moving bodies by their place in it, in any order, and the list
// keeps exactly the bodies left, which still fall.
TEST_F(PhysicsTest, BodiesLeaveInAnyOrderAndTheRestStillMove) {
    std::vector<engine::GameObject*> balls;
    for (int i = 0; i < 12; ++i)
        balls.push_back(Ball("Ball" + std::to_string(i), {1.5f * static_cast<float>(i), 5, 0}, 0.25f));
    world.Step();
    for (const int i : {0, 11, 5, 6, 1})
        engine::GameObject::DestroyImmediate(balls[static_cast<std::size_t>(i)]);
    balls[3]->GetComponent<Rigidbody>()->SetMass(2.0f);  // rebuilt: leaves and joins again
    world.Step();
    engine::GameObject::DestroyImmediate(balls[10]);
    const auto& moving = Physics().BulletWorld().getNonStaticRigidBodies();
    std::vector<const btRigidBody*> held(moving.size());
    for (int i = 0; i < moving.size(); ++i)
        held[static_cast<std::size_t>(i)] = moving[i];
    std::vector<const btRigidBody*> left;
    for (const int i : {2, 3, 4, 7, 8, 9})
        left.push_back(balls[static_cast<std::size_t>(i)]->GetComponent<Rigidbody>()->BulletBody());
    std::sort(held.begin(), held.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(held, left);
    world.Step(30);
    for (const int i : {2, 3, 4, 7, 8, 9})
        EXPECT_LT(balls[static_cast<std::size_t>(i)]->GetTransform()->Position().y, 4.9f) << i;
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsIt) {
    auto* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    world.Step();
    ball->GetTransform()->SetPosition({10, 2, 0});
    world.Step();
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicSwitchStopsAndRestartsTheSimulation) {
    auto* ball = Ball("Ball", {0, 10, 0}, 0.5f);
    auto* body = ball->GetComponent<Rigidbody>();
    Seconds(0.5);
    body->SetIsKinematic(true);
    const float held = ball->GetTransform()->Position().y;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(ball->GetTransform()->Position().y, held);
    body->SetIsKinematic(false);
    Seconds(0.2);
    EXPECT_LT(ball->GetTransform()->Position().y, held - 0.1f);
}

TEST_F(PhysicsTest, ContinuousDetectionStopsAFastBodyAtAThinWall) {
    Box("Wall", {0, 0, 5}, {10, 10, 0.1f});
    auto* discrete = Ball("Discrete", {-2, 0, 0}, 0.1f);
    auto* continuous = Ball("Continuous", {2, 0, 0}, 0.1f);
    for (auto* go : {discrete, continuous}) {
        auto* body = go->GetComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 150});
    }
    continuous->GetComponent<Rigidbody>()->SetCollisionDetectionMode(
        engine::CollisionDetectionMode::Continuous);
    Seconds(0.2);
    EXPECT_GT(discrete->GetTransform()->Position().z, 6.0f);  // tunnelled through
    EXPECT_LT(continuous->GetTransform()->Position().z, 5.0f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->SetLayer(engine::LayerMask::NameToLayer("Floor"));
    auto* ghost = Ball("Ghost", {0, 1, 0}, 0.5f);
    ghost->SetLayer(engine::LayerMask::NameToLayer("Edible"));
    Physics().IgnoreLayerCollision(engine::LayerMask::NameToLayer("Floor"),
                                   engine::LayerMask::NameToLayer("Edible"));
    EXPECT_TRUE(Physics().GetIgnoreLayerCollision(10, 7));
    Seconds(1);
    EXPECT_LT(ghost->GetTransform()->Position().y, -1.0f);
}

TEST_F(PhysicsTest, ColliderBoundsFollowPoseAndScale) {
    struct Case {
        const char* name;
        glm::vec3 expectedExtents;
    };
    auto* boxGo = Box("Box", {1, 2, 3}, {2, 4, 6});
    boxGo->GetTransform()->SetLocalScale({2, 1, 1});
    auto* sphereGo = world.Create("Sphere");
    sphereGo->GetTransform()->SetPosition({0, 1, 0});
    sphereGo->GetTransform()->SetEulerAngles({0, 45, 0});
    sphereGo->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    auto* capsuleGo = world.Create("Capsule");
    auto* capsule = capsuleGo->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3);
    capsule->SetCenter({0, 1, 0});
    capsuleGo->GetTransform()->SetEulerAngles({0, 0, 90});  // lies along X

    const engine::Bounds box = boxGo->GetComponent<engine::Collider>()->GetBounds();
    EXPECT_EQ(box.center, glm::vec3(1, 2, 3));
    EXPECT_EQ(box.extents, glm::vec3(2, 2, 3));
    EXPECT_EQ(box.Min(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(box.Max(), glm::vec3(3, 4, 6));
    const engine::Bounds sphere = sphereGo->GetComponent<engine::Collider>()->GetBounds();
    EXPECT_NEAR(sphere.extents.x, 0.25f, 1e-6f);
    EXPECT_NEAR(sphere.Max().y, 1.25f, 1e-6f);
    const engine::Bounds cap = capsule->GetBounds();
    EXPECT_NEAR(cap.extents.x, 1.5f, 1e-5f);
    EXPECT_NEAR(cap.extents.y, 0.5f, 1e-5f);
    EXPECT_NEAR(std::abs(cap.center.x), 1.0f, 1e-5f);  // the centre offset turns with the object
}

TEST_F(PhysicsTest, DestroyingOrDeactivatingRemovesBodiesFromTheSimulation) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* a = Ball("A", {0, 3, 0}, 0.5f);
    auto* b = Ball("B", {3, 3, 0}, 0.5f);
    world.Step();
    EXPECT_EQ(Physics().BodyCount(), 2u);
    engine::GameObject::Destroy(a);
    b->SetActive(false);
    world.Step();
    EXPECT_EQ(Physics().BodyCount(), 0u);
    EXPECT_EQ(Physics().ColliderCount(), 1u);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({3, 10, 0}, {0, -1, 0}, &hit, 20, engine::LayerMask::Everything));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Floor");
    const float held = b->GetTransform()->Position().y;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(b->GetTransform()->Position().y, held);
    b->SetActive(true);
    Seconds(0.5);
    EXPECT_LT(b->GetTransform()->Position().y, held);
}

// A sync visits only what changed since the last one, yet every kind of change reaches the
// simulation: a parent carrying a collider, a layer changed on a body already in the world.
TEST_F(PhysicsTest, SyncsVisitOnlyChangedObjectsAndMissNoChange) {
    for (int i = 0; i < 40; ++i)
        Box("Crowd" + std::to_string(i), {100.0f + 2.0f * static_cast<float>(i), 0, 50}, {1, 1, 1});
    auto* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->SetLayer(engine::LayerMask::NameToLayer("Floor"));
    auto* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
    Physics().IgnoreLayerCollision(engine::LayerMask::NameToLayer("Floor"),
                                   engine::LayerMask::NameToLayer("Edible"));
    auto* carrier = world.Create("Carrier");
    auto* plate = Box("Plate", {0, 0, 5}, {1, 1, 0.2f});
    plate->GetTransform()->SetParent(carrier->GetTransform());
    world.Step();
    // The ball is awake and moving, but the step's own write-back queues nothing.
    EXPECT_EQ(Physics().QueuedCount(), 0u);

    carrier->GetTransform()->SetPosition({0, 0, -2});  // the plate now stands at z = 3
    EXPECT_EQ(Physics().QueuedCount(), 1u);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0.2f, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->GetGameObject(), plate);
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3f);
    EXPECT_EQ(Physics().QueuedCount(), 0u);

    Seconds(0.5);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.05f);  // resting on the floor
    ball->SetLayer(engine::LayerMask::NameToLayer("Edible"));
    Seconds(1);
    EXPECT_LT(ball->GetTransform()->Position().y, -1.0f);
}

TEST_F(PhysicsTest, NestedDynamicBodiesEachKeepTheirOwnSimulatedPose) {
    auto* child = Ball("Child", {2, 5, 0}, 0.3f);  // created first, so it is not first by accident
    auto* parent = Ball("Parent", {0, 5, 0}, 0.3f);
    child->GetTransform()->SetParent(parent->GetTransform());
    child->GetComponent<Rigidbody>()->SetUseGravity(false);
    parent->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3});
    Seconds(1);
    // The parent fell and slid; the child floated where it was, although its parent moved.
    EXPECT_LT(parent->GetTransform()->Position().y, 1.0f);
    EXPECT_NEAR(parent->GetTransform()->Position().z, 3.0f, 0.01f);
    const glm::vec3 childPosition = child->GetTransform()->Position();
    EXPECT_NEAR(glm::length(childPosition - glm::vec3(2, 5, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(childPosition - child->GetComponent<Rigidbody>()->Position()), 0.0f, 1e-4f);
}

// Bullet's bounds of an object's shape at its current pose.
static void BulletBounds(const btCollisionObject& object, btVector3& lo, btVector3& hi) {
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
}

TEST_F(PhysicsTest, ARescaledBodyKeepsItsBulletObjectsAndMatchesOneBuiltAtThatScale) {
    // Each kind of shape, alone on the body and offset from it (a compound shape), grown and then
    // shrunk to nothing (as swallowed food is): the same Bullet body and joint survive, and the
    // shape, mass properties and bounds are those of a body built at the final scale.
    enum class Kind { Box, Sphere, Capsule };
    struct Case {
        const char* name;
        Kind kind;
        glm::vec3 center;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {"box", Kind::Box, {0, 0, 0}, {2, 0.5f, 3}},
        {"sphere", Kind::Sphere, {0, 0, 0}, {1.5f, 1.5f, 1.5f}},
        {"capsule", Kind::Capsule, {0, 0, 0}, {0.5f, 2, 0.5f}},
        {"offset box", Kind::Box, {0, 1, 0}, {2, 2, 2}},
        {"shrunk sphere", Kind::Sphere, {0, 0, 0}, {0, 0, 0}},
    };
    auto make = [&](const Case& c, const std::string& name, glm::vec3 position) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        engine::Collider* collider = nullptr;
        switch (c.kind) {
            case Kind::Box:
                collider = go->AddComponent<engine::BoxCollider>();
                static_cast<engine::BoxCollider*>(collider)->SetSize({1, 2, 1});
                break;
            case Kind::Sphere:
                collider = go->AddComponent<engine::SphereCollider>();
                break;
            case Kind::Capsule:
                collider = go->AddComponent<engine::CapsuleCollider>();
                break;
        }
        collider->SetCenter(c.center);
        auto* body = go->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
        return go;
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scaled = make(c, std::string("Scaled ") + c.name, {x, 10, 0});
        auto* joint = scaled->AddComponent<engine::ConfigurableJoint>();
        Physics().SyncTransforms();
        btRigidBody* before = scaled->GetComponent<Rigidbody>()->BulletBody();
        ASSERT_NE(before, nullptr);
        scaled->GetTransform()->SetLocalScale(c.scale * 2.0f + glm::vec3(1));
        world.Step(1);
        scaled->GetTransform()->SetLocalScale(c.scale);
        world.Step(1);
        auto* reference = make(c, std::string("Reference ") + c.name, {x, 10, 0});
        reference->GetTransform()->SetLocalScale(c.scale);
        Physics().SyncTransforms();
        x += 20;

        btRigidBody* after = scaled->GetComponent<Rigidbody>()->BulletBody();
        const btRigidBody* built = reference->GetComponent<Rigidbody>()->BulletBody();
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(joint->IsBuilt());
        btVector3 lo, hi, refLo, refHi;
        BulletBounds(*after, lo, hi);
        BulletBounds(*built, refLo, refHi);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis] - lo[axis], refHi[axis] - refLo[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(after->getLocalInertia()[axis], built->getLocalInertia()[axis], 1e-3f)
                << "axis " << axis;
        }
        EXPECT_NEAR(after->getCcdMotionThreshold(), built->getCcdMotionThreshold(), 1e-5f);
    }
}

TEST_F(PhysicsTest, ATriggerThatGrowsKeepsItsPairsAndMeetsWhatItNowReaches) {
    // A static trigger and one riding on a body grow until they reach a ball beside them: the
    // ball enters once, and shrinking them back makes it leave once.
    for (bool riding : {false, true}) {
        SCOPED_TRACE(riding ? "riding" : "static");
        const float x = riding ? 50.0f : 0.0f;
        auto* sensor = Box(riding ? "Riding" : "Static", {x, 0, 0}, {1, 1, 1}, true);
        if (riding)
            sensor->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* log = sensor->AddComponent<TriggerLog>();
        auto* ball = Ball("Ball", {x + 2, 0, 0}, 0.25f);
        ball->GetComponent<Rigidbody>()->SetUseGravity(false);
        world.Step(2);
        EXPECT_TRUE(log->events.empty());
        sensor->GetTransform()->SetLocalScale(glm::vec3(4));
        world.Step(2);
        sensor->GetTransform()->SetLocalScale(glm::vec3(4.5f));
        world.Step(2);
        EXPECT_EQ(log->events, std::vector<std::string>({"enter:Ball"}));
        sensor->GetTransform()->SetLocalScale(glm::vec3(1));
        world.Step(2);
        EXPECT_EQ(log->events, std::vector<std::string>({"enter:Ball", "exit:Ball"}));
        ball->SetActive(false);
    }
}

// A body's only collider switched off and on again keeps the body's Bullet object: without the
// collider the body falls through the floor and leaves the trigger zone it rested in (silently);
// with it back the body lands on the floor again, enters the zone afresh, and has the mass and
// material of a body built with that collider.
TEST_F(PhysicsTest, AColliderSwitchedOffAndOnKeepsItsBodyAndItsContactsAndTriggers) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* zoneLog = Box("Zone", {0, 0.5f, 0}, {4, 1, 4}, true)->AddComponent<TriggerLog>();
    auto* ball = Ball("Ball", {0, 1, 0}, 0.25f);
    auto* solid = ball->GetComponent<engine::SphereCollider>();
    solid->SetFriction(0.3f);
    auto* body = ball->GetComponent<Rigidbody>();
    // Built with the collider all along, to compare with (and holding the sphere both share, as
    // the other items of a level do).
    auto* fresh = Ball("Fresh", {5, 1, 0}, 0.25f);
    fresh->GetComponent<engine::SphereCollider>()->SetFriction(0.3f);
    Seconds(1.5);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.25f, 0.03f);
    const std::vector<std::string> entered{"enter:Ball"};
    EXPECT_EQ(zoneLog->events, entered);
    const btRigidBody* built = body->BulletBody();
    ASSERT_NE(built, nullptr);

    solid->SetEnabled(false);
    for (int i = 0; i < 500 && ball->GetTransform()->Position().y > -3; ++i)
        world.Step();
    EXPECT_LT(ball->GetTransform()->Position().y, -3) << "it fell through the floor";
    EXPECT_EQ(body->BulletBody(), built);
    EXPECT_EQ(zoneLog->events, entered);

    ball->GetTransform()->SetPosition({0, 1, 0});
    body->SetVelocity(glm::vec3(0));
    solid->SetEnabled(true);
    Seconds(1.5);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.25f, 0.03f);
    EXPECT_EQ(body->BulletBody(), built);
    EXPECT_EQ(zoneLog->events, std::vector<std::string>({"enter:Ball", "enter:Ball"}));

    // Switched off and on again at rest, as an eaten item's colliders are: no allocation (the
    // log's own storage is made first), and the zone hears it enter once more.
    zoneLog->events.reserve(8);
    {
        engine::testing::AllocationScope scope(true);
        solid->SetEnabled(false);
        world.Step();
        solid->SetEnabled(true);
        world.Step();
        EXPECT_EQ(scope.Count(), 0u) << scope.Stacks();
    }
    EXPECT_EQ(body->BulletBody(), built);
    EXPECT_EQ(zoneLog->events.size(), 3u);

    const btRigidBody* other = fresh->GetComponent<Rigidbody>()->BulletBody();
    EXPECT_EQ(built->getCollisionShape(), other->getCollisionShape());  // one shared sphere
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(built->getLocalInertia()[axis], other->getLocalInertia()[axis]);
    EXPECT_FLOAT_EQ(built->getFriction(), other->getFriction());
    EXPECT_FLOAT_EQ(built->getInvMass(), other->getInvMass());
}

// Bodies and collider objects come from pools kept by the physics world: a body made in the place
// of one that left keeps nothing of it (settings, speed, joints, owner), and matches a body made
// where none was before.
TEST_F(PhysicsTest, ABodyMadeWhereAnotherLeftKeepsNothingOfIt) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    const auto withSensor = [&](const std::string& name, glm::vec3 at) {
        auto* go = Ball(name, at, 0.25f);
        auto* sensor = go->AddComponent<engine::SphereCollider>();
        sensor->SetRadius(0.4f);
        sensor->SetIsTrigger(true);
        return go;
    };
    auto* old = withSensor("Old", {0, 2, 0});
    auto* oldBody = old->GetComponent<Rigidbody>();
    oldBody->SetUseGravity(false);
    oldBody->SetDrag(3);
    oldBody->SetAngularDrag(2);
    oldBody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    oldBody->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    old->GetComponent<engine::SphereCollider>()->SetBounciness(0.9f);
    old->AddComponent<engine::ConfigurableJoint>();
    world.Step();
    oldBody->SetVelocity({3, 0, 0});
    world.Step();
    const btRigidBody* oldBullet = oldBody->BulletBody();
    ASSERT_NE(oldBullet, nullptr);
    ASSERT_GT(oldBullet->getNumConstraintRefs(), 0);
    engine::GameObject::Destroy(old);
    world.Step(2);  // gone, and its Bullet objects freed

    auto* reused = withSensor("Reused", {0, 2, 0});
    auto* log = reused->AddComponent<TriggerLog>();
    auto* reference = withSensor("Reference", {3, 2, 0});
    world.Step();
    const btRigidBody* a = reused->GetComponent<Rigidbody>()->BulletBody();
    const btRigidBody* b = reference->GetComponent<Rigidbody>()->BulletBody();
#ifndef NOMFARE_SLOT_POOL_HEAP
    EXPECT_EQ(a, oldBullet) << "the new body takes the place the old one left";
#endif
    EXPECT_EQ(a->getUserPointer(), reused->GetComponent<Rigidbody>());
    EXPECT_EQ(a->getNumConstraintRefs(), 0);
    EXPECT_EQ(a->getCollisionFlags(), b->getCollisionFlags());
    EXPECT_EQ(a->getFlags(), b->getFlags());
    EXPECT_EQ(a->getActivationState(), b->getActivationState());
    EXPECT_FLOAT_EQ(a->getRestitution(), b->getRestitution());
    EXPECT_FLOAT_EQ(a->getFriction(), b->getFriction());
    EXPECT_FLOAT_EQ(a->getLinearDamping(), b->getLinearDamping());
    EXPECT_FLOAT_EQ(a->getAngularDamping(), b->getAngularDamping());
    EXPECT_FLOAT_EQ(a->getCcdMotionThreshold(), b->getCcdMotionThreshold());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(a->getLinearVelocity()[axis], b->getLinearVelocity()[axis]);
        EXPECT_FLOAT_EQ(a->getAngularFactor()[axis], b->getAngularFactor()[axis]);
        EXPECT_FLOAT_EQ(a->getGravity()[axis], b->getGravity()[axis]);
        EXPECT_FLOAT_EQ(a->getLocalInertia()[axis], b->getLocalInertia()[axis]);
    }
    // It falls, lands and rests like the other, and its sensor reports to it.
    Seconds(1.5);
    EXPECT_NEAR(reused->GetTransform()->Position().y, reference->GetTransform()->Position().y, 1e-3f);
    EXPECT_NEAR(reused->GetTransform()->Position().x, 0.0f, 1e-3f);
    EXPECT_EQ(log->events, std::vector<std::string>{"enter:Floor"});
}

// A body added to an object whose colliders were already static takes them on, whether they are
// the object's own (a food item has no children) or sit on a child; they then fall with it.
TEST_F(PhysicsTest, ABodyAddedLaterTakesOnTheCollidersAlreadyThere) {
    for (const bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "collider on a child" : "collider on the object");
        auto* go = world.Create(onChild ? "Parent" : "Single");
        go->GetTransform()->SetPosition({onChild ? 5.0f : 0.0f, 3, 0});
        engine::GameObject* holder = go;
        if (onChild)
            holder = world.Create("Child", go->GetTransform());
        auto* solid = holder->AddComponent<engine::SphereCollider>();
        solid->SetRadius(0.5f);
        world.Step();
        EXPECT_EQ(solid->AttachedRigidbody(), nullptr);
        auto* body = go->AddComponent<Rigidbody>();
        world.Step();
        EXPECT_EQ(solid->AttachedRigidbody(), body);
        Seconds(0.5);
        EXPECT_LT(go->GetTransform()->Position().y, 2.5f);
    }
}
