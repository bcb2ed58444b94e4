/*
 * Runs a TestWorld frame by frame and checks when components hear from their hooks, and how
 * destruction, handles, lookups, scene loads and services behave around that. Probe appends
 * "tag:hook" entries through the global journal, which the Lifecycle fixture points at its own log
 * while a test runs. Tests clear the log between phases, so a comparison covers just the calls
 * since then. AddComponent and SetActive wake components before they return, whereas Start and the
 * frame hooks need a Step. Destroy takes effect at the end of a Step, DestroyImmediate at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::GameObject;
using engine::testing::TestWorld;

// Global because the components under test have no link to the fixture. It is null outside a test,
// and Probe then records nothing.
std::vector<std::string>* journal = nullptr;

// Overrides the frame hooks as well as the waking and destroying ones, so one shared log shows how
// the calls of several components interleave. Derived types below call the Probe version first,
// which puts their own entry ahead of whatever their extra action causes.
struct Probe : engine::Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Note(const char* what) {
        if (journal)
            journal->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    // Runs before the fixture's members are destroyed, so a Probe hook called while the world goes
    // down finds no journal and leaves the log alone.
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
    // The argument is the fixed time step in seconds, which the accumulator test below counts on.
    // Being declared after log, the world is built after it and destroyed before it.
    TestWorld world{0.02};
};

TEST_F(Lifecycle, HooksRunInFrameOrder) {
    world.Create("a")->AddComponent<Probe>();
    // Adding to an active object wakes the component inside AddComponent itself. Start is still
    // missing here and comes first in the next Step.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    log.clear();
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"p:Start", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
}

// A type's frame hooks are known when it is added. One with Update alone, added in a fixed step,
// still has its first Update a frame later (after the frame start that would call its Start), and
// one with no frame hooks at all is still woken, enabled and destroyed as any other.
TEST_F(Lifecycle, ComponentsWithFewHooksKeepTheFrameOrder) {
    struct UpdateOnly : engine::Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Spawner : engine::Component {
        UpdateOnly* made = nullptr;
        void FixedUpdate() override {
            // FixedUpdate runs again in later frames; the check keeps it to a single added
            // component, so the update counts below belong to one instance.
            if (!made)
                made = GetGameObject()->AddComponent<UpdateOnly>();
        }
    };
    struct Quiet : engine::Component {
        // The pointer is used unchecked, which works because the object is destroyed by the test's
        // last Step, before TearDown clears the journal.
        void Awake() override { journal->push_back("q:Awake"); }
        void OnEnable() override { journal->push_back("q:OnEnable"); }
        void OnDestroy() override { journal->push_back("q:OnDestroy"); }
    };
    auto* spawner = world.Create("s")->AddComponent<Spawner>();
    world.Step();
    ASSERT_NE(spawner->made, nullptr);
    // The component was made in this frame's fixed step, before the update phase, yet it must be
    // passed over until its Start could have been called. The second Step brings the count to 1.
    EXPECT_EQ(spawner->made->updates, 0);
    world.Step();
    EXPECT_EQ(spawner->made->updates, 1);
    GameObject* quiet = world.Create("q");
    quiet->AddComponent<Quiet>();
    world.Step(2);
    GameObject::Destroy(quiet);
    world.Step();
    // UpdateOnly and Spawner write nothing to the journal, so the log holds Quiet alone. Its two
    // idle frames add no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"q:Awake", "q:OnEnable", "q:OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    GameObject* go = world.Create("a");
    go->SetActive(false);
    go->AddComponent<Probe>();
    world.Step();
    // A component added to an inactive object gets no Awake, and a frame passing does not change
    // that.
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    log.clear();
    // Awake belongs to the first activation alone. Switching off and on again gives just OnDisable
    // and OnEnable.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p:OnDisable", "p:OnEnable"}));
}

TEST_F(Lifecycle, ObjectMadeInactiveWakesNothingUntilActivated) {
    // The last argument creates the object inactive from the start, so nothing added to it or
    // below it wakes before the test asks for it.
    GameObject* parent = world.GetWorld().CreateGameObject("parent", nullptr, false);
    GameObject* child = world.Create("child", parent->GetTransform());
    parent->AddComponent<Probe>("p");
    child->AddComponent<Probe>("c");
    EXPECT_FALSE(parent->ActiveSelf());
    // The child's own flag stays true while the parent is off. Whether its components count as
    // active depends on both, hence the false from IsActiveAndEnabled below.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(child->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_EQ(parent->GetTransform()->GetChild(0), child->GetTransform());
    EXPECT_FALSE(child->GetTransform()->IsActiveAndEnabled());
    world.Step();
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    // Waking goes component by component: the parent's gets Awake and OnEnable before the child's
    // gets its Awake. There is no separate pass for all the Awakes.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    EXPECT_TRUE(child->GetTransform()->IsActiveAndEnabled());
    log.clear();
    world.Step();
    // Frame hooks go phase by phase instead: both components finish Start before either has its
    // FixedUpdate, and so on through LateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Start", "c:Start", "p:FixedUpdate", "c:FixedUpdate",
                                             "p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate"}));
}

// A hook run by an activation may activate another subtree and add objects under the one being
// woken: each component wakes exactly once, in hierarchy order, and the outer walk goes on.
TEST_F(Lifecycle, HooksMayWakeOtherSubtreesDuringAnActivation) {
    // Changes the hierarchy from inside OnEnable, while the walk that is waking its own object is
    // still under way. A null field skips that action.
    struct Waker : Probe {
        using Probe::Probe;
        GameObject* other = nullptr;
        engine::Transform* addUnder = nullptr;
        void OnEnable() override {
            Probe::OnEnable();
            if (other)
                other->SetActive(true);
            if (addUnder)
                engine::GameObject::Create("late", addUnder)->AddComponent<Probe>("late");
        }
    };
    GameObject* root = world.GetWorld().CreateGameObject("root", nullptr, false);
    GameObject* other = world.GetWorld().CreateGameObject("other", nullptr, false);
    // The root is inactive, so AddComponent does not run OnEnable yet and the two fields can still
    // be filled in before the activation.
    auto* waker = world.Create("a", root->GetTransform())->AddComponent<Waker>("a");
    waker->other = other;
    waker->addUnder = root->GetTransform();
    world.Create("b", root->GetTransform())->AddComponent<Probe>("b");
    world.Create("o1", other->GetTransform())->AddComponent<Probe>("o1");
    world.Create("o2", other->GetTransform())->AddComponent<Probe>("o2");
    root->SetActive(true);
    // The nested activation of "other" runs to its end inside a's OnEnable, giving o1 and o2. Then
    // "late" wakes in its own AddComponent, as root is active by now, and so precedes b although
    // it is the later sibling. When the outer walk goes on to b and past it, "late" must not wake
    // a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "o1:Awake", "o1:OnEnable", "o2:Awake",
                                             "o2:OnEnable", "late:Awake", "late:OnEnable", "b:Awake",
                                             "b:OnEnable"}));
    EXPECT_EQ(root->GetTransform()->ChildCount(), 3u);
}

// Hooks that remove components and children, or reorder the children, while their object wakes:
// every component still there ends awake and enabled, each having woken once, and nothing removed
// wakes afterwards.
TEST_F(Lifecycle, ActivationSurvivesHooksThatRemoveAndReorder) {
    // Removes a component or object, or reorders siblings, in the middle of the walk that enabled
    // it, so the walk cannot rely on positions or pointers taken before the hook ran.
    struct Mover : Probe {
        using Probe::Probe;
        engine::Component* dropComponent = nullptr;
        GameObject* dropObject = nullptr;
        engine::Transform* toFront = nullptr;
        void OnEnable() override {
            Probe::OnEnable();
            if (dropComponent)
                GameObject::DestroyImmediate(dropComponent);
            if (dropObject)
                GameObject::DestroyImmediate(dropObject);
            if (toFront)
                toFront->SetAsFirstSibling();
        }
    };
    GameObject* root = world.GetWorld().CreateGameObject("root", nullptr, false);
    auto* first = root->AddComponent<Mover>("r1");
    root->AddComponent<Probe>("r2");
    // The third component is to be removed by the first. It is still ahead of the walk at that
    // moment, so it must be skipped and not touched.
    first->dropComponent = root->AddComponent<Probe>("r3");
    auto* c1 = world.Create("c1", root->GetTransform())->AddComponent<Mover>("c1");
    GameObject* c2 = world.Create("c2", root->GetTransform());
    c2->AddComponent<Probe>("c2");
    GameObject* c3 = world.Create("c3", root->GetTransform());
    c3->AddComponent<Probe>("c3");
    GameObject* c4 = world.Create("c4", root->GetTransform());
    c4->AddComponent<Probe>("c4");
    c1->dropObject = c2;
    c1->toFront = c4->GetTransform();
    root->SetActive(true);
    // r1 removes r3, so r2 is the root's last to wake. c1 then removes c2 and moves c4 to the
    // front, leaving c4, c1, c3: the walk must go back for c4, not wake c1 again, and still reach
    // c3. Neither r3 nor c2 appears at all, not even with OnDestroy, since they never woke.
    EXPECT_EQ(
        log, (std::vector<std::string>{"r1:Awake", "r1:OnEnable", "r2:Awake", "r2:OnEnable", "c1:Awake",
                                       "c1:OnEnable", "c4:Awake", "c4:OnEnable", "c3:Awake", "c3:OnEnable"}));
    EXPECT_EQ(root->GetTransform()->ChildCount(), 3u);
    EXPECT_EQ(root->GetTransform()->GetChild(0), c4->GetTransform());
    for (engine::Transform* child : root->GetTransform()->Children())
        EXPECT_TRUE(child->GetGameObject()->GetComponent<Probe>()->IsActiveAndEnabled());
    log.clear();
    root->SetActive(false);
    // Switching off follows the new sibling order, with c4 ahead of c1, and again takes the
    // parent's components before those of the children.
    EXPECT_EQ(log, (std::vector<std::string>{"r1:OnDisable", "r2:OnDisable", "c4:OnDisable", "c1:OnDisable",
                                             "c3:OnDisable"}));
}

// A walk hands each object's activity down to its children; a hook that switches an ancestor off or
// moves a later sibling under an inactive object is seen by the rest of the walk.
TEST_F(Lifecycle, ActivationSeesHooksThatSwitchOrMoveObjects) {
    // Acts in Awake, before its own component is enabled, so the walk has to look at the activity
    // again between Awake and OnEnable.
    struct Switcher : Probe {
        using Probe::Probe;
        GameObject* switchOff = nullptr;
        engine::Transform* move = nullptr;
        engine::Transform* under = nullptr;
        void Awake() override {
            Probe::Awake();
            if (switchOff)
                switchOff->SetActive(false);
            if (move)
                move->SetParent(under);
        }
    };
    GameObject* hidden = world.Create("hidden");
    // This object stays off for the whole test, so whatever is moved under it must count as
    // inactive.
    hidden->SetActive(false);
    GameObject* root = world.GetWorld().CreateGameObject("root", nullptr, false);
    GameObject* a = world.Create("a", root->GetTransform());
    auto* mover = a->AddComponent<Switcher>("a");
    a->AddComponent<Probe>("a2");
    GameObject* b = world.Create("b", root->GetTransform());
    b->AddComponent<Probe>("b");
    GameObject* c = world.Create("c", root->GetTransform());
    auto* stopper = c->AddComponent<Switcher>("c");
    c->AddComponent<Probe>("c2");
    world.Create("d", root->GetTransform())->AddComponent<Probe>("d");
    mover->move = b->GetTransform();
    mover->under = hidden->GetTransform();
    stopper->switchOff = root;
    root->SetActive(true);
    // a's Awake moves b under the hidden object, so the walk passes from a2 straight to c. c's
    // Awake switches the root off: a and a2, already enabled, get OnDisable, while c gets neither
    // OnEnable nor OnDisable, and c2 and d never wake.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a2:Awake", "a2:OnEnable", "c:Awake",
                                             "a:OnDisable", "a2:OnDisable"}));
    EXPECT_EQ(b->GetTransform()->Parent(), hidden->GetTransform());
    // b's own flag was never changed; it is the new parent that keeps its component inactive.
    EXPECT_FALSE(b->GetComponent<Probe>()->IsActiveAndEnabled());
    EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(Lifecycle, AwakeThatSwitchesItsObjectOffIsNotEnabled) {
    struct Hider : Probe {
        using Probe::Probe;
        void Awake() override {
            Probe::Awake();
            GetGameObject()->SetActive(false);
        }
    };
    GameObject* go = world.Create("a");
    auto* hider = go->AddComponent<Hider>("h");
    // The object is active, so Awake runs within AddComponent and switches it off before OnEnable
    // is due. As it was never enabled, no OnDisable is owed either.
    EXPECT_EQ(log, std::vector<std::string>{"h:Awake"});
    EXPECT_FALSE(hider->IsActiveAndEnabled());
    // Awake is already spent, so it does not run again to hide the object, and this activation
    // lasts.
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"h:Awake", "h:OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtree) {
    GameObject* parent = world.Create("parent");
    GameObject* child = world.Create("child", parent->GetTransform());
    auto* probe = child->AddComponent<Probe>("c");
    world.Step();
    log.clear();
    parent->SetActive(false);
    // Switching off the parent leaves the child's own flag alone; only the state derived through
    // the hierarchy changes.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_FALSE(probe->IsActiveAndEnabled());
    world.Step();
    // The Step after the deactivation adds nothing, so a component disabled through its parent
    // also gets no frame hooks.
    EXPECT_EQ(log, std::vector<std::string>{"c:OnDisable"});
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesRefs) {
    GameObject* go = world.Create("a");
    GameObject* child = world.Create("b", go->GetTransform());
    auto* probe = go->AddComponent<Probe>();
    engine::Ref<Probe> ref(probe);
    engine::Ref<GameObject> childRef(child);
    world.Step();
    log.clear();
    GameObject::Destroy(go);
    // Destroy only marks the object. The handle stays full and the component runs one more whole
    // frame, as the log below shows, before OnDisable and OnDestroy at its end.
    EXPECT_TRUE(ref);
    world.Step();
    EXPECT_FALSE(ref);
    // The child was never passed to Destroy; it goes along with its parent.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(log, (std::vector<std::string>{"p:FixedUpdate", "p:Update", "p:LateUpdate", "p:OnDisable",
                                             "p:OnDestroy"}));
    EXPECT_EQ(world.GetWorld().ObjectCount(), 0u);
}

// Objects are watched only once a handle asks: one destroyed before that still reads as gone.
TEST_F(Lifecycle, HandlesToObjectsDestroyedBeforeAnyWasMadeReadEmpty) {
    GameObject* watched = world.Create("watched");
    const std::weak_ptr<const void> token = watched->LifeToken();
    // Two weak pointers share one owner when neither orders before the other, so this checks that
    // repeated calls hand out the same token and not a new one each time.
    EXPECT_FALSE(token.owner_before(watched->LifeToken()) || watched->LifeToken().owner_before(token));
    GameObject* go = world.Create("a");
    auto* probe = go->AddComponent<Probe>();
    GameObject::DestroyImmediate(go);
    GameObject::DestroyImmediate(watched);
    EXPECT_TRUE(token.expired());
    // No Step has run since the destruction, so the memory has not been given back and the raw
    // pointers can still be read. The first token of this object is asked for only now and must
    // already be expired.
    EXPECT_TRUE(go->LifeToken().expired());
    EXPECT_FALSE(engine::Ref<GameObject>(go));
    EXPECT_FALSE(engine::Ref<Probe>(probe));
    EXPECT_TRUE(probe->IsDestroyed());
}

// A destroyed subtree: every object's children go before it, depth first in sibling order, and
// each object's components get OnDisable, all of them, then OnDestroy, in the order they were added.
TEST_F(Lifecycle, DestroyedSubtreeDisablesAndDestroysChildrenFirst) {
    GameObject* root = world.Create("root");
    root->AddComponent<Probe>("r1");
    root->AddComponent<Probe>("r2");
    GameObject* a = world.Create("a", root->GetTransform());
    a->AddComponent<Probe>("a");
    world.Create("a1", a->GetTransform())->AddComponent<Probe>("a1");
    world.Create("b", root->GetTransform())->AddComponent<Probe>("b");
    GameObject* off = world.Create("off", root->GetTransform());
    off->AddComponent<Probe>("off");
    // Switched off before the destruction, so this component owes no further OnDisable and
    // contributes just OnDestroy to the expected list.
    off->SetActive(false);
    GameObject* sibling = world.Create("sibling");
    world.Step();
    log.clear();
    GameObject::Destroy(root);
    world.Step();
    const std::vector<std::string> expected{"a1:OnDisable", "a1:OnDestroy", "a:OnDisable",   "a:OnDestroy",
                                            "b:OnDisable",  "b:OnDestroy",  "off:OnDestroy", "r1:OnDisable",
                                            "r2:OnDisable", "r1:OnDestroy", "r2:OnDestroy"};
    // The Step also logs the frame hooks of the components still alive, so just the tail of the
    // log is compared. Without this check a shorter log would put the start of that tail before
    // the beginning of the vector.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(expected.size()), log.end()),
              expected);
    EXPECT_EQ(world.GetWorld().ObjectCount(), 1u);
    EXPECT_EQ(world.GetWorld().RootObjects(), std::vector<GameObject*>{sibling});
}

// Objects live in pooled slots that are reused once their memory is given back: a handle to a
// destroyed object reads empty even when a new object of the same type has taken its slot.
TEST_F(Lifecycle, HandlesToDestroyedObjectsStayEmptyWhenTheirSlotIsReused) {
    GameObject* old = world.Create("old");
    auto* oldProbe = old->AddComponent<Probe>("old");
    const engine::Ref<GameObject> oldRef(old);
    const engine::Ref<Probe> oldProbeRef(oldProbe);
    // Address and id are copied out now because oldProbe must not be dereferenced after the Step.
    // The address serves for comparison alone.
    const void* oldProbeSlot = oldProbe;
    const std::uint64_t oldId = oldProbe->InstanceId();
    GameObject::Destroy(old);
    world.Step();  // destroyed and its memory given back at the end of the frame
    GameObject* fresh = world.Create("fresh");
    auto* freshProbe = fresh->AddComponent<Probe>("fresh");
    // With pooling off nothing promises that the address comes back, so the reuse is checked only
    // when the pool is in use. The checks that follow must hold either way.
    if (engine::objectpool::Pooling()) {
        EXPECT_EQ(static_cast<const void*>(freshProbe), oldProbeSlot);
    }
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(oldProbeRef);
    EXPECT_EQ(oldProbeRef.Get(), nullptr);
    // Old and new component may share an address, so the id is what tells them apart.
    EXPECT_NE(freshProbe->InstanceId(), oldId);
    const engine::Ref<Probe> freshRef(freshProbe);
    EXPECT_EQ(freshRef.Get(), freshProbe);
    // Even with both components at one address the two handles must differ, so equality cannot
    // rest on the bare pointer.
    EXPECT_FALSE(freshRef == oldProbeRef);
    EXPECT_EQ(freshProbe->tag, "fresh");
    EXPECT_FALSE(freshProbe->IsDestroyed());
}

TEST_F(Lifecycle, DestroyImmediateInsideUpdateIsSafe) {
    struct Killer : engine::Component {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim)
                engine::GameObject::DestroyImmediate(victim);
            // Cleared after the kill because Update runs in three frames, and the second would
            // otherwise pass on a pointer to an object already destroyed.
            victim = nullptr;
        }
    };
    GameObject* victim = world.Create("victim");
    victim->AddComponent<Probe>("v");
    auto* killer = world.Create("killer")->AddComponent<Killer>();
    killer->victim = victim;
    // The first frame removes an object in the middle of the update phase; the other two go over
    // the world's lists after the removal.
    world.Step(3);
    EXPECT_EQ(world.GetWorld().Find("victim"), nullptr);
}

TEST_F(Lifecycle, FixedStepsFollowTheAccumulatorAndTimeScale) {
    struct Counter : engine::Component {
        int fixed = 0;
        float fixedDelta = 0;
        void FixedUpdate() override {
            ++fixed;
            fixedDelta = engine::Time::DeltaTime();
        }
    };
    auto* counter = world.Create("c")->AddComponent<Counter>();
    world.Step(50, 0.01);  // 0.5 s
    // 50 frames of 0.01 s make 0.5 s, and at 0.02 s per fixed step that is 25 steps, one for every
    // two frames.
    EXPECT_EQ(counter->fixed, 25);
    // Inside FixedUpdate DeltaTime reports the fixed step and not the frame's 0.01 s.
    EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);
    engine::Time::SetTimeScale(0);
    // Ten frames of 0.1 s add 1 s to the real and unscaled clocks, taking them from 0.5 to 1.5. At
    // scale zero the game clock stays at 0.5 and no fixed step falls due.
    world.Step(10, 0.1);
    EXPECT_EQ(counter->fixed, 25);
    EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 1.5, 1e-9);
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.5, 1e-6);
    EXPECT_NEAR(engine::Time::UnscaledTime(), 1.5, 1e-6);
}

TEST_F(Lifecycle, FindsComponentsAcrossTheScene) {
    GameObject* root = world.Create("root");
    GameObject* a = world.Create("a", root->GetTransform());
    GameObject* b = world.Create("b", root->GetTransform());
    auto* pa = a->AddComponent<Probe>("a");
    auto* pb = b->AddComponent<Probe>("b");
    // From here on b is left out by default and found only by the calls that pass true.
    b->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pa);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    // The search starts at the component's own object, so it returns b's transform and not the one
    // of its parent.
    EXPECT_EQ(pb->GetComponentInParent<engine::Transform>(true), b->GetTransform());
    EXPECT_EQ(world.GetWorld().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(world.GetWorld().FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(world.GetWorld().FindObjectOfType<Probe>(), pa);
    // Find by name has no match for an inactive object, although b still exists.
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    EXPECT_EQ(GameObject::Find("a"), a);
}

// Lookups by a final type compare the exact type; by any other type they cast. Either way the
// pointer is the component's own, also where Component is not the type's first base.
TEST_F(Lifecycle, ComponentLookupsFindExactTypesAndBases) {
    struct Base : engine::Component {};
    struct Leaf final : Base {};
    // As the first base of Mixed it pushes the Component part away from the start of the object,
    // so a pointer to one is not a pointer to the other. Reading 7 from padding through a
    // looked-up pointer shows that the address was adjusted.
    struct Extra {
        virtual ~Extra() = default;
        int padding = 7;
    };
    struct Mixed final : Extra, engine::Component {};
    struct Absent final : engine::Component {};
    GameObject* parent = world.Create("parent");
    GameObject* child = world.Create("child", parent->GetTransform());
    auto* base = parent->AddComponent<Base>();
    auto* leaf = parent->AddComponent<Leaf>();
    auto* mixed = child->AddComponent<Mixed>();
    // The second pass is answered from what the first remembered of each type.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(parent->GetComponent<Leaf>(), leaf);
        EXPECT_EQ(parent->GetComponent<Base>(), base);
        // Asking for a base also collects derived components, in the order they were added. That
        // is why the single lookup above gives base and not leaf.
        EXPECT_EQ(parent->GetComponents<Base>(), (std::vector<Base*>{base, leaf}));
        // A type that is not there must give null in both passes, so a remembered miss is covered
        // as well as a remembered hit.
        EXPECT_EQ(parent->GetComponent<Absent>(), nullptr);
        EXPECT_EQ(child->GetComponent<Mixed>(), mixed);
        EXPECT_EQ(child->GetComponent<Extra>(), static_cast<Extra*>(mixed));
        EXPECT_EQ(child->GetComponent<Extra>()->padding, 7);
        EXPECT_EQ(child->GetComponentInParent<Leaf>(), leaf);
        EXPECT_EQ(parent->GetComponentInChildren<Mixed>(), mixed);
        EXPECT_EQ(world.GetWorld().FindObjectOfType<Mixed>(), mixed);
        EXPECT_EQ(child->GetComponentInParent<Absent>(true), nullptr);
    }
}

TEST_F(Lifecycle, LoadSceneKeepsOnlyPersistentObjects) {
    GameObject* keep = world.Create("keep");
    GameObject* keepChild = world.Create("keepChild", keep->GetTransform());
    world.Create("drop");
    // Only the root is marked. The child follows it into the persistent scene, as its scene handle
    // shows below.
    GameObject::DontDestroyOnLoad(keep);
    world.GetWorld().LoadScene("Next");
    // No Step lies between the load and this check, so "drop" has to be gone by the time LoadScene
    // returns.
    EXPECT_EQ(GameObject::Find("drop"), nullptr);
    EXPECT_EQ(GameObject::Find("keep"), keep);
    EXPECT_EQ(keepChild->SceneHandle(), engine::World::PersistentSceneHandle);
    EXPECT_EQ(world.GetWorld().ActiveScene().name, "Next");
}

// Each world has its own services, found by type before and after they are made, and a new world
// starts without the last one's.
TEST_F(Lifecycle, ServicesBelongToTheirWorld) {
    struct Counted : engine::WorldService {
        int value = 0;
    };
    EXPECT_EQ(world.GetWorld().FindService<Counted>(), nullptr);
    // Service makes the object on first use, while FindService only looks, which is why it gave
    // null a line earlier.
    world.GetWorld().Service<Counted>().value = 3;
    ASSERT_NE(world.GetWorld().FindService<Counted>(), nullptr);
    EXPECT_EQ(world.GetWorld().FindService<Counted>()->value, 3);
    {
        // This world lives at the same time as the fixture's. Its service starts at 0 at another
        // address, and its end must not disturb the 3 held by the first.
        TestWorld other;
        EXPECT_EQ(other.GetWorld().FindService<Counted>(), nullptr);
        EXPECT_EQ(other.GetWorld().Service<Counted>().value, 0);
        EXPECT_NE(&other.GetWorld().Service<Counted>(), world.GetWorld().FindService<Counted>());
    }
    EXPECT_EQ(world.GetWorld().Service<Counted>().value, 3);
    // Built after the inner world has gone, so a lookup that still remembered a service of that
    // world would show up here.
    auto fresh = std::make_unique<TestWorld>();
    EXPECT_EQ(fresh->GetWorld().FindService<Counted>(), nullptr);
}

// After objects go, the survivors keep their creation order and their places in the world's lists,
// so a component destroyed later is dropped from them and never hears from the world again (under
// AddressSanitizer a freed component left listed is caught as the lists shrink).
TEST_F(Lifecycle, SurvivorsKeepTheirPlacesAfterOthersGo) {
    // Has no frame hooks; a pause sent by the world reaches it through the world's own lists, so
    // the counter shows whether it is still listed.
    struct Paused : engine::Component {
        int pauses = 0;
        void OnApplicationPause(bool) override { ++pauses; }
    };
    std::vector<GameObject*> made;
    std::vector<Paused*> probes;
    for (int i = 0; i < 6; ++i) {
        made.push_back(world.Create("o" + std::to_string(i)));
        probes.push_back(made.back()->AddComponent<Paused>());
    }
    GameObject::Destroy(made[1]);
    GameObject::Destroy(made[3]);
    world.Step();
    // Removes just the component. made[4] stays in the world, so it is still among the root
    // objects below while its probe is not among the components.
    GameObject::DestroyImmediate(probes[4]);
    GameObject::DestroyImmediate(made[0]);
    world.Step();
    world.GetWorld().SendApplicationPause(true);
    EXPECT_EQ(probes[2]->pauses, 1);
    EXPECT_EQ(probes[5]->pauses, 1);
    // Of probes 0 to 5, number 0, 1 and 3 went with their objects and 4 on its own, which leaves 2
    // and 5 in creation order.
    EXPECT_EQ(world.GetWorld().FindObjectsOfType<Paused>(), (std::vector<Paused*>{probes[2], probes[5]}));
    EXPECT_EQ(world.GetWorld().RootObjects(), (std::vector<GameObject*>{made[2], made[4], made[5]}));
    // The first survivor of each frame has moved the furthest; it and the one after it go, and the
    // lists shrink again over their places (a stale place would leave a freed component listed).
    GameObject::DestroyImmediate(made[2]);
    world.Step();
    GameObject::DestroyImmediate(made[4]);
    world.Step();
    world.GetWorld().SendApplicationPause(true);
    // This is the second pause for the last survivor. The other probes are gone, so their counters
    // may no longer be read.
    EXPECT_EQ(probes[5]->pauses, 2);
    EXPECT_EQ(world.GetWorld().FindObjectsOfType<Paused>(), std::vector<Paused*>{probes[5]});
    EXPECT_EQ(world.GetWorld().RootObjects(), std::vector<GameObject*>{made[5]});
}

TEST_F(Lifecycle, ApplicationEventsReachLiveComponents) {
    struct AppProbe : engine::Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto* probe = world.Create()->AddComponent<AppProbe>();
    auto* off = world.Create()->AddComponent<AppProbe>();
    // Disables the component alone while its object stays active, which is enough to keep the
    // three application events from it.
    off->SetEnabled(false);
    world.GetWorld().SendApplicationPause(true);
    world.GetWorld().SendApplicationFocus(false);
    world.GetWorld().SendApplicationQuit();
    // The arguments pick the words: pause with true gives "pause", and focus with false gives
    // "blur".
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"pause", "blur", "quit"}));
    EXPECT_TRUE(off->seen.empty());
}

}  // namespace
