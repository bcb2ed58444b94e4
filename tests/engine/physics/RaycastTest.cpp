/*
 * Checks ray queries against four thin boxes lined up along +Z, rebuilt for each test. Most checks
 * go through FirstHit, which reduces a query to the name of the nearest object; the others read
 * the hit record itself. They cover filtering by layer, length and trigger rule, the order of
 * multiple hits, compound bodies, and changes made since the last step.
 */
#include "PhysicsFixture.h"

using namespace physics_test;
using engine::LayerMask;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        // Along +Z from the origin: a trigger at 2, a wall at 4, a default-layer box at 6 and a
        // box on "Ignore Raycast" at 1.
        Box("Trigger", {0, 0, 2}, {1, 1, 0.2f}, true);
        Box("Wall", {0, 0, 4}, {1, 1, 0.2f})->SetLayer(LayerMask::NameToLayer("Wall"));
        Box("Crate", {0, 0, 6}, {1, 1, 0.2f});
        Box("Hidden", {0, 0, 1}, {1, 1, 0.2f})->SetLayer(2);
    }
    // Casts from the origin along +Z and returns "none" on a miss, so a table row can expect a
    // miss in the same way as a hit.
    std::string FirstHit(float length, LayerMask mask,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        RaycastHit hit;
        if (!engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, length, mask, triggers))
            return "none";
        return hit.collider->GetGameObject()->Name();
    }
};

TEST_F(RaycastTest, MaskLengthAndTriggerRulesPickTheNearestHit) {
    struct Case {
        float length;
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const char* expected;
    };
    const LayerMask wall = LayerMask::GetMask({"Wall"});
    // The near faces lie at 0.9, 1.9, 3.9 and 5.9. With the default mask "Hidden" is skipped and
    // the trigger at 1.9 wins; ignoring triggers moves the hit on to the wall, and the Everything
    // mask brings "Hidden" back in front.
    const Case cases[] = {
        {10, LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Trigger"},
        {10, LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Wall"},
        {10, LayerMask::Everything, QueryTriggerInteraction::Ignore, "Hidden"},
        {10, wall, QueryTriggerInteraction::Collide, "Wall"},
        {3.85f, wall, QueryTriggerInteraction::Ignore, "none"},  // the wall's face is at 3.9
        {3.95f, wall, QueryTriggerInteraction::Ignore, "Wall"},
        {10, LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Ignore, "Crate"},
        {10, LayerMask::GetMask({"Water", "UI"}), QueryTriggerInteraction::Collide, "none"},
        {10, LayerMask::GetMask({"NoSuchLayer"}), QueryTriggerInteraction::Collide, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstHit(c.length, c.mask, c.triggers), c.expected)
            << "length " << c.length << " mask " << c.mask.value;
}

TEST_F(RaycastTest, HitReportsPointNormalDistanceAndAllHitsComeNearestFirst) {
    RaycastHit hit;
    // The direction has length 5 on purpose: distance must still come out in world units, 3.9, and
    // not as a multiple of the vector (0.78).
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 5}, hit, 10, LayerMask::GetMask({"Wall"})));
    EXPECT_NEAR(hit.distance, 3.9f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 3.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The wall has a collider but no Rigidbody, so the hit names none.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, hit.collider->GetTransform());

    const auto all = engine::Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 10, LayerMask::Everything);
    std::vector<std::string> names;
    for (const auto& h : all)
        names.push_back(h.collider->GetGameObject()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hidden", "Trigger", "Wall", "Crate"}));
}

TEST_F(RaycastTest, RayNamesTheChildColliderOfACompoundBody) {
    auto* body = world.Create("Body");
    body->GetTransform()->SetPosition({5, 0, 0});
    // The arm has no Rigidbody of its own, so its box belongs to this body. It spans y 1.75 to
    // 2.25, clear of the sphere's top at 0.5, so each ray below can meet only one of the two.
    body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* arm = world.Create("Arm", body->GetTransform());
    arm->GetTransform()->SetLocalPosition({0, 2, 0});
    arm->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    arm->SetLayer(LayerMask::NameToLayer("Ragdoll"));

    RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({5, 2, -3}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Arm");
    // The collider is the child's, while the rigidbody is the parent's.
    EXPECT_EQ(hit.rigidbody, body->GetComponent<engine::Rigidbody>());
    ASSERT_TRUE(engine::Physics::Raycast({5, 0, -3}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "Body");
    // The arm's own layer decides whether the ray may see it.
    EXPECT_FALSE(engine::Physics::Raycast({5, 2, -3}, {0, 0, 1}, hit, 10, LayerMask::GetMask({"Default"})));
}

TEST_F(RaycastTest, ObjectsMovedOrCreatedThisFrameAreSeenAtOnce) {
    const LayerMask solid = LayerMask::GetMask({"Default"});
    auto* mover = Box("Mover", {20, 0, 0}, {1, 1, 0.2f});
    world.Step();
    EXPECT_EQ(FirstHit(10, solid, QueryTriggerInteraction::Ignore), "Crate");
    // No step runs from here on, so the query itself must pick up the move and then the new box.
    // Their near faces, at 2.9 and 2.4, each become the closest in turn.
    mover->GetTransform()->SetPosition({0, 0, 3});
    EXPECT_EQ(FirstHit(10, solid, QueryTriggerInteraction::Ignore), "Mover");
    Box("Fresh", {0, 0, 2.5f}, {1, 1, 0.2f});
    EXPECT_EQ(FirstHit(10, solid, QueryTriggerInteraction::Ignore), "Fresh");
    // A zero direction gives no ray to follow and must report a miss.
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10));
}
