/*
 * Steers one character through fake input and checks how its head moves, turns, stops at walls and
 * walks off at the end of a level. Pointer and level events are raised on the world's seams, the
 * joystick is read from the fixture's own field, and results are read from the head's transform
 * after stepping the world. Fifty steps make one second, so a pace of 2.4 units per second shows
 * up as 2.4 units after Step(50). Distances are measured between two positions taken around the
 * steps in question, which keeps earlier turning out of the figures.
 */
#include "game/character/PlayerController.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "CharacterFixture.h"

namespace {

using namespace character_test;
using Game::Scripts::Character::TutorialType;
using Game::Scripts::Models::PlayerData;

// The player on an open floor with the joystick held at a chosen direction.
class PlayerControllerTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        // The lambda reads the field at the time of the call, so a test can change the stick in
        // mid-run and the character follows without a new event.
        Seams().JoystickDirection = [this] { return stick; };
        // Must be set before a player is made, because the tutorial is started while the player is
        // being created.
        PlayerData::SetTutorialPlayed(true);
        Floor();
    }
    // The stick alone moves nothing: the character follows it while the pointer is held, so the
    // pointer goes down here. Tests about refused input call Player() instead.
    PlayerController* Ready(glm::vec3 position = glm::vec3(0)) {
        PlayerController* player = Player(position);
        world.Step(1);
        Seams().PointerDown.Raise({100, 100});
        return player;
    }
    glm::vec3 HeadPosition(PlayerController* player) { return player->Head()->GetTransform()->Position(); }

    // Stick x steers along world x and stick y along world z, so this default asks for +z at full
    // length.
    glm::vec2 stick{0, 1};
};

TEST_F(PlayerControllerTest, MovesAlongItsFacingBySpeedAndStickLength) {
    // It starts facing -z; a stick to the right turns it to +x within a few steps.
    stick = {1, 0};
    PlayerController* player = Ready();
    world.Step(25);
    EXPECT_NEAR(player->Head()->GetTransform()->Forward().x, 1.0f, 1e-3f);
    // Taken after half a second of turning, so the curve the head walks while it comes round to +x
    // does not count.
    const glm::vec3 start = HeadPosition(player);
    world.Step(50);
    const glm::vec3 moved = HeadPosition(player) - start;
    EXPECT_NEAR(moved.x, 2.4f, 0.01f) << "speed 12 at full stick: 2.4 units per second";
    EXPECT_NEAR(moved.z, 0.0f, 0.01f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);

    // Half a stick is half the speed; a full belly is one and a half times as fast.
    stick = {0.5f, 0};
    glm::vec3 before = HeadPosition(player);
    world.Step(50);
    EXPECT_NEAR(HeadPosition(player).x - before.x, 1.2f, 0.01f);
    stick = {1, 0};
    player->Stat.SetCalorie(20);
    // The next figure rests on this: without the full belly the pace would be 2.4 rather than 2.4
    // * 1.5 = 3.6.
    ASSERT_TRUE(player->IsCapacityFilled());
    before = HeadPosition(player);
    world.Step(50);
    EXPECT_NEAR(HeadPosition(player).x - before.x, 3.6f, 0.01f);

    // A faster character covers more ground: speed 24 doubles the pace.
    player->Stat.SetCalorie(0);
    player->Stat.SetSpeed(24);
    before = HeadPosition(player);
    world.Step(50);
    EXPECT_NEAR(HeadPosition(player).x - before.x, 4.8f, 0.01f);

    // Letting go stops the character.
    Seams().PointerUp.Raise();
    // The stick still points fully to the right here, so it is the release that stops the
    // character.
    before = HeadPosition(player);
    world.Step(20);
    EXPECT_NEAR(glm::distance(HeadPosition(player), before), 0.0f, 1e-5f);
}

TEST_F(PlayerControllerTest, ExchangeAreaFixesTheHeadingWhileItMoves) {
    stick = {1, 0};
    PlayerController* player = Ready();
    // Set before the held stick gets its first step. The stick asks for +x, yet the yaw must still
    // read 180, the -z the character starts with.
    player->IsCharacterInExchangeArea = true;
    world.Step(5);
    EXPECT_NEAR(player->Head()->GetTransform()->EulerAngles().y, 180.0f, 1e-2f);
}

TEST_F(PlayerControllerTest, DeadZoneNeitherTurnsNorMoves) {
    PlayerController* player = Ready();
    // Each component is below 0.1 but the length is sqrt(0.0025 + 0.0081), about 0.103, so a dead
    // zone that ended at a length of 0.1 would fail this test. At 2.4 units per second the head
    // would drift about 0.25 in these 50 steps.
    stick = {0.05f, 0.09f};
    const glm::vec3 start = HeadPosition(player);
    const glm::vec3 facing = player->Head()->GetTransform()->Forward();
    world.Step(50);
    EXPECT_NEAR(glm::distance(HeadPosition(player), start), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(player->Head()->GetTransform()->Forward(), facing), 0.0f, 1e-5f);
}

TEST_F(PlayerControllerTest, PointerDownIgnoredWhileInputIsDisabled) {
    // Ready() would put the pointer down before input is disabled. The default stick is at full
    // length, so a pointer wrongly taken as held would show up as movement.
    PlayerController* player = Player();
    player->DisableInput();
    Seams().PointerDown.Raise({1, 1});
    EXPECT_FALSE(player->PointerHeld());
    const glm::vec3 start = HeadPosition(player);
    world.Step(20);
    EXPECT_NEAR(glm::distance(HeadPosition(player), start), 0.0f, 1e-5f);
}

TEST_F(PlayerControllerTest, WallAheadStopsForwardMovementButTheHeadStillTurns) {
    stick = {1, 0};
    PlayerController* player = Ready();
    world.Step(25);  // facing +x
    const glm::vec3 head = HeadPosition(player);
    // The probe reaches 0.7 from the head's centre: a wall face at 0.65 is hit, one at 0.8 is not.
    engine::GameObject* far = Wall({head.x + 0.9f, head.y, head.z}, {0.2f, 3, 4});
    // The pointer is still held, so this step can bring the head up to 2.4 * 0.02 = 0.048 closer;
    // the face is then 0.752 away, still beyond the probe.
    world.Step(1);
    EXPECT_FALSE(player->IsHitWall());
    engine::GameObject::DestroyImmediate(far);
    // Centre 0.75 less half the thickness, 0.1, puts the face at 0.65.
    Wall({head.x + 0.75f + 0.0f, head.y, head.z}, {0.2f, 3, 4});
    Seams().PointerUp.Raise();
    // The step with the far wall may have moved the head, and the wall distances count from the
    // saved position. The pointer is up so that the next step does not move it again.
    player->Head()->GetTransform()->SetPosition(head);
    world.Step(1);
    ASSERT_TRUE(player->IsHitWall());

    Seams().PointerDown.Raise({1, 1});
    // In the open, 20 steps would cover 0.4 s * 2.4 = 0.96 units.
    world.Step(20);
    EXPECT_NEAR(glm::distance(HeadPosition(player), head), 0.0f, 1e-4f)
        << "no forward movement into the wall";
    // Facing +z runs along the wall instead of into it, so the probe no longer meets it.
    stick = {0, 1};
    world.Step(5);
    EXPECT_GT(player->Head()->GetTransform()->Forward().z, 0.9f) << "still turns";
    EXPECT_FALSE(player->IsHitWall());
    world.Step(10);
    EXPECT_GT(HeadPosition(player).z - head.z, 0.2f) << "moves again once it faces away";
}

TEST_F(PlayerControllerTest, FinalWalkReachesTheTargetAndRaisesComplete) {
    PlayerController* player = Ready();
    auto* target = world.Create("Target")->GetTransform();
    target->SetPosition({0, 0.8f, 8});
    auto* bounds = world.Create("Bounds");
    // Both fields must be set before the event arrives, since without a target the walk is skipped
    // and completion is raised at once.
    player->_nextLevelTarget = target;
    player->_bounds = bounds;
    int completes = 0;
    PlayerController::Complete.Add([&] { ++completes; });
    // With the pointer up, the movement that follows comes from the walk and not from the
    // joystick.
    Seams().PointerUp.Raise();
    Seams().NextLevelEntered.Raise();
    EXPECT_FALSE(player->InputEnabled());
    EXPECT_FALSE(bounds->ActiveSelf());
    EXPECT_TRUE(player->NextLevelWalkRunning());
    // 8 units at 4 per second, stopping within 1 of the target: about 1.75 s.
    world.Step(60);
    EXPECT_EQ(completes, 0);
    // About 28 more steps are due; the limit of 100 leaves slack for the turn from -z to +z.
    ASSERT_TRUE(world.StepUntil([&] { return completes > 0; }, 100));
    EXPECT_FALSE(player->NextLevelWalkRunning());
    EXPECT_NEAR(HeadPosition(player).y, 0.8f, 1e-3f) << "walks at its own height";
    EXPECT_GT(player->Head()->GetTransform()->Forward().z, 0.99f) << "turned towards the target";
    world.Step(10);
    EXPECT_EQ(completes, 1);
}

TEST_F(PlayerControllerTest, NextLevelWithoutTargetCompletesAtOnce) {
    PlayerController* player = Ready();
    int completes = 0;
    PlayerController::Complete.Add([&] { ++completes; });
    // Completion comes from inside Raise, with no step of the world, and input stays enabled
    // because there is no walk to protect.
    Seams().NextLevelEntered.Raise();
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(player->InputEnabled());
}

TEST_F(PlayerControllerTest, LevelEndStopsTheCharacter) {
    PlayerController* player = Ready();
    Seams().LevelCompleted.Raise(true);
    EXPECT_FALSE(player->InputEnabled());
    EXPECT_FALSE(player->CanMove());
}

TEST_F(PlayerControllerTest, FirstLevelPlaysTheDragTutorialUntilItHasBeenPlayed) {
    // Overrides the fixture's setting, and has to come before the player is made.
    PlayerData::SetTutorialPlayed(false);
    int plays = 0;
    std::function<void()> finish;
    Seams().PlayTutorial = [&](TutorialType type, std::function<void()> onComplete, const std::string& text,
                               int count) {
        ++plays;
        EXPECT_EQ(type, TutorialType::Drag);
        EXPECT_EQ(text, "Move player to eat food");
        EXPECT_EQ(count, 1);
        // Kept instead of called, so the test decides when the tutorial ends and can look at the
        // state while it is still running.
        finish = std::move(onComplete);
    };
    PlayerController* first = Player();
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(first->InputEnabled());
    // Stands in for the end of the tutorial; the callback itself must store the played flag, which
    // the second player then finds.
    finish();
    EXPECT_TRUE(PlayerData::TutorialPlayed());
    Player({20, 0, 0});
    EXPECT_EQ(plays, 1) << "a later level does not play it again";
}

TEST_F(PlayerControllerTest, EyeMeshesFollowTheirBones) {
    PlayerController* player = Ready();
    world.Step(20);  // the mouth (which moves the eye bones) has settled
    player->_eyeBones[0]->SetLocalPosition({-0.2f, 0.1f, 0.05f});
    world.Step(1);
    // World positions are compared, so the check holds whatever parents the two transforms have.
    EXPECT_NEAR(glm::distance(player->_meshBones[0]->Position(), player->_eyeBones[0]->Position()), 0.0f,
                1e-5f);
}

}  // namespace
