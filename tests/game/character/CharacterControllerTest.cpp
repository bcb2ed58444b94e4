/*
 * Checks the character as a whole: its ragdoll and animated body, the stats behind eating, the
 * progress through a level, upgrades, and the areas that take control away. A test first installs
 * seams and areas, then creates the player, because the areas are handed over during
 * initialisation. It then acts through direct calls, raised seam events or world steps, and reads
 * the result from the player and from the recorded callbacks. One step is 0.02 s, so step counts
 * stand for durations: 15 steps are 0.3 s and 100 are 2 s.
 */
#include "game/character/CharacterController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/HumanoidRig.h"
#include "game/character/BodyFollower.h"
#include "game/character/CharacterBehaviour.h"
#include "game/character/NavigationBehaviour.h"
#include "game/character/PolyIk.h"

namespace {

using namespace character_test;
using Game::Scripts::Character::AnimationType;
using Game::Scripts::Character::ExchangeAreaSeam;
using Game::Scripts::Character::InfoType;
using Game::Scripts::Character::NextLevelAreaSeam;
using Game::Scripts::Character::UpgradeAreaSeam;
using Game::Scripts::Models::PlayerData;

// Records what the character asks of the outside world. The order inside each vector is part of
// what the tests compare, so a callback raised twice or too early shows up as a wrong list.
class CharacterControllerTest : public CharacterFixture {
protected:
    // The base set-up has to run first, since it resets the class state and the stat store that a
    // player reads. StopProgress and StartProgress share one vector so that their order relative
    // to each other can be checked.
    void SetUp() override {
        CharacterFixture::SetUp();
        Seams().SetInfoPanel = [this](InfoType type) { infos.push_back(type); };
        Seams().ShowNotification = [this](const std::string& text, bool) { notes.push_back(text); };
        Seams().StopProgress = [this](int) { progressSteps.push_back("stop"); };
        Seams().StartProgress = [this] { progressSteps.push_back("start"); };
    }
    std::vector<InfoType> infos;
    std::vector<std::string> notes;
    std::vector<std::string> progressSteps;
};

// The 100 steps give the body 2 s to settle on the floor, well past the 0.1 s after which the
// joints are locked and limited. Without that wait the joint checks would run too early.
TEST_F(CharacterControllerTest, PrefabHangsItsRagdollBodyFromTheHead) {
    Floor();
    PlayerController* player = Player();
    world.Step(100);
    ASSERT_NE(player->Head(), nullptr);
    ASSERT_NE(player->Body(), nullptr);
    ASSERT_NE(player->Puppet(), nullptr);
    EXPECT_TRUE(player->IsInitialized());
    EXPECT_NEAR(player->Head()->GetTransform()->Forward().z, -1.0f, 1e-4f) << "starts facing backwards";
    // Every muscle starts limp; the shown pose is the physical one.
    for (const engine::Muscle& muscle : player->Puppet()->Muscles())
        EXPECT_FLOAT_EQ(muscle.weight, 0.0f) << muscle.name;
    // The joints have been locked and limited after 0.1 s.
    ASSERT_FALSE(player->_lockedJoints.empty());
    EXPECT_EQ(player->_lockedJoints[0]->AngularXMotion(), engine::ConfigurableJointMotion::Locked);
    ASSERT_FALSE(player->_limitedJoints.empty());
    EXPECT_EQ(player->_limitedJoints[0]->AngularYMotion(), engine::ConfigurableJointMotion::Limited);
    // The hips stay close under the head: the body is attached, not fallen away.
    const glm::vec3 hips = player->Puppet()->GetMuscle(0).rigidbody->GetTransform()->Position();
    // The bound is loose because the ragdoll may swing; a body that had come off would be left
    // behind or lie further away than this.
    EXPECT_LT(glm::distance(hips, player->Position()), 1.5f);
}

// In an area the body stands up in its own animation: upright, its feet on the floor the head
// rests on, behind the head; back out it hangs from the neck again.
TEST_F(CharacterControllerTest, AnimatedBodyStandsOnTheFloorBehindTheHead) {
    Floor();
    PlayerController* player = Player();
    world.Step(100);
    auto* rig = player->Body()->GetGameObject()->GetComponent<engine::HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    // Reads bone heights at the moment of the call, so the same helper serves after each change of
    // pose.
    auto y = [rig](engine::HumanBodyBones bone) { return rig->GetBone(bone)->Position().y; };

    player->ChangeAnimation(AnimationType::Idle);
    world.Step(100);
    // A mapping weight of 0 shows the animated pose and 1 the physical one, so this weight tells
    // which of the two the bones follow.
    EXPECT_FLOAT_EQ(player->Puppet()->MappingWeight(), 0.0f) << "the animated pose shows";
    // The floor is derived from the head's own height, 0.8 below it, so the check ties the feet to
    // the surface the head rests on and not to a fixed y.
    const float floorUnderHead = player->Head()->GetTransform()->Position().y - 0.8f;
    for (auto foot : {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot})
        EXPECT_NEAR(y(foot), floorUnderHead, 0.15f) << "a foot rests on the floor";
    EXPECT_GT(y(engine::HumanBodyBones::Hips), y(engine::HumanBodyBones::LeftFoot) + 0.1f);
    EXPECT_GT(y(engine::HumanBodyBones::Head), y(engine::HumanBodyBones::Hips) + 0.1f) << "upright";
    // Behind the head, against its heading.
    glm::vec3 forward = player->Head()->GetTransform()->Forward();
    forward.y = 0;
    // The heading is flattened first so that a tilted head and the height difference to the hips
    // do not enter the dot product. The offset is not normalised because only the sign matters:
    // negative means behind.
    const glm::vec3 toBody =
        rig->GetBone(engine::HumanBodyBones::Hips)->Position() - player->Head()->GetTransform()->Position();
    EXPECT_LT(glm::dot(glm::normalize(forward), toBody), 0.0f);

    player->ChangeAnimation(AnimationType::None);
    world.Step(100);
    EXPECT_FLOAT_EQ(player->Puppet()->MappingWeight(), 1.0f);
    EXPECT_FALSE(
        player->Body()->GetGameObject()->GetComponent<Game::Scripts::Character::BodyFollower>()->standing);
}

// The levels are stored before the player is created because initialisation turns them into stats.
// The expected values follow 20 per level for capacity, 11 + level for speed and 5 per level for
// the mouth, with a ceiling of 100: level 9 would give a capacity of 180 and gets 100, a speed of
// 20 and a mouth of 45.
TEST_F(CharacterControllerTest, UpgradesComeFromTheStoredLevels) {
    struct Case {
        int level;
        float capacity, speed, mouth;
    };
    const Case cases[] = {
        {1, 20, 12, 5}, {2, 40, 13, 10}, {5, 100, 16, 25}, {9, 100, 20, 45}, {20, 100, 31, 100}};
    for (const Case& c : cases) {
        PlayerData::SetCapacityUpgradeLevel(c.level);
        PlayerData::SetSpeedUpgradeLevel(c.level);
        PlayerData::SetMouthUpgradeLevel(c.level);
        // Earlier players stay in the world, so each new one is placed at ten times its level
        // along x to keep them apart.
        PlayerController* player = Player({c.level * 10.0f, 0, 0});
        EXPECT_FLOAT_EQ(player->Stat.Capacity(), c.capacity) << c.level;
        EXPECT_FLOAT_EQ(player->Stat.Speed(), c.speed) << c.level;
        EXPECT_FLOAT_EQ(player->Stat.MouthSize(), c.mouth) << c.level;
    }
}

// CanEat has two separate grounds for refusal. A mouth that is too small leaves the belly's state
// alone, while a lack of room puts the character into the full state with all its side effects.
TEST_F(CharacterControllerTest, CanEatNeedsTheMouthAndRoomInTheBelly) {
    ExchangeAreaSeam* exchange = world.Create("Exchange")->AddComponent<ExchangeAreaSeam>();
    exchange->SetNavigationTarget(world.Create("ExchangeTarget")->GetTransform());
    PlayerController* player = Player({}, nullptr, nullptr, exchange);
    int fullRaised = 0;
    player->CapacityFull.Add([&] { ++fullRaised; });

    EXPECT_TRUE(player->CanEat(Food(5, 1))) << "a mouth of 5 takes an item of size 5";
    EXPECT_FALSE(player->CanEat(Food(6, 1)));
    EXPECT_FALSE(player->IsCapacityFilled()) << "too big is not full";

    // 19 of 20 is below the 99 % mark, so the calorie change alone does not fill the belly. It is
    // the question about a 10 calorie item, 19 + 10 = 29, that does.
    player->Stat.SetCalorie(19.0f);
    EXPECT_FALSE(player->IsCapacityFilled()) << "95 % is not full yet";
    EdibleBehaviour* big = Food(5, 10);
    EXPECT_FALSE(player->CanEat(big)) << "29 > 20";
    EXPECT_TRUE(player->IsCapacityFilled());
    EXPECT_EQ(fullRaised, 1);
    EXPECT_EQ(infos, std::vector<InfoType>{InfoType::CapacityFull});
    EXPECT_EQ(player->Navigation()->Target(), exchange->NavigationTarget())
        << "the arrow points at the exchange";
    EXPECT_TRUE(player->Navigation()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(progressSteps, std::vector<std::string>{"stop"})
        << "a belly that an item would overflow is full: its progress step ends";

    // "I'm Full" every fifth refusal; the full state is entered only once.
    for (int i = 0; i < 9; ++i)
        player->CanEat(big);
    // The refusal above and the nine in the loop make ten for lack of room, so the message appears
    // at the fifth and the tenth. The event and the progress step are tied to entering the state
    // and do not repeat.
    EXPECT_EQ(fullRaised, 1);
    EXPECT_EQ(notes, std::vector<std::string>(2, "I'm Full"));
    EXPECT_EQ(progressSteps, std::vector<std::string>{"stop"});

    // Emptied, it starts the next step: every step started is also ended.
    player->Stat.SetCalorie(0);
    // Leaving the full state is what starts the step, so stop and start alternate.
    EXPECT_EQ(progressSteps, (std::vector<std::string>{"stop", "start"}));
}

// Eat looks at the fill as it stands, unlike CanEat, which adds the item first. At 19 of 20 the
// belly is not full, so an item of 5 is accepted and takes it to 24.
TEST_F(CharacterControllerTest, EatJudgesTheFillBeforeTheItemSoTheLastOneMayOverfill) {
    PlayerController* player = Player();
    player->Stat.SetCalorie(19);
    EdibleBehaviour* item = Food(5, 5);
    int eatenCallbacks = 0;
    std::vector<EdibleBehaviour*> itemEaten;
    player->ItemEaten.Add([&](EdibleBehaviour* e) { itemEaten.push_back(e); });
    EXPECT_TRUE(player->Eat(item, [&] { ++eatenCallbacks; }));
    // Calories, the full state and the eaten list change inside the call, before any world step;
    // only the report of the swallowed item waits.
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), 24);
    EXPECT_TRUE(player->IsCapacityFilled()) << "the calorie change puts the belly in the full state";
    EXPECT_EQ(progressSteps, std::vector<std::string>{"stop"});
    EXPECT_EQ(player->EatenItemList, std::vector<EdibleType>{EdibleType::Macaron});
    EXPECT_FLOAT_EQ(player->EatenCalorie(), 5);

    // The swallow takes 0.3 s; only then is the item reported and hidden.
    world.Step(10);
    // Ten steps are 0.2 s, still inside the swallow; the next six bring it to 0.32 s, just past
    // the end.
    EXPECT_EQ(eatenCallbacks, 0);
    world.Step(6);
    EXPECT_EQ(eatenCallbacks, 1);
    EXPECT_EQ(itemEaten, std::vector<EdibleBehaviour*>{item});

    // Already full: refused, nothing added.
    EXPECT_FALSE(player->Eat(Food(5, 1), [] {}));
    EXPECT_FLOAT_EQ(player->Stat.Calorie(), 24);

    // Too big: refused and counted as a failed attempt.
    EXPECT_FALSE(player->Eat(Food(6, 1), [] {}));
    EXPECT_FALSE(player->Eat(Food(6, 1), [] {}));
    // Only the two items that are too big count. The item refused for fullness just before did not
    // add to this number, although the belly is full in all three cases.
    EXPECT_EQ(player->EatingTryCount(), 2);

    // Draining the belly below 99 % leaves the full state and starts a new progress step.
    player->Stat.SetCalorie(10);
    EXPECT_FALSE(player->IsCapacityFilled());
    EXPECT_EQ(progressSteps, (std::vector<std::string>{"stop", "start"}));
}

TEST_F(CharacterControllerTest, ProgressUnlocksTheNextLevelOnceAtTheLimit) {
    NextLevelAreaSeam* next = world.Create("NextLevel")->AddComponent<NextLevelAreaSeam>();
    next->SetNavigationTarget(world.Create("NextTarget")->GetTransform());
    // The area starts switched off so that its activation can be seen to come from the unlock.
    next->GetGameObject()->SetActive(false);
    std::vector<float> bar;
    Seams().SetProgress = [&](float p) { bar.push_back(p); };
    // Level 5 gives a capacity of 100, so the nine calories eaten below stay far from the full
    // state and its own arrow target.
    PlayerData::SetCapacityUpgradeLevel(5);
    PlayerController* player = Player({}, next);
    // This is the divisor of the progress: seven items of ten give 0.7, the eighth gives 0.8 and
    // reaches the limit.
    Game::Scripts::Character::EdibleBaseBehaviour::TotalObjectCount = 10;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(player->Eat(Food(1, 1), [] {}));
    EXPECT_FLOAT_EQ(player->Progress(), 0.7f);
    EXPECT_FALSE(player->NextLevelUnlocked());
    EXPECT_FALSE(next->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(player->Eat(Food(1, 1), [] {}));
    EXPECT_FLOAT_EQ(player->Progress(), 0.8f);
    EXPECT_TRUE(player->NextLevelUnlocked());
    EXPECT_TRUE(next->GetGameObject()->ActiveSelf());
    EXPECT_EQ(player->Navigation()->Target(), next->NavigationTarget());
    ASSERT_TRUE(player->Eat(Food(1, 1), [] {}));
    // The ninth item is eaten above the limit and must not unlock again.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), InfoType::NextLevelUnlocked), 1);
    // One report for each item eaten; initialisation adds none, although the seam was installed
    // before the player existed.
    EXPECT_EQ(bar.size(), 9u);
    EXPECT_FLOAT_EQ(bar.back(), 0.9f);
}

TEST_F(CharacterControllerTest, CapacityUpgradeWhileFullHidesTheLookButKeepsTheFlag) {
    PlayerController* player = Player();
    HeadBehaviour* head = player->Head();
    player->Stat.SetCalorie(20);
    ASSERT_TRUE(player->IsCapacityFilled());
    EXPECT_FALSE(head->_tongue->GetGameObject()->ActiveSelf()) << "the tongue hides while full";
    EXPECT_FLOAT_EQ(head->_mouthBlendShape->GetBlendShapeWeight(HeadBehaviour::_cheeks), 100);
    // The hand muscles, limp in the normal state, are driven at full weight while the belly is
    // full.
    for (int index : player->Puppet()->MusclesOf(engine::MuscleGroup::Hand))
        EXPECT_FLOAT_EQ(player->Puppet()->MuscleWeight(index), 1);

    PlayerData::SetCapacityUpgradeLevel(2);
    // Raising the event is what reaches the running player. The look returns to normal at once,
    // but the flag waits: 21 of 40 clears it only because the calories were set again.
    Seams().CapacityUpgraded.Raise(2);
    EXPECT_FLOAT_EQ(player->Stat.Capacity(), 40);
    EXPECT_TRUE(head->_tongue->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(head->_mouthBlendShape->GetBlendShapeWeight(HeadBehaviour::_cheeks), 0);
    EXPECT_TRUE(player->IsCapacityFilled()) << "cleared only by the next calorie change";
    player->Stat.SetCalorie(21);
    EXPECT_FALSE(player->IsCapacityFilled());
}

TEST_F(CharacterControllerTest, MouthAndSpeedUpgradesGrowTheHeadAndNarrowTheTongue) {
    PlayerController* player = Player({0, 2, 0});  // a raised start shows the lift
    Seams().MouthUpgraded.Raise(2);
    EXPECT_FLOAT_EQ(player->Stat.MouthSize(), 10);
    world.Step(15);
    EXPECT_NEAR(player->Head()->GetTransform()->LocalScale().x, 1.2f, 1e-4f);
    // The start height grows by the same factor as the head, 2 × 1.2 = 2.4. At a height of 0 the
    // lift would not be visible.
    EXPECT_NEAR(player->GetTransform()->Position().y, 2.4f, 1e-4f);
    EXPECT_NEAR(player->_eyesMeshParent->LocalScale().y, 1.2f, 1e-4f);

    PlayerData::SetSpeedUpgradeLevel(10);
    Seams().SpeedUpgraded.Raise(10);
    // The event moves the current speed from 12 to 13. It does not recompute it from the stored
    // level, which by the 11 + level rule would give 21.
    EXPECT_FLOAT_EQ(player->Stat.Speed(), 13);
    EXPECT_FLOAT_EQ(player->Head()->_tailAnimator->AngleLimit(), 60.0f);

    // Disposed: the character no longer hears the upgrades.
    player->Dispose();
    Seams().MouthUpgraded.Raise(3);
    EXPECT_FLOAT_EQ(player->Stat.MouthSize(), 10);
}

TEST_F(CharacterControllerTest, AreasSwitchBetweenAnimationAndRagdoll) {
    std::vector<Game::Scripts::Character::CameraType> cameras;
    Seams().ChangeCamera = [&](auto type) { cameras.push_back(type); };
    ExchangeAreaSeam* exchange = world.Create("Exchange")->AddComponent<ExchangeAreaSeam>();
    auto* enter = world.Create("Enter")->GetTransform();
    enter->SetPosition({3, 0.8f, 4});
    exchange->SetEnterPoint(enter);
    PlayerController* player = Player({}, nullptr, nullptr, exchange);
    world.Step(2);
    bool ready = false;
    player->EnteredExchangeArea(exchange, [&] { ready = true; });
    // The callback has already run when the call returns, without a world step, while the move to
    // the enter point and the blend to the animation take time.
    EXPECT_TRUE(ready);
    EXPECT_TRUE(player->IsCharacterInExchangeArea);
    EXPECT_FALSE(player->InputEnabled());
    EXPECT_FALSE(player->Head()->_trail->GetGameObject()->ActiveSelf());
    world.Step(30);
    EXPECT_EQ(player->Body()->Animation()->CurrentAnimation(), AnimationType::Running);
    EXPECT_NEAR(player->Puppet()->MappingWeight(), 0.0f, 1e-4f) << "the animation is shown";
    EXPECT_NEAR(glm::distance(player->Position(), enter->Position()), 0.0f, 1e-3f);

    int exits = 0;
    player->ExitExchangeArea.Add([&] { ++exits; });
    // Completing the exchange gives the input back. The trail, the ragdoll and the follow camera
    // are checked only after the separate exit call below.
    exchange->ExchangeCompleted.Raise();
    EXPECT_TRUE(player->InputEnabled());
    player->OnExitExchangeArea();
    world.Step(30);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(player->Head()->_trail->GetGameObject()->ActiveSelf());
    EXPECT_EQ(player->Body()->Animation()->CurrentAnimation(), AnimationType::None);
    EXPECT_NEAR(player->Puppet()->MappingWeight(), 1.0f, 1e-4f) << "the ragdoll is shown again";
    using Game::Scripts::Character::CameraType;
    EXPECT_EQ(cameras, (std::vector<CameraType>{CameraType::AreaCamera, CameraType::FollowCamera}));
}

TEST_F(CharacterControllerTest, UpgradeAreaHoldsTheCharacterUntilTheNextTouch) {
    UpgradeAreaSeam* upgrade = world.Create("Upgrade")->AddComponent<UpgradeAreaSeam>();
    upgrade->SetEnterPoint(world.Create("Enter")->GetTransform());
    upgrade->SetNavigationTarget(world.Create("UpgradeTarget")->GetTransform());
    PlayerController* player = Player({}, nullptr, upgrade);
    player->OnUpgradeAreaEnter(upgrade);
    EXPECT_FALSE(player->CanMove());
    world.Step(10);
    Seams().PointerDown.Raise({1, 1});
    EXPECT_TRUE(player->CanMove());
    EXPECT_EQ(player->Body()->Animation()->CurrentAnimation(), AnimationType::None)
        << "the ragdoll drives again";
    // Stopping the player again and repeating the touch tells a handler that removed itself from
    // one that would release the character on every touch.
    player->Stop();
    Seams().PointerDown.Raise({1, 1});
    EXPECT_FALSE(player->CanMove()) << "the handler was one-shot";

    player->ShowUpgradeArea();
    EXPECT_EQ(player->Navigation()->Target(), upgrade->NavigationTarget());
    // The arrow is hidden by hand so that a second call that showed it again would be noticed.
    player->Navigation()->Toggle(false);
    player->ShowUpgradeArea();
    EXPECT_FALSE(player->Navigation()->GetGameObject()->ActiveSelf()) << "shown once per character";
}

}  // namespace
