/*
 * Checks how a Transform turns local values into world poses and back, how it behaves when parents
 * and siblings change, and how it tells others about changes. Each case that needs a hierarchy
 * builds it in its own TestWorld and compares vectors through ExpectNear. Two tests depend on the
 * order of reads and changes: PoseVersion both reports a change and readies the transform to
 * announce the next move.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Transform;

// Compares by component with an absolute tolerance. A failure is reported at the lines in here,
// not at the caller's.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPoseComposesThroughParents) {
    engine::testing::TestWorld world;
    Transform* parent = world.Create("parent")->GetTransform();
    Transform* child = world.Create("child", parent)->GetTransform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    // Scale comes first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), turns to
    // (2, 0, 0) and moves by 10 to give x = 12.
    child->SetLocalPosition({0, 0, 1});
    // +90 degrees about Y turns forward (+Z) into +X.
    ExpectNear(child->Position(), {12, 0, 0});
    ExpectNear(parent->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});
    // The way back: the offset from the parent is (0, 4, 0), which a turn about Y leaves alone and
    // the scale of 2 halves.
    child->SetPosition({10, 4, 0});
    ExpectNear(child->LocalPosition(), {0, 2, 0});
}

// World poses are kept between reads: every change of any ancestor and every move in the hierarchy
// must show in a grandchild read before and after, and in its pose version.
TEST(Transform, KeptWorldPosesFollowEveryChangeAbove) {
    engine::testing::TestWorld world;
    Transform* root = world.Create("root")->GetTransform();
    Transform* middle = world.Create("middle", root)->GetTransform();
    Transform* leaf = world.Create("leaf", middle)->GetTransform();
    leaf->SetLocalPosition({0, 0, 1});
    ExpectNear(leaf->Position(), {0, 0, 1});
    std::uint32_t version = leaf->PoseVersion();
    // Stores the version it has just read, so each call answers for the changes since the previous
    // call.
    const auto changed = [&] {
        const std::uint32_t now = leaf->PoseVersion();
        const bool differs = now != version;
        version = now;
        return differs;
    };
    EXPECT_FALSE(changed());

    root->SetLocalPosition({10, 0, 0});
    ExpectNear(leaf->Position(), {10, 0, 1});
    EXPECT_TRUE(changed());
    root->SetLocalEulerAngles({0, 90, 0});
    // The leaf sits 1 ahead of the root, and ahead is now +X: 10 + 1 = 11. Scaling the middle by 3
    // below makes it 10 + 3 = 13.
    ExpectNear(leaf->Position(), {11, 0, 0});
    ExpectNear(leaf->Forward(), {1, 0, 0});
    EXPECT_TRUE(changed());
    middle->SetLocalScale({3, 3, 3});
    ExpectNear(leaf->Position(), {13, 0, 0});
    ExpectNear(middle->InverseTransformPoint({13, 0, 0}), {0, 0, 1});
    EXPECT_TRUE(changed());
    // Reading twice changes nothing.
    ExpectNear(leaf->Position(), {13, 0, 0});
    EXPECT_FALSE(changed());

    Transform* other = world.Create("other")->GetTransform();
    other->SetPosition({0, 5, 0});
    // Passing false keeps the local pose (0, 0, 1), so the leaf lands at (0, 5, 1), free of the
    // old parents' turn and scale.
    leaf->SetParent(other, false);
    ExpectNear(leaf->Position(), {0, 5, 1});
    EXPECT_TRUE(changed());
    other->Rotate({0, 180, 0});
    ExpectNear(leaf->Position(), {0, 5, -1});
    EXPECT_TRUE(changed());
    leaf->SetParent(nullptr, false);
    // Without a parent the local position is the world position.
    ExpectNear(leaf->Position(), {0, 0, 1});
    EXPECT_TRUE(changed());
}

TEST(Transform, SetParentKeepsOrResetsTheWorldPose) {
    engine::testing::TestWorld world;
    Transform* parent = world.Create("parent")->GetTransform();
    parent->SetPosition({5, 0, 0});
    Transform* a = world.Create("a")->GetTransform();
    a->SetPosition({1, 1, 1});
    a->SetParent(parent, true);
    ExpectNear(a->Position(), {1, 1, 1});
    // Keeping the world pose means recomputing the local one: 1 - 5 = -4 in x. With false, b keeps
    // its local 1 instead and ends at 5 + 1 = 6.
    ExpectNear(a->LocalPosition(), {-4, 1, 1});
    Transform* b = world.Create("b")->GetTransform();
    b->SetPosition({1, 1, 1});
    b->SetParent(parent, false);
    ExpectNear(b->Position(), {6, 1, 1});
    // A parent cannot become its own descendant's child.
    parent->SetParent(a);
    // a is already a child of parent, so the request would close a loop; it is ignored and the
    // parent stays a root.
    EXPECT_EQ(parent->Parent(), nullptr);
}

TEST(Transform, SiblingOrderAndLookup) {
    engine::testing::TestWorld world;
    Transform* root = world.Create("root")->GetTransform();
    Transform* a = world.Create("a", root)->GetTransform();
    Transform* b = world.Create("b", root)->GetTransform();
    Transform* c = world.Create("c", root)->GetTransform();
    world.Create("deep", c);
    c->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), c);
    EXPECT_EQ(root->GetChild(1), a);
    // The order goes from a, b, c to c, a, b and then to c, b, a, which puts b at index 1.
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(2), a);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    // Names in a path are separated by slashes and start at direct children, so "deep" alone does
    // not match the grandchild.
    ASSERT_NE(root->Find("c/deep"), nullptr);
    EXPECT_EQ(root->Find("deep"), nullptr);
}

TEST(Transform, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0}, {0, 0, 60},
                               {10, 20, 30}, {350, 200, 15}, {90, 0, 0}};
    for (const auto& e : cases) {
        const glm::quat q = Transform::FromEuler(e);
        const glm::quat back = Transform::FromEuler(Transform::ToEuler(q));
        // Rotations are compared, not angles, because different angle triples can describe one
        // rotation. The absolute value is needed as q and -q are the same rotation too.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    ExpectNear(Transform::ToEuler(Transform::FromEuler({10, 20, 30})), {10, 20, 30}, 1e-3f);
    // Angles come back in positive degrees: -10 becomes 350.
    ExpectNear(Transform::ToEuler(Transform::FromEuler({-10, 0, 0})), {350, 0, 0}, 1e-3f);
}

TEST(Transform, LookAtFacesTheTarget) {
    engine::testing::TestWorld world;
    Transform* t = world.Create()->GetTransform();
    t->SetPosition({1, 0, 1});
    t->LookAt(glm::vec3(1, 0, 5));
    // The target is 4 ahead in z at the same height, hence +Z. The next one is 4 back in x, hence
    // -X, with up unchanged.
    ExpectNear(t->Forward(), {0, 0, 1});
    t->LookAt(glm::vec3(-3, 0, 1));
    ExpectNear(t->Forward(), {-1, 0, 0});
    ExpectNear(t->Up(), {0, 1, 0});
}

// A follower hears of each change to its transform, an ancestor or its object's layer, once until
// it reads the pose version again, and nothing after it has left.
TEST(Transform, FollowersHearOfChangesOnceUntilTheyRead) {
    struct Counter : engine::TransformFollower {
        int heard = 0;
        void FollowedTransformChanged() override { ++heard; }
    };
    engine::testing::TestWorld world;
    Transform* root = world.Create("root")->GetTransform();
    Transform* leaf = world.Create("leaf", root)->GetTransform();
    Counter counter;
    leaf->AddFollower(&counter);
    (void)leaf->PoseVersion();
    // The leaf was read just before, so this move is announced; the turn after it finds the leaf
    // unread and stays silent.
    root->SetPosition({1, 0, 0});
    root->SetEulerAngles({0, 90, 0});  // the leaf is still unread: no second notice
    EXPECT_EQ(counter.heard, 1);
    (void)leaf->PoseVersion();
    leaf->SetLocalPosition({0, 0, 1});
    EXPECT_EQ(counter.heard, 2);
    // The pose has not been read since the last move, yet a third notice is expected, so an unread
    // pose does not hold back a layer change.
    leaf->GetGameObject()->SetLayer(3);
    leaf->GetGameObject()->SetLayer(3);  // unchanged: nothing to tell
    EXPECT_EQ(counter.heard, 3);
    // The read that follows would make a follower still listed hear the next move, so the
    // unchanged count shows that it has left. It also has to leave before counter goes out of
    // scope, which happens ahead of the world.
    leaf->RemoveFollower(&counter);
    (void)leaf->PoseVersion();
    root->SetPosition({5, 0, 0});
    EXPECT_EQ(counter.heard, 3);
}

}  // namespace
