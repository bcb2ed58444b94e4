/*
 * Follows food from its prefab to the belly. Holders count the active items below them, a detector
 * on the player opens the mouth for items that fit, a touch by the head eats them, and the swallow
 * closes the mouth, hides the item and releases a coloured burst. Some tests let the character
 * walk into food through physics; others call the trigger handlers directly, with items placed far
 * away so that physics adds no touches of its own. One world step is 0.02 s, so the 0.3 s swallow
 * is over after 16 steps.
 */
#include "game/character/EdibleBehaviour.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleDetectorBehaviour.h"
#include "game/character/EdibleValueBehaviour.h"
#include "runtime/pool/OrvObjectPoolManager.h"

namespace {

using namespace character_test;
using Game::Scripts::Character::EdibleBaseBehaviour;
using Game::Scripts::Character::EdibleDetectorBehaviour;
using Game::Scripts::Character::EdibleValueBehaviour;

class EdibleTest : public CharacterFixture {
protected:
    // The base set-up comes first because it points the store at the temporary folder and resets
    // it; the tutorial flag is written after that. The joystick seam reads the member at each
    // call, so a test can steer by assigning it at any time.
    void SetUp() override {
        CharacterFixture::SetUp();
        Seams().ShowNotification = [this](const std::string& text, bool bottom) {
            notes.push_back(text);
            EXPECT_FALSE(bottom);
        };
        Seams().JoystickDirection = [this] { return stick; };
        Game::Scripts::Models::PlayerData::SetTutorialPlayed(true);
    }
    // Picks the first solid collider on the head, since the head may carry triggers as well.
    // Returns null when there is none, and the callers dereference the result.
    engine::Collider* HeadCollider(PlayerController* player) {
        for (auto* c : player->Head()->GetGameObject()->GetComponents<engine::Collider>())
            if (!c->IsTrigger())
                return c;
        return nullptr;
    }
    EdibleDetectorBehaviour* Detector(PlayerController* player) {
        return player->GetComponentInChildren<EdibleDetectorBehaviour>();
    }
    std::vector<std::string> notes;
    glm::vec2 stick{0, 0};
};

// The holder is added before its items, so a total of 40 also shows that items created after it
// are counted. Indices 40 to 42 are switched off, which leaves 40 of 43.
TEST_F(EdibleTest, LevelCountsOnlyItsActiveEdibles) {
    engine::Resources::Register("Test/Level", [](engine::GameObject& root) {
        root.AddComponent<EdibleBaseBehaviour>();
        const engine::Prefab* food =
            engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Cookie));
        for (int i = 0; i < 43; ++i) {
            engine::GameObject* item =
                food->Instantiate({i * 1.0f, 0.5f, 0}, glm::quat(1, 0, 0, 0), root.GetTransform());
            if (i >= 40)
                item->SetActive(false);
        }
    });
    engine::GameObject* level = engine::Resources::Load("Test/Level")->Instantiate();
    EXPECT_EQ(EdibleBaseBehaviour::TotalObjectCount, 40);
    EXPECT_EQ(level->GetComponent<EdibleBaseBehaviour>()->Edibles().size(), 40u);
    EXPECT_TRUE(world.Logs().Contains("TotalObjectCount40"));
}

// A builder that lists the items it placed gets the holder a search would make: the items gone,
// switched off or placed elsewhere since are not counted, and the order is the hierarchy's.
TEST_F(EdibleTest, HolderGivenThePlacedItemsCountsWhatASearchWould) {
    const engine::Prefab* food = engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Cookie));
    engine::GameObject* holder = world.Create("Food");
    engine::GameObject* elsewhere = world.Create("Elsewhere");
    // The references are kept in the order of placing and the list is not tidied afterwards, so
    // the holder itself has to skip entries that are destroyed, inactive or outside its hierarchy.
    std::vector<engine::Ref<EdibleBehaviour>> placed;
    std::vector<engine::GameObject*> piles;
    for (int p = 0; p < 3; ++p) {
        piles.push_back(world.Create("Pile", holder->GetTransform()));
        for (int i = 0; i < 4; ++i)
            placed.emplace_back(food->Instantiate({i * 1.0f, 0.5f, p * 2.0f}, glm::quat(1, 0, 0, 0),
                                                  piles.back()->GetTransform())
                                    ->GetComponent<EdibleBehaviour>());
    }
    // This item is active and listed but hangs under another object, so a search from the holder
    // would not find it.
    placed.emplace_back(food->Instantiate({0, 0.5f, 9}, glm::quat(1, 0, 0, 0), elsewhere->GetTransform())
                            ->GetComponent<EdibleBehaviour>());
    engine::GameObject::DestroyImmediate(placed[1]->GetGameObject());
    // Index 6 is the third item of the second pile, as each pile takes four entries.
    placed[6]->GetGameObject()->SetActive(false);
    piles[2]->SetActive(false);

    const std::vector<EdibleBehaviour*> searched = holder->GetComponentsInChildren<EdibleBehaviour>();
    ASSERT_EQ(searched.size(), 6u);  // pile 0 less the destroyed one, pile 1 less the one switched off
    auto* base = holder->AddComponent<EdibleBaseBehaviour>(std::move(placed));
    std::vector<EdibleBehaviour*> counted;
    for (const auto& edible : base->Edibles())
        counted.push_back(edible.Get());
    // Compared without sorting, because the order has to match the hierarchy too.
    EXPECT_EQ(counted, searched);
    EXPECT_EQ(EdibleBaseBehaviour::TotalObjectCount, 6);
    EXPECT_EQ(base->Remaining().size(), 6u);
    // Items switched on later join the holder as those of a searching holder do.
    piles[2]->SetActive(true);
    // The four items of the third pile join the six, although they were inactive when the holder
    // was made.
    EXPECT_EQ(base->Remaining().size(), 10u);
}

// The holder's list of remaining food follows every way an item comes and goes, whether the holder
// was made before its items or after them.
TEST_F(EdibleTest, RemainingFoodFollowsEnablingEatingAndPiles) {
    const engine::Prefab* food = engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Cookie));
    engine::GameObject* holder = world.Create("Food");
    engine::GameObject* pile = world.Create("Pile", holder->GetTransform());
    std::vector<EdibleBehaviour*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(food->Instantiate({i * 1.0f, 0.5f, 0}, glm::quat(1, 0, 0, 0), pile->GetTransform())
                            ->GetComponent<EdibleBehaviour>());
    engine::GameObject* spare =
        food->Instantiate({0, 0.5f, 3}, glm::quat(1, 0, 0, 0), holder->GetTransform());
    spare->SetActive(false);
    auto* base = holder->AddComponent<EdibleBaseBehaviour>();
    // Sorted by address on both sides: this test is about which items remain, not about their
    // order.
    auto remaining = [&] {
        std::vector<EdibleBehaviour*> list = base->Remaining();
        std::sort(list.begin(), list.end());
        return list;
    };
    auto sorted = [](std::vector<EdibleBehaviour*> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(remaining(), sorted(items));

    // Eating removes an item from the list at once, with no world step in between.
    items[1]->OnEaten();
    spare->SetActive(true);
    EXPECT_EQ(remaining(), sorted({items[0], items[2], items[3], spare->GetComponent<EdibleBehaviour>()}));
    // Switching off the parent is enough to drop its items; only the spare, which hangs directly
    // under the holder, remains.
    pile->SetActive(false);
    EXPECT_EQ(remaining(), sorted({spare->GetComponent<EdibleBehaviour>()}));
    pile->SetActive(true);
    engine::GameObject::DestroyImmediate(items[0]->GetGameObject());
    // Switching the pile back on returns items 0, 2 and 3, but not item 1, which was eaten.
    // Destroying item 0 then leaves two of the pile and the spare.
    EXPECT_EQ(remaining(), sorted({items[2], items[3], spare->GetComponent<EdibleBehaviour>()}));
}

// Every kind of food is one object that draws one part per colour (a cookie's five chips are one
// mesh) with each part's place built into its mesh, and all items of a kind share those meshes and
// materials, so thousands of them are that many objects and draw in one instanced call per part.
TEST_F(EdibleTest, EveryKindIsOneObjectWithASharedPartPerColour) {
    for (int i = 0; i < Game::Scripts::Character::EdibleTypeCount; ++i) {
        const auto type = static_cast<EdibleType>(i);
        SCOPED_TRACE(std::string(Game::Scripts::Character::EdibleTypeName(type)));
        // With no child objects, the renderers found must all sit on the item itself.
        const auto parts = [](EdibleBehaviour* edible) {
            EXPECT_EQ(edible->GetTransform()->ChildCount(), 0u);
            return edible->GetComponentsInChildren<engine::MeshRenderer>();
        };
        const std::vector<engine::MeshRenderer*> first = parts(Edible(type, {0, 0.5f, 0}));
        const std::vector<engine::MeshRenderer*> second = parts(Edible(type, {3, 0.5f, 0}));
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(first.size(), second.size());
        // Comparing mesh and material pointers between two items proves sharing, not just equal
        // content. The inner loop compares each part with the later ones, so two parts of the same
        // colour, which could have been one mesh, would fail.
        for (std::size_t a = 0; a < first.size(); ++a) {
            EXPECT_EQ(first[a]->GetMesh(), second[a]->GetMesh());
            EXPECT_EQ(first[a]->SharedMaterial(), second[a]->SharedMaterial());
            for (std::size_t b = a + 1; b < first.size(); ++b)
                EXPECT_NE(first[a]->SharedMaterial()->GetColor(), first[b]->SharedMaterial()->GetColor());
        }
    }
    // The cookie: its dough and its five chips, each chip where it was placed on the dough.
    const std::vector<engine::MeshRenderer*> cookie =
        Edible(EdibleType::Cookie, {0, 0.5f, 0})->GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_EQ(cookie.size(), 2u);
    const float r = CharacterPrefabs::RecipeOf(EdibleType::Cookie).radius;
    const auto chip = engine::Primitives::Sphere(r * 0.14f);
    const engine::Mesh& chips = *cookie[1]->GetMesh();
    // Five times the vertices of a single chip means that the chips were merged into one mesh.
    EXPECT_EQ(chips.VertexCount(), 5 * chip->VertexCount());
    // The bounds show that the placement went into the vertices. A chip's centre at 0.2 r plus its
    // radius of 0.14 r gives a top at 0.34 r.
    EXPECT_NEAR(chips.GetBounds().Max().y, r * 0.2f + r * 0.14f, 1e-3f);
    // The chip furthest along x sits about a fifth of a turn round a circle of 0.55 r: sin(1.256)
    // is about 0.951, so its edge lies at 0.523 r + 0.14 r = 0.663 r.
    EXPECT_NEAR(chips.GetBounds().Max().x, std::sin(1.256f) * r * 0.55f + r * 0.14f, 1e-3f);
    // The sushi: its salmon lies on the rice, its nori band wraps both where they were placed.
    const std::vector<engine::MeshRenderer*> sushi =
        Edible(EdibleType::Sushi, {0, 0.5f, 0})->GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_EQ(sushi.size(), 3u);
    const float s = CharacterPrefabs::RecipeOf(EdibleType::Sushi).radius;
    EXPECT_NEAR(sushi[0]->GetMesh()->GetBounds().center.y, -s * 0.2f, 1e-3f);
    EXPECT_NEAR(sushi[1]->GetMesh()->GetBounds().center.y, s * 0.35f, 1e-3f);
    // The salmon spans 0.15 s to either side of 0.35 s, so its top is at 0.5 s. The nori's top at
    // 0.625 s lies above that, as a band round both must.
    EXPECT_NEAR(sushi[1]->GetMesh()->GetBounds().Max().y, s * 0.35f + s * 0.15f, 1e-3f);
    EXPECT_NEAR(sushi[2]->GetMesh()->GetBounds().Max().y, s * 0.625f, 1e-3f);
}

TEST_F(EdibleTest, SetUpMakesAHeavyContinuousBodyAndMeasuresItsHalfHeight) {
    EdibleBehaviour* edible = Edible(EdibleType::Donut, {0, 2, 0});
    EXPECT_FLOAT_EQ(edible->GetRigidbody()->Mass(), 20.0f);
    EXPECT_EQ(edible->GetRigidbody()->GetCollisionDetectionMode(),
              engine::CollisionDetectionMode::Continuous);
    EXPECT_NEAR(edible->BoundSize(), CharacterPrefabs::RecipeOf(EdibleType::Donut).radius, 1e-4f);
    EXPECT_FALSE(edible->GetCollider()->IsTrigger());
    // The value is a bit mask, not a layer index, hence the shift.
    EXPECT_EQ(edible->WallLayer(), 1u << engine::LayerMask::NameToLayer("Wall"));
    edible->TogglePhysics(false);
    EXPECT_TRUE(edible->GetRigidbody()->IsKinematic());
    edible->TogglePhysics(true);
    EXPECT_FALSE(edible->GetRigidbody()->IsKinematic());

    // Every item of a kind names its prefab with one shared text.
    EXPECT_EQ(edible->PrefabPath(), CharacterPrefabs::EdiblePath(EdibleType::Donut));
    // Compares addresses, not text: a copy of the path in each item would pass the line above but
    // fail here.
    EXPECT_EQ(&Edible(EdibleType::Donut, {6, 2, 0})->PrefabPath(), &edible->PrefabPath());

    // The wall mask is looked up once for all items, and again after the layers are renamed.
    const int wall = engine::LayerMask::NameToLayer("Wall");
    // Any index other than the current one will do; 21 is the fallback in case the wall layer
    // already sits at 20.
    const int moved = wall == 20 ? 21 : 20;
    engine::LayerMask::SetLayerName(wall, "OldWall");
    engine::LayerMask::SetLayerName(moved, "Wall");
    EdibleBehaviour* later = Edible(EdibleType::Donut, {2, 2, 0});
    engine::LayerMask::ResetToDefaults();
    // The names are back to their defaults by now, yet this item keeps the mask it was set up
    // with. The new item below gets the default one, so a changed layer table must renew the
    // shared lookup.
    EXPECT_EQ(later->WallLayer(), 1u << moved);
    EXPECT_EQ(Edible(EdibleType::Donut, {4, 2, 0})->WallLayer(), 1u << wall);
}

TEST_F(EdibleTest, WalkingIntoFoodThatFitsOpensTheMouthAndSwallowsIt) {
    Floor();
    PlayerController* player = Player();
    world.Step(1);
    // Face +z, then walk into a cookie-sized sushi lying ahead.
    stick = {0.001f, 1};
    // The head starts facing -z, so it is turned towards the food before the walk.
    player->Head()->GetTransform()->SetForward({0, 0, 1});
    EdibleBehaviour* sushi = Edible(EdibleType::Sushi, {0, 0.3f, 3});
    world.Step(30);  // the food settles on the floor
    std::vector<EdibleBehaviour*> eaten;
    player->ItemEaten.Add([&](EdibleBehaviour* e) { eaten.push_back(e); });
    float widest = 0;
    Seams().PointerDown.Raise({1, 1});
    // The condition also samples the mouth each time it is asked, because by the time the item is
    // reported the widest opening is already past.
    ASSERT_TRUE(world.StepUntil(
        [&] {
            widest = std::max(widest, player->Head()->MouthHeight());
            return !eaten.empty();
        },
        200));
    EXPECT_GT(widest, 20.0f) << "the mouth opened on the way in";
    EXPECT_FALSE(sushi->GetGameObject()->ActiveSelf()) << "hidden once swallowed";
    // The calories come from the recipe of the kind, so retuning the recipe does not break the
    // test.
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), CharacterPrefabs::RecipeOf(EdibleType::Sushi).calorie);
    EXPECT_EQ(player->EatenItemList, std::vector<EdibleType>{EdibleType::Sushi});
    EXPECT_FALSE(Detector(player)->IsMouthOpened()) << "the swallow closes the mouth";
    world.Step(15);
    // 2 is the height of the closed mouth; the 15 steps give it 0.3 s to get back there.
    EXPECT_NEAR(player->Head()->MouthHeight(), 2.0f, 1e-3f);
}

TEST_F(EdibleTest, FoodTooBigForTheMouthIsPushedNotEaten) {
    Floor();
    PlayerController* player = Player();
    world.Step(1);
    stick = {0.001f, 1};
    player->Head()->GetTransform()->SetForward({0, 0, 1});
    EdibleBehaviour* burger = Edible(EdibleType::Hamburger, {0, 0.6f, 3});
    world.Step(30);
    Seams().PointerDown.Raise({1, 1});
    float widest = 0;
    // There is no event to wait for when nothing is eaten, so the walk runs for a fixed 2 s. The
    // mouth is sampled after each step so that a brief opening would not be missed.
    for (int i = 0; i < 100; ++i) {
        world.Step();
        widest = std::max(widest, player->Head()->MouthHeight());
    }
    EXPECT_LE(widest, 2.0f + 1e-3f) << "the mouth stays closed";
    EXPECT_TRUE(burger->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), 0);
    EXPECT_TRUE(world.Logs().Contains("ElseHere"));
}

TEST_F(EdibleTest, EveryTouchOfABigItemCountsAndTheLimitShowsItsSoBig) {
    PlayerController* player = Player();
    // With a limit of 3, seven touches split into 3 + 3 + 1: two messages, and a count of 1 left
    // over.
    player->_eatingTryLimit = 3;
    EdibleBehaviour* big = Food(6, 1);
    engine::Collider* head = HeadCollider(player);
    for (int i = 0; i < 7; ++i)
        big->OnTriggerEnter(*head);
    EXPECT_EQ(notes, std::vector<std::string>(2, "It's so big!!"));
    EXPECT_EQ(player->EatingTryCount(), 1) << "restarted from 0 at each message";
    // A refused item keeps its collider and can be touched again, unlike an accepted one.
    EXPECT_TRUE(big->GetCollider()->Enabled());
}

// Both touches arrive without a world step between them, so the item has to guard itself. Counted
// twice, the calories would be 4 and the eaten count 2.
TEST_F(EdibleTest, AcceptedItemLosesItsCollidersAndIsEatenOnce) {
    PlayerController* player = Player();
    EdibleBehaviour* item = Food(1, 2);
    engine::Collider* head = HeadCollider(player);
    item->OnTriggerEnter(*head);
    item->OnTriggerEnter(*head);  // the same touch reported again before the body left the world
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), 2);
    EXPECT_EQ(player->EatenItemCount(), 1);
    for (auto* collider : item->GetGameObject()->GetComponents<engine::Collider>())
        EXPECT_FALSE(collider->Enabled());
    // 20 steps are 0.4 s, enough for the swallow to finish and hide the item.
    world.Step(20);
    EXPECT_FALSE(item->GetGameObject()->ActiveSelf());
}

TEST_F(EdibleTest, WallTouchStopsTheItemAtOnce) {
    EdibleBehaviour* item = Edible(EdibleType::Cookie, {0, 5, 0});
    world.Step(1);
    // The wall's place does not matter, since the touch is reported by hand below; what counts is
    // its layer.
    engine::GameObject* wall = Wall({5, 0, 0}, {1, 1, 1});
    engine::GameObject* other = world.Create("Crate");
    other->AddComponent<engine::BoxCollider>();
    item->GetRigidbody()->SetVelocity({6, 0, 0});
    item->OnTriggerEnter(*other->GetComponent<engine::Collider>());
    // Only x is compared because the item has been falling for a step. The wall check below takes
    // the whole length, so the fall has to stop as well.
    EXPECT_NEAR(item->GetRigidbody()->Velocity().x, 6.0f, 1e-4f) << "only walls stop it";
    item->OnTriggerEnter(*wall->GetComponent<engine::Collider>());
    EXPECT_NEAR(glm::length(item->GetRigidbody()->Velocity()), 0.0f, 1e-4f);
}

TEST_F(EdibleTest, DetectorOpensForEachFittingEntryAndAnySwallowClosesIt) {
    PlayerController* player = Player();
    world.Step(15);
    EdibleDetectorBehaviour* detector = Detector(player);
    HeadBehaviour* head = player->Head();
    // The two fitting items and the big one are apart from each other and from the player, so the
    // only entries the detector sees are the calls made here.
    EdibleBehaviour* first = Food(1, 1);
    EdibleBehaviour* second = Food(1, 1, {60, 0.3f, 60});
    EdibleBehaviour* tooBig = Food(6, 1, {70, 0.3f, 70});

    detector->OnTriggerEnter(*tooBig->GetCollider());
    world.Step(15);
    EXPECT_FALSE(detector->IsMouthOpened());
    EXPECT_NEAR(head->MouthHeight(), 2.0f, 1e-3f);

    detector->OnTriggerEnter(*first->GetCollider());
    // The flag changes inside the call, while the mouth itself takes time to open; the height is
    // read 15 steps later.
    EXPECT_TRUE(detector->IsMouthOpened());
    world.Step(15);
    const float open = head->MouthHeight();
    EXPECT_GT(open, 30.0f);
    detector->OnTriggerEnter(*second->GetCollider());
    world.Step(1);
    EXPECT_LT(head->MouthHeight(), open) << "the second entry restarts the opening from 0";

    // Leaving closes it; so does the swallow of any item.
    detector->OnTriggerExit(*second->GetCollider());
    // The first item never left, yet the exit of the second closes the mouth: the detector does
    // not count what is still inside.
    EXPECT_FALSE(detector->IsMouthOpened());
    detector->OnTriggerEnter(*first->GetCollider());
    ASSERT_TRUE(player->Eat(first, [] {}));
    // The mouth closes at the end of the swallow, not when Eat returns, hence the 16 steps.
    world.Step(16);
    EXPECT_FALSE(detector->IsMouthOpened());
}

TEST_F(EdibleTest, EatBurstComesFromThePoolInTheFoodsColour) {
    PlayerController* player = Player();
    ASSERT_NE(player->_eatParticle, nullptr);
    EdibleBehaviour* item = Food(1, 1);
    item->_fragmentColor = engine::Color(0.2f, 0.9f, 0.1f, 1);
    ASSERT_TRUE(player->Eat(item, [] {}));
    // The burst appears with the end of the swallow at 0.3 s; 16 steps are 0.32 s. Until it
    // finishes it hangs below the player, which is how the search finds it.
    world.Step(16);
    auto* burst = player->GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->Main().startColor.min.g, 0.9f);
    EXPECT_TRUE(burst->IsPlaying() || burst->IsAlive());
    EXPECT_NEAR(glm::distance(burst->GetTransform()->Position(), player->Head()->MouthPoint()->Position()),
                0.0f, 1e-3f);
    // 40 steps are 0.8 s. The pointer is still used after that, which relies on the pool keeping
    // the object inactive rather than destroying it.
    world.Step(40);  // after its 0.6 s it goes back to the pool
    EXPECT_FALSE(burst->GetTransform()->IsChildOf(*player->GetTransform()));
    EXPECT_FALSE(burst->GetGameObject()->ActiveInHierarchy());
}

TEST_F(EdibleTest, EatBurstKeepsItsTemplateScaleUnderAScaledCharacter) {
    PlayerController* player = Player();
    player->GetTransform()->SetLocalScale(glm::vec3(2));
    ASSERT_TRUE(player->Eat(Food(1, 1), [] {}));
    world.Step(16);
    auto* burst = player->GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    const glm::vec3 scale = burst->GetTransform()->LocalScale();
    // Attaching the burst while preserving its world scale would leave a local scale of 0.5 under
    // a parent of 2. A value of 1 means that it grows with the character.
    EXPECT_NEAR(glm::distance(scale, glm::vec3(1)), 0.0f, 1e-4f)
        << scale.x << ", " << scale.y << ", " << scale.z;
    EXPECT_NEAR(glm::distance(burst->GetTransform()->Position(), player->Head()->MouthPoint()->Position()),
                0.0f, 1e-3f);
}

TEST_F(EdibleTest, ValueTableGivesEachKindItsCoinRange) {
    EdibleValueBehaviour values;
    ASSERT_EQ(values.EdibleValueDictionary.size(), 10u);
    EXPECT_EQ(values.EdibleValueDictionary.at(EdibleType::Macaron), std::make_pair(1.0f, 2.0f));
    EXPECT_EQ(values.EdibleValueDictionary.at(EdibleType::Sushi), std::make_pair(2.0f, 5.0f));
    EXPECT_EQ(values.EdibleValueDictionary.at(EdibleType::Hamburger), std::make_pair(12.0f, 13.0f));
    // From index 2 on the range is a formula: 2 gives 5 to 6 and 9 gives 12 to 13, the pair
    // checked for the hamburger above. The macaron and the sushi do not follow it and are listed
    // on their own.
    for (int i = 2; i < 10; ++i) {
        const auto range = values.EdibleValueDictionary.at(static_cast<EdibleType>(i));
        EXPECT_FLOAT_EQ(range.first, static_cast<float>(i + 3));
        EXPECT_FLOAT_EQ(range.second, static_cast<float>(i + 4));
    }
}

}  // namespace
