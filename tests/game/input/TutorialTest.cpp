/*
 * Plays the tap, drag and hold hints through a TutorialController and checks their hand animation,
 * their captions and the input that completes them. Play shows a hint and makes it listen to an
 * InputController event; that input or StopActiveTutorial ends it, and the completion callback
 * runs a frame later, which is why the tests step the world before reading the result.
 * AdvanceScaled moves animation time, while Step runs frames. The subscriber counts of the
 * class-level events show whether a hint is still listening.
 */
#include <memory>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/input/HandHints.h"
#include "game/input/TutorialController.h"
#include "tests/game/input/InputFixture.h"

using namespace nomfare_input_tests;
using Game::Scripts::Models::TutorialType;
using Game::Scripts::Utility::Tutorials::DragTutorial;
using Game::Scripts::Utility::Tutorials::HoldTutorial;
using Game::Scripts::Utility::Tutorials::TapTutorial;
using Game::Scripts::Utility::Tutorials::TutorialBase;
using Game::Scripts::Utility::Tutorials::TutorialController;

namespace {

// Registers hints for Tap, Drag and Hold. Swipe is left without one, and the refusal test depends
// on that.
class TutorialTest : public InputTest {
protected:
    TutorialTest() {
        // The base fixture names just InputController's instance, so this singleton is cleared
        // here before a new one is made, and again in the destructor.
        TutorialController::SetInstance(nullptr);
        CreateController(InputType::LocalJoystick, false);
        tap = Hint<TapTutorial>("TapHint");
        drag = Hint<DragTutorial>("DragHint");
        hold = Hint<HoldTutorial>("HoldHint");
        engine::GameObject* marker = engine::ui::CreateUiObject("HoldPoint", hold->GetGameObject());
        hold->holdPoint = marker->GetTransform();
        // Two legs of 200 pixels, first right and then up, 400 in total. The drag test's expected
        // positions are worked out from these numbers.
        for (glm::vec3 p : {glm::vec3(100, 100, 0), glm::vec3(300, 100, 0), glm::vec3(300, 300, 0)}) {
            engine::GameObject* point = world.Create("PathPoint");
            point->GetTransform()->SetPosition(p);
            path.push_back(point->GetTransform());
        }
        drag->SetPathTransforms(path);

        engine::GameObject* go = world.Create("Tutorials");
        tutorials = go->AddComponent<TutorialController>();
        tutorials->Tutorials().Set(TutorialType::Tap, tap);
        tutorials->Tutorials().Set(TutorialType::Drag, drag);
        tutorials->Tutorials().Set(TutorialType::Hold, hold);
        world.Step();
    }
    ~TutorialTest() override { TutorialController::SetInstance(nullptr); }

    // A hidden hint with a hand and a caption, as the scene holds it.
    template <typename T>
    T* Hint(const char* name) {
        engine::GameObject* go = engine::ui::CreateUiObject(name, canvas);
        T* hint = go->AddComponent<T>();
        engine::GameObject* hand = engine::ui::CreateUiObject("Hand", go);
        hint->HandImage = engine::ui::Rt(hand);
        engine::GameObject* caption = engine::ui::CreateUiObject("Caption", go);
        hint->Text = caption->AddComponent<engine::ui::Text>();
        hint->Text->SetText("Original caption");
        go->SetActive(false);
        return hint;
    }
    // Reads x alone, taking it to stand for the whole scale.
    static float HandScale(TutorialBase* hint) { return hint->HandImage->GetTransform()->LocalScale().x; }
    static glm::vec3 HandPosition(TutorialBase* hint) { return hint->HandImage->GetTransform()->Position(); }

    TapTutorial* tap = nullptr;
    DragTutorial* drag = nullptr;
    HoldTutorial* hold = nullptr;
    std::vector<engine::Transform*> path;
    TutorialController* tutorials = nullptr;
};

TEST_F(TutorialTest, TapHintPulsesAndCompletesOnTheFirstPointerDown) {
    int completed = 0;
    tutorials->Play(
        TutorialType::Tap, [&] { ++completed; }, "Tap to start", 2);
    EXPECT_TRUE(tap->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tutorials->ActiveTutorial(), tap);
    EXPECT_EQ(tap->Text->GetText(), "Tap to start");
    EXPECT_FLOAT_EQ(tap->SpeedMultiplier, 1);  // the speed only drives the hand
    // Speed 2: down to 0.8 in 0.3 s, back up by 0.6 s.
    world.AdvanceScaled(0.3);
    EXPECT_NEAR(HandScale(tap), 0.8f, 0.01f);
    world.AdvanceScaled(0.3);
    EXPECT_NEAR(HandScale(tap), 1.0f, 0.01f);
    // 0.75 s in total, a quarter of the way through the second pulse, so the hand is shrinking
    // again.
    world.AdvanceScaled(0.15);
    EXPECT_LT(HandScale(tap), 0.95f);

    Down({700, 300});
    // The press ends the hint, but the callback and the clearing of the active hint need a further
    // frame.
    world.Step(2);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tap->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tutorials->ActiveTutorial(), nullptr);
    EXPECT_FALSE(engine::Tweens::IsTweening(tap->HandImage->GetTransform()));
    EXPECT_FALSE(InputController::PointerDown.SubscriberCount() > 1);  // only the test's journal
    Up({700, 300});
    // A second press after completion must not run the callback again.
    Down({700, 300});
    world.Step(2);
    EXPECT_EQ(completed, 1);
}

TEST_F(TutorialTest, EmptyTextKeepsTheCaption) {
    tutorials->Play(TutorialType::Hold, {}, "", 1);
    EXPECT_EQ(hold->Text->GetText(), "Original caption");
}

TEST_F(TutorialTest, PlayIsRefusedWhileAHintRunsOrForAKindWithoutHint) {
    int first = 0, second = 0;
    tutorials->Play(
        TutorialType::Drag, [&] { ++first; }, "Move player to eat food");
    // Refused: an error is logged, the running hint keeps its caption and this callback is
    // dropped, as the zero in second shows at the end.
    tutorials->Play(TutorialType::Tap, [&] { ++second; });
    EXPECT_TRUE(
        world.Logs().Contains(engine::LogType::Error, "There is a tutorial which is currently running!"));
    EXPECT_FALSE(tap->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tutorials->ActiveTutorial(), drag);
    EXPECT_EQ(drag->Text->GetText(), "Move player to eat food");
    // Without input the drag hint does not end by itself, however many of these frames pass.
    world.Step(10);
    EXPECT_TRUE(drag->GetGameObject()->ActiveSelf());
    tutorials->StopActiveTutorial();
    world.Step(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // Nothing is running now, so this refusal comes from the missing hint and not from the one
    // that was active before.
    tutorials->Play(TutorialType::Swipe, [&] { ++second; });
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Error, "There is not a tutorial with type: type"));
    EXPECT_EQ(tutorials->ActiveTutorial(), nullptr);
    world.Step(5);
    EXPECT_EQ(second, 0);
}

TEST_F(TutorialTest, DragHintRunsAlongThePathAndWaitsForARealDrag) {
    Ui().SetScreen(1000, 2000, 400);  // start threshold 2 pixels
    Ui().SetBaseDragThreshold(0);
    int completed = 0;
    tutorials->Play(
        TutorialType::Drag, [&] { ++completed; }, "", 3);
    EXPECT_EQ(HandPosition(drag), glm::vec3(100, 100, 0));
    // 400 pixels of path in one second, whatever the speed.
    world.AdvanceScaled(0.25);
    // A quarter of 400 is 100 pixels, so x goes from 100 to 200. The tolerance of 8 pixels equals
    // 0.02 s of travel.
    EXPECT_NEAR(HandPosition(drag).x, 200, 8);
    EXPECT_NEAR(HandPosition(drag).y, 100, 1e-3f);
    world.AdvanceScaled(0.5);
    // After 0.75 s the hand has covered 300 pixels: 200 along the first leg and 100 up the second,
    // which puts it at (300, 200).
    EXPECT_NEAR(HandPosition(drag).x, 300, 1e-3f);
    EXPECT_NEAR(HandPosition(drag).y, 200, 8);

    Down({500, 500});  // a press alone does not count
    Move({501, 500});  // nor a drag short of the start threshold
    world.Step(5);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(drag->GetGameObject()->ActiveSelf());
    // 10 pixels from the press, past the 2 pixel threshold, so the controller raises DragBegin and
    // the hint completes.
    Move({510, 500});
    world.Step(4);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(drag->GetGameObject()->ActiveSelf());
}

TEST_F(TutorialTest, DragPathIsTakenAtTheFirstPlay) {
    tutorials->Play(TutorialType::Drag);
    tutorials->StopActiveTutorial();
    world.Step(2);
    // Moving the first point after a play has no effect: the second play still starts at (100,
    // 100). Points that are to move must be placed before the hint is first shown.
    path[0]->SetPosition({900, 900, 0});
    tutorials->Play(TutorialType::Drag);
    EXPECT_EQ(HandPosition(drag), glm::vec3(100, 100, 0));
}

TEST_F(TutorialTest, HoldHintPressesThenGrowsTheMarkerThenReleasesBoth) {
    // At speed 1 a pass lasts 2.9 s: 0.9 for the hand to shrink to 0.9, 0.9 for the marker to grow
    // to 1.5, a pause of 0.5 and a release of 0.6. The checks fall at 0.9, 1.8, 2.25, 2.6 and 3.05
    // s.
    tutorials->Play(TutorialType::Hold, {}, "", 1);
    engine::Transform* marker = hold->holdPoint;
    world.AdvanceScaled(0.9);
    EXPECT_NEAR(HandScale(hold), 0.9f, 0.01f);
    EXPECT_NEAR(marker->LocalScale().x, 1.0f, 0.01f);
    world.AdvanceScaled(0.9);
    EXPECT_NEAR(marker->LocalScale().x, 1.5f, 0.02f);
    world.AdvanceScaled(0.45);  // the half-second pause
    EXPECT_NEAR(HandScale(hold), 0.9f, 0.01f);
    EXPECT_NEAR(marker->LocalScale().x, 1.5f, 0.01f);
    world.AdvanceScaled(0.35);  // 0.3 s into the joint release of 0.6 s
    // Half of the release is done at 2.6 s, so the hand is midway between 0.9 and 1 and the marker
    // midway between 1.5 and 1.
    EXPECT_NEAR(HandScale(hold), 0.95f, 0.01f);
    EXPECT_NEAR(marker->LocalScale().x, 1.25f, 0.02f);
    world.AdvanceScaled(0.45);  // 0.15 s into the next pass, which starts over
    // 3.05 - 2.9 = 0.15 s into a press of 0.9 s, which gives about 0.983. The marker has to be
    // back at 1 by now.
    EXPECT_NEAR(HandScale(hold), 1.0f - 0.1f * 0.15f / 0.9f, 0.005f);
    EXPECT_NEAR(marker->LocalScale().x, 1.0f, 1e-3f);

    tutorials->StopActiveTutorial();
    EXPECT_EQ(tutorials->ActiveTutorial(), hold);  // completes on the next frame
    world.Step(2);
    EXPECT_EQ(tutorials->ActiveTutorial(), nullptr);
    EXPECT_FALSE(engine::Tweens::IsTweening(hold->HandImage->GetTransform()));
    EXPECT_FALSE(engine::Tweens::IsTweening(marker));
}

TEST_F(TutorialTest, StopRunsTheCompletionAndTheStoppedHintListensUntilTheNextInput) {
    int completed = 0;
    // The journal listens to PointerDown too, so the hint's subscription is measured against this
    // count and not against zero.
    const std::size_t journal = InputController::PointerDown.SubscriberCount();
    tutorials->Play(TutorialType::Tap, [&] { ++completed; });
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), journal + 1);
    tutorials->StopActiveTutorial();
    world.Step(2);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tap->GetGameObject()->ActiveSelf());
    // Stopping hides the hint and runs its callback but does not unsubscribe it; the next pointer
    // down does that.
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), journal + 1);

    // Played again before any input: still one subscription, and one press completes it.
    tutorials->Play(TutorialType::Tap, [&] { ++completed; });
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), journal + 1);
    Down({100, 100});
    world.Step(2);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), journal);

    // Emptied first, so that a warning found below can come from the next call alone.
    world.Logs().Clear();
    tutorials->StopActiveTutorial();
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Warning, "There is not an active tutorial!"));
}

TEST_F(TutorialTest, HintsWithoutAnInputControllerDoNotListen) {
    // Destroys the object holding the InputController and steps once so that it is gone before
    // Play. The hint still plays and can still be stopped, but it adds no subscriber.
    engine::GameObject::Destroy(root);
    world.Step();
    const std::size_t before = InputController::PointerDown.SubscriberCount();
    tutorials->Play(TutorialType::Tap);
    EXPECT_EQ(InputController::PointerDown.SubscriberCount(), before);
    tutorials->StopActiveTutorial();
    world.Step(2);
    EXPECT_EQ(tutorials->ActiveTutorial(), nullptr);
}

TEST_F(TutorialTest, DestroyedHintLeavesNoListenerBehind) {
    // The drag hint listens to DragBegin, where the tap hint uses PointerDown. Here the hint is
    // destroyed while it is still running, and the count must return to this value without any
    // input or stop.
    const std::size_t before = InputController::DragBegin.SubscriberCount();
    tutorials->Play(TutorialType::Drag);
    EXPECT_EQ(InputController::DragBegin.SubscriberCount(), before + 1);
    engine::GameObject::Destroy(drag->GetGameObject());
    world.Step(2);
    EXPECT_EQ(InputController::DragBegin.SubscriberCount(), before);
}

}  // namespace
