/*
 * Checks where a pile's items end up under each layout: column, rows, rings, triangle and plain
 * reset. Every test builds a pile of unit cubes from a prefab registered for the test, calls one
 * or more layouts and compares the positions straight away, without stepping the world. Layouts
 * differ in how they treat a count that doesn't fit: rows extend the last one, rings destroy or
 * clone items, and the triangle returns false.
 */
#include "game/character/EdibleOrganizerBehaviour.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/EdibleStackBehaviour.h"

namespace {

using Game::Scripts::Character::EdibleBehaviour;
using Game::Scripts::Character::EdibleStackBehaviour;

constexpr const char* BoxPath = "Test/UnitBoxEdible";

// A pile at the origin of unit-cube items (bounds reach 0.5 on every axis when placed at 0).
class OrganizerTest : public ::testing::Test {
protected:
    OrganizerTest() {
        engine::Resources::Register(BoxPath, [](engine::GameObject& root) {
            root.AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1));
            root.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
            root.AddComponent<EdibleBehaviour>()->SetPrefabPath(BoxPath);
        });
    }
    // Registration goes through a static call and outlives the fixture object, so it is undone
    // here to keep the prefab from leaking into other tests.
    ~OrganizerTest() override { engine::Resources::Unregister(BoxPath); }

    // The items start 3 apart at z = 7, so a layout that moved nothing would fail the position
    // checks. The stack component is added last, when its children are already in place.
    EdibleStackBehaviour* Pile(int count) {
        engine::GameObject* pile = world.Create("Pile");
        for (int i = 0; i < count; ++i)
            engine::Resources::Load(BoxPath)->Instantiate({i * 3.0f, 0, 7}, glm::quat(1, 0, 0, 0),
                                                          pile->GetTransform());
        return pile->AddComponent<EdibleStackBehaviour>();
    }
    static glm::vec3 At(const EdibleStackBehaviour* pile, std::size_t i) {
        return pile->Edibles()[i]->GetTransform()->Position();
    }

    engine::testing::TestWorld world{0.02};
};

void ExpectAt(glm::vec3 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(OrganizerTest, ColumnRisesByItemHeightPlusAGap) {
    EdibleStackBehaviour* pile = Pile(4);
    // The first item's bounds reach y = 0.5 where it stands now.
    ASSERT_TRUE(pile->OrganizeStackVertically());
    // The step is that 0.5 plus a gap of 0.2, so the fourth item sits at y = 2.1.
    for (int i = 0; i < 4; ++i)
        ExpectAt(At(pile, i), {0, 0.7f * i, 0}, "column");
}

TEST_F(OrganizerTest, RowsSplitEvenlyAndTheRestContinuesTheLastRow) {
    EdibleStackBehaviour* pile = Pile(7);
    // 7 items in 2 rows give 7 / 2 = 3 per row, and the seventh goes on along the last row at x =
    // 3 * 1.2 = 3.6.
    ASSERT_TRUE(pile->OrganizeStackHorizontally(2, 0.0f, 0.0f));
    // xStep = 2 * 0.5 + 0.2, zStep = 2 * 0.5.
    const glm::vec3 expected[] = {{0, 0, 0},    {1.2f, 0, 0}, {2.4f, 0, 0}, {0, 0, 1},
                                  {1.2f, 0, 1}, {2.4f, 0, 1}, {3.6f, 0, 1}};
    for (int i = 0; i < 7; ++i)
        ExpectAt(At(pile, i), expected[i], "rows");
    // Offsets widen the spacing.
    ASSERT_TRUE(pile->OrganizeStackHorizontally(3, 0.3f, 0.5f));
    // The x offset widens the step from 1.2 to 1.5. With 3 rows there are 7 / 3 = 2 items in each,
    // so item 2 opens the second row, which the z offset moves from 1 to 2.
    ExpectAt(At(pile, 1), {1.5f, 0, 0}, "x offset");
    ExpectAt(At(pile, 2), {0, 0, 2}, "z offset");
    // A single row names one item past the end in its trace; that must not fault.
    ASSERT_TRUE(pile->OrganizeStackHorizontally(1, 0.0f, 0.0f));
    ExpectAt(At(pile, 6), {7.2f, 0, 0}, "one row");
    // Zero rows leave nothing to split the items over, so the call reports failure.
    EXPECT_FALSE(pile->OrganizeStackHorizontally(0, 0, 0));
}

TEST_F(OrganizerTest, RingsDestroyTheSurplusAndCloneWhenShort) {
    // w = 1, ring step 1, first radius 2: 12 places (2 * 2pi / 1, truncated).
    EdibleStackBehaviour* surplus = Pile(20);
    ASSERT_TRUE(surplus->OrganizeStackCircular(1, 1.0f, 2.0f, 0.0f));
    ASSERT_EQ(surplus->Edibles().size(), 12u) << "the 8 extra items were destroyed";
    ExpectAt(At(surplus, 0), {0, 0, 2}, "first place");
    // Places run from +z towards +x in steps of 360 / 12 = 30 degrees, so the third step lands on
    // the x axis.
    ExpectAt(At(surplus, 3), {2, 0, 0}, "quarter turn");

    EdibleStackBehaviour* shortPile = Pile(5);
    // Both piles now use the same organizer data object, so its count of organised items adds up
    // over the two calls.
    shortPile->_edibleOrganizerSO = surplus->_edibleOrganizerSO;
    ASSERT_TRUE(shortPile->OrganizeStackCircular(2, 1.0f, 2.0f, 0.0f));
    // 5 are too few for 12: 12 clones are added, 12 placed; the second ring (radius 3, 18
    // places) clones 18 more; 5 surplus are destroyed.
    EXPECT_EQ(shortPile->Edibles().size(), 30u);
    EXPECT_EQ(surplus->_edibleOrganizerSO->organisedEdibleCount, 12 + 30);
    // Indices 0 to 11 fill the first ring and 12 to 29 the second, so the last item must lie at
    // radius 3.
    EXPECT_NEAR(glm::length(At(shortPile, 29)), 3.0f, 1e-4f);
}

TEST_F(OrganizerTest, TrianglesWalkTheEdgesAndRefuseAShortList) {
    // Spacing 0.5 + 3.5 = 4 per axis; corners on a circle of radius d + 1 = 8: edges of 13.86,
    // 3.46 steps, rounded to 3 per edge.
    EdibleStackBehaviour* pile = Pile(9);
    // This is a copy of the pile's list, given directly to an organizer that the test owns instead
    // of going through the stack component.
    std::vector<EdibleBehaviour*> list = pile->Edibles();
    Game::Scripts::Character::EdibleOrganizerBehaviour organizer;
    ASSERT_TRUE(organizer.OrganizeStackTriangular(list, 1, 0, 7.0f, 0));
    const glm::vec3 a(0, 0, -8);
    const glm::vec3 b = engine::Transform::FromEuler({0, 120, 0}) * a;
    const glm::vec3 c = engine::Transform::FromEuler({0, 120, 0}) * b;
    // Distance from a point to a segment: t is the projection of p on the edge, clamped to 0..1 so
    // that a point beyond a corner is measured to that corner and not to the endless line.
    auto toSegment = [](glm::vec3 p, glm::vec3 s, glm::vec3 e) {
        const float t = glm::clamp(glm::dot(p - s, e - s) / glm::dot(e - s, e - s), 0.0f, 1.0f);
        return glm::distance(p, s + (e - s) * t);
    };
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 p = list[i]->GetTransform()->Position();
        // Items 0 to 2 belong to edge AB, 3 to 5 to BC and 6 to 8 to CA.
        const glm::vec3 edge[2] = {i < 3 ? a : (i < 6 ? b : c), i < 3 ? b : (i < 6 ? c : a)};
        EXPECT_LT(toSegment(p, edge[0], edge[1]), 1e-3f) << "item " << i << " lies on its edge";
    }
    // The first edge starts at A and heads towards B, one step of length 4 at a time.
    EXPECT_NEAR(glm::distance(list[0]->GetTransform()->Position(), a), 4.0f, 1e-3f);
    // Three steps of 4 reach 12 of the 13.86 to B, so the last item of an edge stops short of the
    // corner.
    EXPECT_NEAR(glm::distance(list[2]->GetTransform()->Position(), a), 12.0f, 1e-3f);

    EdibleStackBehaviour* small = Pile(5);
    EXPECT_FALSE(small->OrganizeStackTriangular(1, 0, 7.0f, 0)) << "9 places, 5 items";
}

TEST_F(OrganizerTest, ResetAndPhysicsSwitchActOnTheWholePile) {
    EdibleStackBehaviour* pile = Pile(3);
    ASSERT_TRUE(pile->ResetStackPositions());
    for (int i = 0; i < 3; ++i)
        ExpectAt(At(pile, i), glm::vec3(0), "reset");
    // The prefab starts out kinematic, so this first switch has to change every item; the second
    // call must then restore them all.
    pile->TogglePhysicsOnSiblings(true);
    for (EdibleBehaviour* edible : pile->Edibles())
        EXPECT_FALSE(edible->GetRigidbody()->IsKinematic());
    pile->TogglePhysicsOnSiblings(false);
    for (EdibleBehaviour* edible : pile->Edibles())
        EXPECT_TRUE(edible->GetRigidbody()->IsKinematic());
    EXPECT_EQ(pile->Edibles()[0]->Stack(), pile);
}

}  // namespace
