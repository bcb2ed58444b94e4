/*
 * Checks how a singleton component finds its instance. The first active one is kept and its
 * OnAwake hook runs once, whether its own Awake or an earlier Instance() call gets there first,
 * and a later duplicate removes its own object. The instance and the class-wide counter are
 * static, so the fixture clears both before each test.
 */
#include "runtime/singleton/SingletonBehaviour.h"

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/testing/TestWorld.h"

namespace Sample {

// The static counter gives the number of hook runs over all instances, while the member counter
// shows which instance they belong to.
class Manager : public TavloUtils::SingletonBehaviour<Manager> {
public:
    static inline int awakeCalls = 0;
    int ownAwakeCalls = 0;

protected:
    void OnAwake() override {
        ++awakeCalls;
        ++ownAwakeCalls;
    }
};

// Reaches the manager while its object is being woken, before the manager's own creation step.
class EarlyUser : public engine::Component {
public:
    Manager* seen = nullptr;
    void Awake() override { seen = Manager::Instance(); }
};

}  // namespace Sample

namespace {

using engine::LogType;
using Sample::Manager;

constexpr const char* kMissing = "An instance of Sample::Manager is needed in the scene, but there is none.";

class SingletonBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        Manager::awakeCalls = 0;
        Manager::SetInstance(nullptr);
    }
    engine::testing::TestWorld world;
};

TEST_F(SingletonBehaviourTest, SecondInstanceRemovesItsOwnObject) {
    engine::GameObject* first = world.Create("First");
    auto* kept = first->AddComponent<Manager>();
    engine::Ref<engine::GameObject> second = world.Create("Second");
    second->AddComponent<Manager>();
    world.Step();
    EXPECT_FALSE(second);
    EXPECT_FALSE(first->IsDestroyed());
    // The duplicate is turned away before its hook runs, so the total stays at one.
    EXPECT_EQ(Manager::awakeCalls, 1);
    EXPECT_EQ(kept->ownAwakeCalls, 1);
    EXPECT_EQ(Manager::Instance(), kept);
    EXPECT_EQ(Manager::awakeCalls, 1);
}

TEST_F(SingletonBehaviourTest, EarlyAccessResolvesOnceAndKeepsTheInstance) {
    const engine::Prefab prefab("Test/Managed", [](engine::GameObject& root) {
        // Added first, so it wakes first and asks for the manager before that has woken. The
        // lookup has to initialise the manager, whose own Awake must then neither run the hook
        // again nor take itself for a duplicate.
        root.AddComponent<Sample::EarlyUser>();
        root.AddComponent<Manager>();
    });
    engine::GameObject* made = prefab.Instantiate();
    auto* user = made->GetComponent<Sample::EarlyUser>();
    auto* manager = made->GetComponent<Manager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(user->seen, manager);
    EXPECT_EQ(manager->ownAwakeCalls, 1);
    world.Step();
    EXPECT_FALSE(made->IsDestroyed());
    EXPECT_EQ(Manager::Instance(), manager);
    EXPECT_EQ(Manager::awakeCalls, 1);
}

TEST_F(SingletonBehaviourTest, MissingInstanceLogsAndYieldsNone) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(world.Logs().Count(LogType::Error, kMissing), 1u);
    // An inactive object does not count as being in the scene.
    engine::GameObject* hidden = world.Create("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::awakeCalls, 0);
}

TEST_F(SingletonBehaviourTest, DestroyedInstanceIsResolvedAfresh) {
    engine::GameObject* first = world.Create("First");
    first->AddComponent<Manager>();
    engine::GameObject* second = world.Create("Second");
    // Parked while the first is alive; if it woke now, it would count as a duplicate and remove
    // its object.
    second->SetActive(false);
    auto* replacement = second->AddComponent<Manager>();
    engine::GameObject::Destroy(first);
    world.Step();
    second->SetActive(true);  // its own creation step resolves it now that the first is gone
    EXPECT_EQ(Manager::Instance(), replacement);
    EXPECT_EQ(replacement->ownAwakeCalls, 1);
    EXPECT_EQ(Manager::awakeCalls, 2);

    world.GetWorld().LoadScene("Next");
    EXPECT_EQ(Manager::Instance(), nullptr);
    // Only the lookup after the scene load logged the error. The earlier one found the
    // replacement.
    EXPECT_EQ(world.Logs().Count(LogType::Error, kMissing), 1u);
}

TEST_F(SingletonBehaviourTest, SetterStoresTheGivenInstance) {
    engine::GameObject* first = world.Create("First");
    first->SetActive(false);
    auto* parked = first->AddComponent<Manager>();
    // Storing an instance skips the search, so even an inactive manager is returned, and its hook
    // does not run.
    Manager::SetInstance(parked);
    EXPECT_EQ(Manager::Instance(), parked);
    EXPECT_EQ(Manager::awakeCalls, 0);
}

}  // namespace
