/*
 * Checks that prefabs registered under a path are built anew for each instance. A test registers a
 * builder function, loads the prefab by the same path and instantiates it, then inspects the
 * objects that come out. Registration has to come before Load, which logs an error and returns
 * null for an unknown path. The registry is shared by all tests, so the fixture clears it after
 * each one.
 */
#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/testing/TestWorld.h"

namespace {

// Notes at Awake whether its target was already set, which shows when waking happens in relation
// to the builder.
struct Wired : engine::Component {
    engine::Transform* target = nullptr;
    bool sawTargetInAwake = false;
    void Awake() override { sawTargetInAwake = target != nullptr; }
};

class PrefabTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Resources::Clear(); }
    engine::testing::TestWorld world;
};

TEST_F(PrefabTest, EachInstantiationBuildsAnIndependentTreeAwakenedWhenComplete) {
    engine::Resources::Register("Prefabs/Thing", [](engine::GameObject& root) {
        auto* child = engine::GameObject::Create("Child", root.GetTransform());
        auto* wired = root.AddComponent<Wired>();
        // The target is set after AddComponent, so Awake sees it only if waking waits until the
        // whole builder has run.
        wired->target = child->GetTransform();
    });
    const engine::Prefab* prefab = engine::Resources::Load("Prefabs/Thing");
    ASSERT_NE(prefab, nullptr);
    auto* a = prefab->Instantiate();
    auto* b = engine::Instantiate(*prefab, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(a->Name(), "Thing");
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_TRUE(a->GetComponent<Wired>()->sawTargetInAwake);
    // Different child transforms show that the two instances share no part of the tree.
    EXPECT_NE(a->GetTransform()->Find("Child"), b->GetTransform()->Find("Child"));
    EXPECT_FLOAT_EQ(b->GetTransform()->Position().y, 2.0f);
}

// Instances made after many were changed and destroyed (their memory given back to be reused) start
// from the prefab as built, not from what the last ones were left in.
TEST_F(PrefabTest, InstancesAfterManyDestroyedStartFresh) {
    struct Counter : engine::Component {
        int awakes = 0;
        int value = 5;
        void Awake() override { ++awakes; }
    };
    engine::Resources::Register("Prefabs/Counted", [](engine::GameObject& root) {
        root.AddComponent<Counter>();
        engine::GameObject::Create("Part", root.GetTransform())->AddComponent<Counter>();
    });
    const engine::Prefab* prefab = engine::Resources::Load("Prefabs/Counted");
    ASSERT_NE(prefab, nullptr);
    auto* holder = world.Create("Holder");
    // Every round changes something of each kind: a field, the enabled flag, tag, layer, scale and
    // a child's active state. The second loop looks for traces of them.
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* made =
            prefab->Instantiate(glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0), holder->GetTransform());
        auto* counter = made->GetComponent<Counter>();
        counter->value = 99;
        counter->SetEnabled(false);
        made->SetTag("Changed");
        made->SetLayer(7);
        made->GetTransform()->SetLocalScale(glm::vec3(3));
        made->GetTransform()->GetChild(0)->GetGameObject()->SetActive(false);
    }
    // Destroying the holder takes all 200 instances with it. The count is read after a Step and
    // must be 0, so the prefab itself is not counted as an object of the world.
    engine::GameObject::Destroy(holder);
    world.Step();
    EXPECT_EQ(world.GetWorld().ObjectCount(), 0u);
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* made = prefab->Instantiate(glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0));
        auto* counter = made->GetComponent<Counter>();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->value, 5);
        // Exactly one: more would mean a count carried over from an earlier instance or a second
        // waking.
        EXPECT_EQ(counter->awakes, 1);
        EXPECT_TRUE(counter->IsActiveAndEnabled());
        EXPECT_EQ(made->Tag(), "Untagged");
        EXPECT_EQ(made->Layer(), 0);
        EXPECT_EQ(made->GetTransform()->LocalScale(), glm::vec3(1));
        EXPECT_FLOAT_EQ(made->GetTransform()->Position().y, 2.0f);
        ASSERT_EQ(made->GetTransform()->ChildCount(), 1u);
        engine::GameObject* part = made->GetTransform()->GetChild(0)->GetGameObject();
        EXPECT_TRUE(part->ActiveInHierarchy());
        EXPECT_EQ(part->GetComponent<Counter>()->awakes, 1);
        EXPECT_EQ(made->Components().size(), 2u);
    }
    // 200 instances of two objects each, the root and its Part.
    EXPECT_EQ(world.GetWorld().ObjectCount(), 400u);
}

TEST_F(PrefabTest, MissingResourceIsALoggedNull) {
    EXPECT_EQ(engine::Resources::Load("Levels/Level_404"), nullptr);
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "Levels/Level_404"));
}

TEST_F(PrefabTest, InactivePrefabStaysInactiveUnderItsParent) {
    // The final false registers the prefab as inactive, and instantiating it under an active
    // parent must not switch it on.
    engine::Resources::Register(
        "Prefabs/Hidden", [](engine::GameObject&) {}, false);
    auto* parent = world.Create("Parent");
    auto* hidden = engine::Resources::Load("Prefabs/Hidden")->Instantiate(parent->GetTransform());
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_EQ(hidden->GetTransform()->Parent(), parent->GetTransform());
}

}  // namespace
