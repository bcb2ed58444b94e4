#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/testing/TestWorld.h"

namespace {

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
        wired->target = child->GetTransform();
    });
    const engine::Prefab* prefab = engine::Resources::Load("Prefabs/Thing");
    ASSERT_NE(prefab, nullptr);
    auto* a = prefab->Instantiate();
    auto* b = engine::Instantiate(*prefab, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(a->Name(), "Thing");
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_TRUE(a->GetComponent<Wired>()->sawTargetInAwake);
    EXPECT_NE(a->GetTransform()->Find("Child"), b->GetTransform()->Find("Child"));
    EXPECT_FLOAT_EQ(b->GetTransform()->Position().y, 2.0f);
}

TEST_F(PrefabTest, MissingResourceIsALoggedNull) {
    EXPECT_EQ(engine::Resources::Load("Levels/Level_404"), nullptr);
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "Levels/Level_404"));
}

TEST_F(PrefabTest, InactivePrefabStaysInactiveUnderItsParent) {
    engine::Resources::Register(
        "Prefabs/Hidden", [](engine::GameObject&) {}, false);
    auto* parent = world.Create("Parent");
    auto* hidden = engine::Resources::Load("Prefabs/Hidden")->Instantiate(parent->GetTransform());
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_EQ(hidden->GetTransform()->Parent(), parent->GetTransform());
}

}  // namespace
