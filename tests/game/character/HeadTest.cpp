/*
 * Drives the head of a character through simulated time and checks what its tweens do to the
 * mouth, eyes, tongue, skin and scale. SetUp steps past the closing tween, so each test starts
 * with the mouth at rest. A test then calls a head method, steps the world and reads the value
 * reached, sometimes partway and sometimes after the end. The step counts therefore encode tween
 * durations, and changing a duration in the head can break a check without any change in its end
 * value.
 */
#include "game/character/HeadBehaviour.h"

#include <vector>

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "engine/render/Material.h"

namespace {

using namespace character_test;
using Game::Scripts::Models::PlayerData;

// The prefab's head: the lips are 0.3 apart (local distance of the two mouth points).
class HeadTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        player = Player();
        head = player->Head();
        world.Step(15);  // the closing tween of Initialize has ended
    }
    float Weight() const { return head->MouthHeight(); }

    PlayerController* player = nullptr;
    HeadBehaviour* head = nullptr;
};

TEST_F(HeadTest, RestsClosedAtWeightTwoAfterInitialize) {
    EXPECT_FLOAT_EQ(Weight(), 2.0f);
    EXPECT_NEAR(head->RetrieveMaxMouthDistance(), 0.30594f, 1e-4f);
}

TEST_F(HeadTest, OpeningWeightIsHalfHeightOverLipDistanceUnclamped) {
    const float lips = head->RetrieveMaxMouthDistance();
    struct Case {
        float halfHeight;
        float weight;
    };
    // The weight is halfHeight / lips * 100, so 0.5, 1 and 2 lip distances give 50, 100 and 200.
    // The last case would fail if the weight were capped at 100.
    for (const Case c : {Case{lips * 0.5f, 50.0f}, Case{lips, 100.0f}, Case{lips * 2.0f, 200.0f}}) {
        head->OpenMouth(c.halfHeight);
        world.Step(5);
        EXPECT_GT(Weight(), 0.0f);
        EXPECT_LT(Weight(), c.weight) << "still opening";
        world.Step(10);
        EXPECT_NEAR(Weight(), c.weight, 1e-3f);
    }
    // The eyes rise with the opening: at 200 they are twice as far along as at full opening.
    const glm::vec3 eyes = head->EyesParent()->LocalPosition();
    EXPECT_NEAR(eyes.y, 0.2f + 2.0f * 0.12f, 1e-4f);
}

TEST_F(HeadTest, OpeningLogsItsTargetWeightAsThePlainNumber) {
    const float lips = head->RetrieveMaxMouthDistance();
    struct Case {
        float halfHeight;
        const char* line;
    };
    for (const Case c :
         {Case{lips * 0.5f, "OpenSize50"}, Case{lips, "OpenSize100"}, Case{lips * 2.0f, "OpenSize200"}}) {
        head->OpenMouth(c.halfHeight);
        const std::vector<engine::LogEntry> entries = world.Logs().Entries();
        // Guards the back() call below, which is undefined on an empty vector. No step lies
        // between opening and reading, so the line must be logged by the call itself.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().message, c.line);
    }
}

TEST_F(HeadTest, EachOpeningStartsFromShutAndCloseStartsFromTheWeightReached) {
    const float lips = head->RetrieveMaxMouthDistance();
    head->OpenMouth(lips);
    world.Step(15);
    head->OpenMouth(lips);  // a second item: from 0 again
    world.Step(1);
    // The mouth stood at 100 before this step. A value under 15 shows that the second opening did
    // not continue from there.
    EXPECT_LT(Weight(), 15.0f);
    world.Step(4);
    const float reached = Weight();
    ASSERT_GT(reached, 20.0f);
    ASSERT_LT(reached, 100.0f);
    bool closed = false;
    // The callback writes to a local by reference, so the closing has to finish while this test
    // body is still running.
    head->CloseMouth([&] { closed = true; });
    world.Step(1);
    EXPECT_LT(Weight(), reached) << "the opening stopped where it was";
    // One step after the call the mouth is still above its rest weight of 2, so closing is a
    // gradual tween and not a jump.
    EXPECT_GT(Weight(), 2.0f);
    world.Step(12);
    EXPECT_TRUE(closed);
    EXPECT_FLOAT_EQ(Weight(), 2.0f);
}

TEST_F(HeadTest, EatingAnimationEndsWhereItBegan) {
    player->Stat.SetMouthSize(40);
    // An odd number of half-cycles would leave the mouth open at 40, while an even number brings
    // it back to 2.
    head->PlayEatingAnimation(3);  // rounded up to 4 half-cycles of 0.4 s
    world.Step(20);
    EXPECT_NEAR(Weight(), 40.0f, 0.5f) << "first half-cycle at the mouth size";
    world.Step(20);
    EXPECT_NEAR(Weight(), 2.0f, 0.5f);
    // Halfway through, the weight already equals the rest weight, so only the tween state tells
    // that two half-cycles remain. They take 40 more steps, and the 41st lets the tween end.
    EXPECT_TRUE(head->IsMouthTweening());
    world.Step(41);
    EXPECT_FALSE(head->IsMouthTweening());
    EXPECT_NEAR(Weight(), 2.0f, 1e-3f);
}

TEST_F(HeadTest, TongueAngleNarrowsWithTheSpeedLevel) {
    struct Case {
        int level;
        float degrees;
    };
    // The three cases lie on one line, 90 - 3 * level: 87 at level 1, 60 at level 10 and 30 at
    // level 20.
    for (const Case c : {Case{1, 87}, Case{10, 60}, Case{20, 30}}) {
        PlayerData::SetSpeedUpgradeLevel(c.level);
        head->UpdateTongueAngle();
        EXPECT_NEAR(head->_tailAnimator->AngleLimit(), c.degrees, 1e-4f) << c.level;
    }
}

TEST_F(HeadTest, FullBellyLookGlowsPulsesAndFillsTheCheeks) {
    engine::Material* skin = head->_mouthBlendShape->FirstMaterial();
    ASSERT_NE(skin, nullptr);
    head->PlayHighLight();
    head->PlayScaleAnimation();
    head->FillMouth();
    world.Step(10);
    // The glow and the scale are still moving here, so they get lower bounds, while their rest
    // values below are compared exactly.
    EXPECT_GT(skin->GetColor("_EmissionColor").r, 0.3f);
    EXPECT_GT(head->_headTransform->LocalScale().x, 1.02f);
    EXPECT_FLOAT_EQ(head->_mouthBlendShape->GetBlendShapeWeight(HeadBehaviour::_mouthClose), 100);
    head->StopHighLight();
    head->StopScaleAnimation();
    head->EmptyMouth();
    world.Step(10);
    EXPECT_FLOAT_EQ(skin->GetColor("_EmissionColor").r, 0.0f);
    EXPECT_FLOAT_EQ(head->_headTransform->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(head->_mouthBlendShape->GetBlendShapeWeight(HeadBehaviour::_cheeks), 0);
}

TEST_F(HeadTest, IdleEyesLookAroundUntilStopped) {
    head->PlayLookAnimation();
    world.Step(60);
    const glm::quat turned = head->_leftEye->LocalRotation();
    // For a unit quaternion w is the cosine of half the angle, so this asks for a turn of at least
    // about half a degree. The absolute value is needed because q and -q are the same rotation.
    EXPECT_LT(std::abs(turned.w), 0.99999f);
    head->StopEyeAnimation();
    world.Step(30);
    EXPECT_FLOAT_EQ(head->_leftEye->LocalRotation().w, 1.0f);
    EXPECT_FLOAT_EQ(head->_rightEye->LocalRotation().w, 1.0f);
}

TEST_F(HeadTest, MeshParentReturnsToTheHeadAfterThePhysicsStep) {
    EXPECT_FLOAT_EQ(glm::length(head->_characterMeshParent->LocalPosition()), 0.0f);
    // The offset is set before the character is disposed and initialized again, so the zero at the
    // end can't simply be the starting value left untouched.
    head->_characterMeshParent->SetLocalPosition({0, 1, 0});
    head->Dispose();
    player->Dispose();
    player->Initialize(nullptr, nullptr, nullptr);
    world.Step(2);
    EXPECT_FLOAT_EQ(glm::length(head->_characterMeshParent->LocalPosition()), 0.0f);
}

}  // namespace
