/*
 * Exercises the hierarchy, pose, tween, layer mask, number and camera helpers of GameHelpers in a
 * small simulated world. The first fixture builds a tree of seven objects, and the search tests
 * depend on its exact shape and creation order. The mask and number tests work on plain values and
 * need no tree. The second fixture places a tagged camera with a set pixel size, so projected
 * positions can be worked out by hand. Tests that involve tweens or DestroyChildren step the world
 * before they look at the final state.
 */
#include "runtime/helpers/GameHelpers.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::GameObject;
using engine::Transform;
using Protokit::Game::Scripts::Helpers::GameHelpers;

// Nothing else in these tests uses this component type, so a search for it can find just the
// instances a test has added.
class Tagged : public engine::Component {};

// Compares the distance between the two points, so the tolerance bounds the whole difference and
// not each axis. A distance equal to the tolerance does not count as near.
bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
    return glm::length(a - b) < tolerance;
}

class GameHelpersTest : public ::testing::Test {
protected:
    // root
    //   a
    //     a1
    //   b
    //     b1
    //       target
    //   c
    void SetUp() override {
        // Creation order sets the sibling order a, b, c, which the first, last and visiting order
        // checks rely on.
        root = world.Create("root")->GetTransform();
        a = world.Create("a", root)->GetTransform();
        world.Create("a1", a);
        b = world.Create("b", root)->GetTransform();
        Transform* b1 = world.Create("b1", b)->GetTransform();
        target = world.Create("target", b1)->GetTransform();
        c = world.Create("c", root)->GetTransform();
    }
    // The name is captured by value, so the returned predicate does not depend on the argument
    // staying alive.
    static GameHelpers::TransformPredicate Named(std::string name) {
        return [name](Transform* t) { return t->GetGameObject()->Name() == name; };
    }
    static std::string NameOf(Transform* t) { return t ? t->GetGameObject()->Name() : "(none)"; }

    // The raw pointers below refer to objects created through this world. GoogleTest builds a new
    // fixture for each test, so SetUp fills them again every time.
    engine::testing::TestWorld world;
    Transform* root = nullptr;
    Transform *a = nullptr, *b = nullptr, *c = nullptr, *target = nullptr;
};

TEST_F(GameHelpersTest, ChildSearchesWalkTheHierarchyInOrder) {
    EXPECT_EQ(GameHelpers::GetChildRecursive(root, Named("target")), target);
    // SetUp keeps no pointer to b1, so the expected object is reached as the parent of target.
    EXPECT_EQ(GameHelpers::FindRecursive(root, "b1"), target->Parent());
    EXPECT_EQ(GameHelpers::FindRecursive(root, "root"), nullptr);  // the parent itself is not tested
    EXPECT_EQ(GameHelpers::FindRecursive(root, "missing"), nullptr);

    // Pre-order: a child comes before its own children and before its later siblings.
    std::vector<std::string> visited;
    // The predicate rejects every object, so the search cannot stop early and the list records the
    // complete walk.
    GameHelpers::GetChildRecursive(root, [&](Transform* t) {
        visited.push_back(NameOf(t));
        return false;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "b", "b1", "target", "c"}));

    // Single-letter names fit a, b and c, so the first and last matches are different objects and
    // the two searches cannot be mixed up unnoticed.
    auto startsWithLetter = [](Transform* t) { return t->GetGameObject()->Name().size() == 1; };
    EXPECT_EQ(GameHelpers::GetFirstChild(root, startsWithLetter), a);
    EXPECT_EQ(GameHelpers::GetLastChild(root, startsWithLetter), c);
    EXPECT_EQ(GameHelpers::GetFirstChild(root, Named("a1")), nullptr);  // direct children only

    std::vector<Transform*> all, filtered;
    for (Transform* t : GameHelpers::GetChildren(root))
        all.push_back(t);
    // a and b have one child each and c has none, so the filter drops c.
    for (Transform* t : GameHelpers::GetChildren(root, [](Transform* t) { return t->ChildCount() > 0; }))
        filtered.push_back(t);
    EXPECT_EQ(all, (std::vector<Transform*>{a, b, c}));
    EXPECT_EQ(filtered, (std::vector<Transform*>{a, b}));
}

TEST_F(GameHelpersTest, TryGetComponentInChildrenPrefersTheObjectThenTheFirstDescendant) {
    Tagged* found = nullptr;
    // With no Tagged in the tree the result is false and the output pointer stays null.
    EXPECT_FALSE(GameHelpers::TryGetComponentInChildren(root, found));
    EXPECT_EQ(found, nullptr);

    target->GetGameObject()->SetActive(false);  // inactive descendants count
    // target lies three levels below root while c is a direct child. Finding deep and not later
    // shows that the search goes depth first and does not prefer the nearest level.
    auto* deep = target->GetGameObject()->AddComponent<Tagged>();
    auto* later = c->GetGameObject()->AddComponent<Tagged>();
    EXPECT_TRUE(GameHelpers::TryGetComponentInChildren(root->GetGameObject(), found));
    EXPECT_EQ(found, deep);
    EXPECT_TRUE(GameHelpers::TryGetComponentInChildren(c, found));
    EXPECT_EQ(found, later);
    // Added last, yet it is found first, because the starting object is examined before its
    // descendants.
    auto* own = root->GetGameObject()->AddComponent<Tagged>();
    EXPECT_TRUE(GameHelpers::TryGetComponentInChildren(root, found));
    EXPECT_EQ(found, own);
}

TEST_F(GameHelpersTest, ChildrenAreHiddenShownAndDestroyed) {
    GameHelpers::DisableChildren(root);
    for (Transform* child : root->Children())
        EXPECT_FALSE(child->GetGameObject()->ActiveSelf());
    GameHelpers::EnableChildren(root);
    for (Transform* child : root->Children())
        EXPECT_TRUE(child->GetGameObject()->ActiveSelf());
    GameHelpers::DestroyChildren(root);
    // The children are counted after a world step, so the check also holds when destruction is put
    // off until the frame is processed.
    world.Step();
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_FALSE(root->GetGameObject()->IsDestroyed());
}

TEST_F(GameHelpersTest, CopyAndCloneCarryThePose) {
    // The parent is moved and scaled so that local and world values differ. With b1 and root at
    // the identity, world (1, 2, 3) is local (-2, 1, 1.5) under b. The parent must be posed before
    // target, since moving it later would carry target along.
    b->SetPosition(glm::vec3(5, 0, 0));
    b->SetLocalScale(glm::vec3(2));
    target->SetPosition(glm::vec3(1, 2, 3));
    target->SetRotation(engine::Transform::FromEuler(glm::vec3(0, 90, 0)));
    target->SetLocalScale(glm::vec3(0.5f));
    target->GetGameObject()->SetTag("Food");

    Transform* copy = world.Create("copy")->GetTransform();
    GameHelpers::CopyTo(target, copy);
    EXPECT_TRUE(Near(copy->Position(), glm::vec3(1, 2, 3)));
    EXPECT_TRUE(Near(copy->Forward(), target->Forward()));
    // It is the local scale that is carried over: under b's scale of 2 the world scale of target
    // is 1, but the copy gets 0.5.
    EXPECT_TRUE(Near(copy->LocalScale(), glm::vec3(0.5f)));

    Transform* clone = GameHelpers::Clone(target);
    EXPECT_EQ(clone->GetGameObject()->Name(), "target(Clone)");
    EXPECT_EQ(clone->GetGameObject()->Tag(), "Food");
    // The clone becomes a sibling of the original, so both inherit the same parent pose and equal
    // local scales mean equal size.
    EXPECT_EQ(clone->Parent(), target->Parent());
    EXPECT_TRUE(Near(clone->Position(), glm::vec3(1, 2, 3)));
    EXPECT_TRUE(Near(clone->Forward(), target->Forward()));
    EXPECT_TRUE(Near(clone->LocalScale(), glm::vec3(0.5f)));
    EXPECT_EQ(clone->GetGameObject()->Components().size(), 1u);  // empty: its transform only
}

TEST_F(GameHelpersTest, RotateAroundTurnsPositionAndRotationAboutThePoint) {
    // The mover starts 1 unit from the centre (1, 0, 0). Half a turn about the y axis takes it
    // from (2, 0, 0) to the origin and flips its forward vector from +z to -z.
    Transform* mover = world.Create("mover")->GetTransform();
    mover->SetPosition(glm::vec3(2, 0, 0));
    engine::Tween tween =
        GameHelpers::DoRotateAround(mover, glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), 180, 1.0f);
    EXPECT_TRUE(tween.IsActive());
    world.Step(30);
    // A straight move between the same end points would pass through the centre and bring this
    // distance down towards 0.
    EXPECT_TRUE(glm::length(mover->Position() - glm::vec3(1, 0, 0)) > 0.99f);  // stays on the circle
    world.Step(40);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(Near(mover->Position(), glm::vec3(0, 0, 0)));
    EXPECT_TRUE(Near(mover->Forward(), glm::vec3(0, 0, -1)));

    // Aimed at the transform: killing its tweens by target stops the turn.
    Transform* pivot = world.Create("pivot")->GetTransform();
    engine::Tween second = GameHelpers::DoRotateAround(mover, pivot, glm::vec3(0, 1, 0), 90, 1.0f);
    // The count of 1 shows that the finished first tween is no longer registered, and that the
    // tween belongs to the object being turned and not to the pivot.
    EXPECT_EQ(engine::TweenManager::Current().Kill(mover), 1);
    EXPECT_FALSE(second.IsActive());
}

TEST(GameHelpersMasks, LayerBitsAreTakenModulo32) {
    struct Case {
        std::uint32_t mask;
        int layer;
        bool expected;
    };
    // The low five bits of the layer select the bit: 35 is 32 + 3 and tests bit 3, while -1 has
    // all five bits set and tests bit 31. An empty mask contains no layer, not even layer 0.
    for (const Case& c : {Case{1u << 3, 3, true}, Case{1u << 3, 4, false}, Case{1u << 3, 35, true},
                          Case{1u << 31, -1, true}, Case{0xFFFFFFFFu, 17, true}, Case{0, 0, false}}) {
        EXPECT_EQ(GameHelpers::Contains(c.mask, c.layer), c.expected) << c.mask << " " << c.layer;
        EXPECT_EQ(GameHelpers::EqualTo(c.mask, c.layer), c.expected) << c.mask << " " << c.layer;
    }
    engine::testing::TestWorld world;
    GameObject* edible = world.Create("edible");
    edible->SetLayer(9);
    // The object form takes the layer from the object, here 9, and tests that bit.
    EXPECT_TRUE(GameHelpers::Contains(1u << 9, edible));
    EXPECT_FALSE(GameHelpers::Contains(1u << 8, edible));
}

TEST(GameHelpersNumbers, MappingClampingAndVectors) {
    // 5 lies halfway through 0..10, so it lands halfway through 100..200, at 150. In the same way
    // 15 in 10..20 gives 0.5, and 0.25 of the range 4..8 gives 4 + 0.25 * 4 = 5.
    EXPECT_FLOAT_EQ(GameHelpers::Map(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(GameHelpers::Map(-5, 0, 10, 0, 1), -0.5f);  // not clamped
    EXPECT_FLOAT_EQ(GameHelpers::MapTo01(15, 10, 20), 0.5f);
    EXPECT_FLOAT_EQ(GameHelpers::MapFrom01(0.25f, 4, 8), 5);
    EXPECT_EQ(GameHelpers::Clamp(12, 0, 10), 10);
    EXPECT_EQ(GameHelpers::Clamp(-3, 0, 10), 0);
    EXPECT_EQ(GameHelpers::Clamp(4, 0, 10), 4);
    // The bounds are integers but the value must stay a float: 3.25 may not be cut to 3.
    EXPECT_FLOAT_EQ(GameHelpers::Clamp(10.5f, 0, 10), 10.0f);
    EXPECT_FLOAT_EQ(GameHelpers::Clamp(3.25f, 0, 10), 3.25f);
    // Components are compared with their sign, so -7 is the minimum and its size does not make it
    // the maximum.
    EXPECT_FLOAT_EQ(GameHelpers::GetMax(glm::vec3(1, -7, 3)), 3);
    EXPECT_FLOAT_EQ(GameHelpers::GetMin(glm::vec3(1, -7, 3)), -7);
    // The direction points from the second argument to the first: (0, 3, 0) - (0, 1, 0) is (0, 2,
    // 0), which has unit form (0, 1, 0). Equal points give the zero vector, where a plain division
    // by the length would give NaN.
    EXPECT_TRUE(Near(GameHelpers::GetDirection(glm::vec3(0, 3, 0), glm::vec3(0, 1, 0)), glm::vec3(0, 1, 0)));
    EXPECT_TRUE(Near(GameHelpers::GetDirection(glm::vec3(2, 2, 2), glm::vec3(2, 2, 2)), glm::vec3(0)));
}

TEST(GameHelpersNumbers, RandomNumbersStayInTheirRanges) {
    // A set seed makes the draws the same on every run.
    engine::Random::InitState(7);
    bool sawLow = false;
    for (int i = 0; i < 500; ++i) {
        const int n = GameHelpers::RandomNumber(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);  // the upper bound is excluded for integers
        sawLow = sawLow || n == 3;
        const float f = GameHelpers::RandomNumber(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // With three possible values and 500 draws, a 3 is practically certain to turn up, which shows
    // that the lower bound is included.
    EXPECT_TRUE(sawLow);
}

}  // namespace

namespace {

// The camera stands at z = -10 and sees the origin at the centre of its view. The 800 by 600
// override puts that centre at pixel (400, 300), whatever the real window size.
class GameHelpersCamera : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* cameraObject = world.Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->GetTransform()->SetPosition(glm::vec3(0, 0, -10));
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetPixelSizeOverride(glm::ivec2(800, 600));
    }
    engine::testing::TestWorld world;
    engine::Camera* camera = nullptr;
};

TEST_F(GameHelpersCamera, MainCameraIsCachedUntilItIsGone) {
    EXPECT_EQ(GameHelpers::MainCamera(), camera);
    // A second camera with the same tag must not displace the one already cached.
    auto* other = world.Create("Other")->AddComponent<engine::Camera>();
    other->GetGameObject()->SetTag("MainCamera");
    EXPECT_EQ(GameHelpers::MainCamera(), camera);  // still cached
    // Destroyed at once and not on a later step, so the next lookup has to notice that its cached
    // camera is gone and search again.
    GameObject::DestroyImmediate(camera->GetGameObject());
    EXPECT_EQ(GameHelpers::MainCamera(), other);
}

TEST_F(GameHelpersCamera, WorldPositionLiesUnderTheElementsScreenPoint) {
    GameObject* canvas = world.Create("Canvas");
    auto* rect = world.Create("Coin Icon", canvas->GetTransform())->AddComponent<engine::ui::RectTransform>();
    // The screen centre sees the origin of the element's plane (z = 0).
    rect->GetTransform()->SetPosition(glm::vec3(400, 300, 0));
    EXPECT_TRUE(Near(GameHelpers::GetWorldPosition(rect), glm::vec3(0, 0, 0)));
    // Half-way up the upper half of the screen (UI y counts upwards): a quarter of the view's height
    // at 10 units, whose half-height is 10 tan 30 degrees.
    rect->GetTransform()->SetPosition(glm::vec3(400, 450, 0));
    // Pixel 450 is 150 above the centre, half of the 300 pixel half-height. The half-height at 10
    // units is about 5.774, so the expected y is about 2.887.
    const float expectedY = 10.0f * std::tan(glm::radians(30.0f)) * 0.5f;
    EXPECT_TRUE(Near(GameHelpers::GetWorldPosition(rect), glm::vec3(0, expectedY, 0)));

    // This comes last because the checks above need the camera. Without one, the element's own
    // position comes back unchanged.
    GameObject::DestroyImmediate(camera->GetGameObject());
    EXPECT_TRUE(Near(GameHelpers::GetWorldPosition(rect), glm::vec3(400, 450, 0)));  // no camera
}

}  // namespace
