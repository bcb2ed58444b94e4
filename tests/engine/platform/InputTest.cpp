/*
 * Feeds pointer and key events straight into a world's Input service, then steps the world and
 * checks the result from two sides: what a component read during its Update, and what the service
 * answers after the step. Whatever is fed between two steps is seen together in the next frame, so
 * the tests alternate feeding and stepping. The fixture gives each test a fresh world with one
 * reading component in it.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/platform/Input.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Input;
using engine::Key;
using engine::TouchPhase;

// Records what a component's Update sees, the way game code reads input.
class InputReader : public engine::Component {
public:
    void Update() override {
        const Input& input = Input::Current();
        touches = input.TouchCount();
        // With no touches, first keeps the touch of an earlier frame, so it describes the current
        // frame only while touches is above 0.
        if (touches > 0)
            first = input.GetTouch(0);
        uPressed = input.GetKeyDown(Key::U);
        back = input.BackPressed();
        debug = input.DebugPanelRequested();
    }
    int touches = 0;
    engine::Touch first;
    bool uPressed = false;
    bool back = false;
    bool debug = false;
};

class InputTest : public ::testing::Test {
protected:
    // Must stay the first member: the initializers of input and reader use it, and members are
    // initialized in declaration order.
    engine::testing::TestWorld world;
    Input& input = world.GetWorld().Service<Input>();
    InputReader* reader = world.Create("Reader")->AddComponent<InputReader>();
};

TEST_F(InputTest, FedPointerGoesThroughPhasesFrameByFrame) {
    input.PointerDown(Input::kMousePointerId, {10, 20});
    world.Step();
    ASSERT_EQ(reader->touches, 1);
    EXPECT_EQ(reader->first.phase, TouchPhase::Began);
    EXPECT_EQ(reader->first.position, glm::vec2(10, 20));
    EXPECT_TRUE(input.GetMouseButtonDown());

    // Nothing is fed here: a step alone ends the "went down" state, while the button still counts
    // as held.
    world.Step();
    EXPECT_EQ(reader->first.phase, TouchPhase::Stationary);
    EXPECT_FALSE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton());

    input.PointerMove(Input::kMousePointerId, {15, 20});
    // Two moves in one frame add up to one delta, from (10, 20) to (18, 24), that is (8, 4), yet
    // both stay in the event list.
    input.PointerMove(Input::kMousePointerId, {18, 24});
    world.Step();
    EXPECT_EQ(reader->first.phase, TouchPhase::Moved);
    EXPECT_EQ(reader->first.deltaPosition, glm::vec2(8, 4));
    EXPECT_EQ(reader->first.pressPosition, glm::vec2(10, 20));
    EXPECT_EQ(input.PointerEvents().size(), 2u);

    // A released touch is still reported for one frame, as Ended, and is gone in the next.
    input.PointerUp(Input::kMousePointerId, {18, 24});
    world.Step();
    EXPECT_EQ(reader->first.phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp());
    world.Step();
    EXPECT_EQ(reader->touches, 0);
    EXPECT_TRUE(input.PointerEvents().empty());
}

TEST_F(InputTest, TapWithinOneFrameKeepsItsEventsInOrder) {
    input.PointerDown(3, {5, 5});
    input.PointerUp(3, {5, 5});
    world.Step();
    ASSERT_EQ(input.PointerEvents().size(), 2u);
    EXPECT_EQ(input.PointerEvents()[0].type, engine::PointerEventType::Down);
    EXPECT_EQ(input.PointerEvents()[1].type, engine::PointerEventType::Up);
    // A touch has one phase per frame, so here only the event list still shows the press.
    EXPECT_EQ(reader->first.phase, TouchPhase::Ended);
}

TEST_F(InputTest, MultiTouchSwitchHoldsBackExtraFingers) {
    input.SetMultiTouchEnabled(false);
    input.PointerDown(1, {1, 1});
    input.PointerDown(2, {2, 2});
    world.Step();
    EXPECT_EQ(reader->touches, 1);
    EXPECT_EQ(reader->first.fingerId, 1);
    // The held-back finger's movement and release are not reported either.
    input.PointerMove(2, {9, 9});
    input.PointerUp(2, {9, 9});
    world.Step();
    EXPECT_EQ(reader->touches, 1);
    EXPECT_TRUE(input.PointerEvents().empty());

    input.SetMultiTouchEnabled(true);
    // Finger 2 needs a new press to count; finger 1 was never released, which makes two.
    input.PointerDown(2, {2, 2});
    world.Step();
    EXPECT_EQ(reader->touches, 2);
}

TEST_F(InputTest, KeysArePressedForOneFrameAndHeldUntilReleased) {
    input.KeyDown(Key::U);
    input.KeyDown(Key::Escape);
    world.Step();
    EXPECT_TRUE(reader->uPressed);
    EXPECT_TRUE(reader->back);
    EXPECT_FALSE(reader->debug);
    input.KeyDown(Key::U);  // a repeat while held
    world.Step();
    EXPECT_FALSE(reader->uPressed);
    EXPECT_TRUE(input.GetKey(Key::U));
    input.KeyUp(Key::U);
    world.Step();
    EXPECT_TRUE(input.GetKeyUp(Key::U));
    EXPECT_FALSE(input.GetKey(Key::U));
    input.KeyDown(engine::kDebugPanelKey);
    world.Step();
    EXPECT_TRUE(reader->debug);
}

TEST_F(InputTest, ThreeFingersDownRequestTheDebugPanel) {
    input.PointerDown(1, {1, 1});
    input.PointerDown(2, {2, 2});
    world.Step();
    EXPECT_FALSE(reader->debug);
    // The fingers need not land in the same frame: the third joins two already held.
    input.PointerDown(3, {3, 3});
    world.Step();
    EXPECT_TRUE(reader->debug);
    world.Step();
    EXPECT_FALSE(reader->debug);  // only on the frame a finger joined
}

TEST_F(InputTest, ReleaseAllCancelsPointersAndReleasesKeys) {
    input.PointerDown(1, {1, 1});
    input.KeyDown(Key::Space);
    world.Step();
    // The cancelled touch and the released key each show for one frame before they clear.
    input.ReleaseAll();
    world.Step();
    EXPECT_EQ(reader->first.phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    world.Step();
    EXPECT_EQ(reader->touches, 0);
    EXPECT_FALSE(input.GetKey(Key::Space));
}

}  // namespace
