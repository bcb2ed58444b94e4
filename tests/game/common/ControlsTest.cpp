/*
 * Drives a press button and an on/off switch through their public calls and checks what they raise
 * and where they end up. The button tests send touches through the UI system, stepping the world
 * after each one, so hit testing and click handling run as they do for a real pointer. The switch
 * tests call the component directly and record its events in one string, so order counts as well
 * as number. Scale, knob position and fill are read after advancing the test clock, because they
 * change over time.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "game/common/SliderButton.h"
#include "game/common/TavButton.h"

namespace {

using engine::ui::PointerAction;
using Game::TavloTemplates::UI::Common::Scripts::Views::SliderButton;
using Game::TavloTemplates::UI::Common::Scripts::Views::TavButton;

// A 1000 x 2000 screen with one button, 200 x 100 units centred at (500, 1000).
class TavButtonTest : public ::testing::Test {
protected:
    // Both anchors sit at (0, 0), so the anchored position is measured from the screen's
    // bottom-left corner and the button covers x 400 to 600 and y 950 to 1050. The closing step
    // runs a frame with the finished button before a test sends its first touch.
    TavButtonTest() {
        Ui().SetScreen(1000, 2000, 160);
        canvas = engine::ui::CreateCanvas("Canvas");
        engine::GameObject* object = engine::ui::CreateUiObject("Button", canvas);
        auto* rt = engine::ui::Rt(object);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetAnchoredPosition({500, 1000});
        rt->SetSizeDelta({200, 100});
        object->AddComponent<engine::ui::Image>();
        button = object->AddComponent<TavButton>();
        button->OnClick.Add([this] { ++clicks; });
        world.Step();
    }
    engine::ui::UiSystem& Ui() { return engine::ui::UiSystem::Of(world.GetWorld()); }
    // Screen points are y-up; the platform sends y-down.
    void Send(PointerAction action, glm::vec2 screen) {
        // The flip uses the screen height given in the constructor: a screen point (505, 1005) is
        // submitted as (505, 995). The two heights must change together.
        Ui().Submit({1, action, {screen.x, 2000 - screen.y}, engine::ui::PointerKind::Touch});
        world.Step();
    }
    float Scale() const { return button->GetTransform()->LocalScale().x; }

    engine::testing::TestWorld world{0.01};
    engine::GameObject* canvas = nullptr;
    TavButton* button = nullptr;
    int clicks = 0;
};

TEST_F(TavButtonTest, ReleaseOverTheButtonClicksOnceAfterShrinking) {
    Send(PointerAction::Down, {500, 1000});
    EXPECT_TRUE(button->isPressed);
    // The shrink takes time, so the scale is read after 0.25 s and not straight after the press.
    world.AdvanceRealtime(0.25);
    EXPECT_NEAR(Scale(), TavButton::PressedScale, 1e-4);
    EXPECT_EQ(clicks, 0);  // nothing happens on the press itself

    // Five units off the press point on both axes is still inside the button, so a small slip of
    // the finger counts as a click.
    Send(PointerAction::Up, {505, 1005});
    EXPECT_EQ(clicks, 1);  // the platform's own click notification adds no second click
    EXPECT_FALSE(button->isPressed);
    world.AdvanceRealtime(0.25);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4);
}

TEST_F(TavButtonTest, PressedAndReleasedOutsideDoesNotClickAndReturnsToFullSize) {
    Send(PointerAction::Down, {500, 1000});
    // The finger leaves after 0.1 s, less than the 0.25 s the tests otherwise allow for the scale
    // to settle.
    world.AdvanceRealtime(0.1);
    // This point is 300 units right of the button's edge and 550 above it. The move alone must
    // clear both flags, before any release.
    Send(PointerAction::Move, {900, 1600});
    EXPECT_FALSE(button->isTargeted);
    EXPECT_FALSE(button->isPressed);
    Send(PointerAction::Up, {900, 1600});
    world.AdvanceRealtime(0.25);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4);

    // Coming back over a button that is no longer held clicks nothing either.
    Send(PointerAction::Down, {900, 1600});
    Send(PointerAction::Move, {500, 1000});
    Send(PointerAction::Up, {500, 1000});
    EXPECT_EQ(clicks, 0);
}

TEST_F(TavButtonTest, NotInteractableIgnoresThePress) {
    button->SetInteractable(false);
    Send(PointerAction::Down, {500, 1000});
    EXPECT_FALSE(button->isPressed);
    // The release is sent too, so a click raised by the release alone would be counted.
    Send(PointerAction::Up, {500, 1000});
    EXPECT_EQ(clicks, 0);
}

// Builds a switch by hand: two target positions, two knobs and a fill image, all children of one
// root.
class SliderButtonTest : public ::testing::Test {
protected:
    SliderButtonTest() {
        engine::GameObject* root = world.Create("Switch");
        slider = root->AddComponent<SliderButton>();
        // Targets get y 3 and z 1, unlike the enabled knob's 5 and 2, so a test can tell that the
        // switch takes x alone from its target.
        auto at = [&](const char* name, float x) {
            engine::GameObject* object = world.Create(name, root->GetTransform());
            object->GetTransform()->SetLocalPosition({x, 3, 1});
            return object->GetTransform();
        };
        slider->_enabledPosition = at("On", 70);
        slider->_disabledPosition = at("Off", -70);
        slider->_enabledKnob = at("OnKnob", 0);
        slider->_disabledKnob = at("OffKnob", 0);
        slider->_enabledKnob->SetLocalPosition({0, 5, 2});
        slider->_activeImage = world.Create("Fill", root->GetTransform())->AddComponent<engine::ui::Image>();
        // Half full is neither end value, so both the 0 and the 1 expected later have to be
        // written by the switch.
        slider->_activeImage->SetFillAmount(0.5f);
        slider->OnClick.Add([this] { events += "click;"; });
        slider->SwitchedOn.Add([this] { events += "on;"; });
        slider->SwitchedOff.Add([this] { events += "off;"; });
        world.Step();
    }
    float KnobX() const { return slider->_enabledKnob->Position().x; }

    engine::testing::TestWorld world{0.01};
    SliderButton* slider = nullptr;
    std::string events;
};

TEST_F(SliderButtonTest, InitializeRaisesItsEventsOnceAndPlacesTheKnobsAtOnce) {
    struct Case {
        bool on;
        const char* events;
        float x;
        float fill;
    };
    // Off comes first and on second, so the second pass also proves that Initialize can move a
    // switch away from an earlier state. No step runs before the checks, so the values must be set
    // within the call.
    for (const Case& c : {Case{false, "click;off;", -70, 0}, Case{true, "click;on;", 70, 1}}) {
        events.clear();
        slider->Initialize(c.on);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(slider->IsEnabled(), c.on);
        EXPECT_FLOAT_EQ(KnobX(), c.x);
        // The hidden knob moves as well, so swapping which knob is active never shows one at the
        // old end.
        EXPECT_FLOAT_EQ(slider->_disabledKnob->Position().x, c.x);
        EXPECT_FLOAT_EQ(slider->_enabledKnob->Position().y, 5);  // y and z kept
        EXPECT_FLOAT_EQ(slider->_enabledKnob->Position().z, 2);
        EXPECT_FLOAT_EQ(slider->_activeImage->FillAmount(), c.fill);
        EXPECT_EQ(slider->_enabledKnob->GetGameObject()->ActiveSelf(), c.on);
        EXPECT_EQ(slider->_disabledKnob->GetGameObject()->ActiveSelf(), !c.on);
        world.AdvanceScaled(1.0);
        EXPECT_EQ(events, c.events);  // nothing animates afterwards
    }
}

TEST_F(SliderButtonTest, SwitchingAnimatesKnobsInHalfASecondAndTheFillIn058) {
    slider->Initialize(true);
    // Initialize raised its own click and on events, which would otherwise precede those of the
    // switch.
    events.clear();
    slider->SwitchState();
    EXPECT_EQ(events, "click;off;");
    EXPECT_FALSE(slider->IsEnabled());
    world.AdvanceScaled(0.25);
    // Halfway through, the test asks just that the knob is strictly between the ends, which leaves
    // the easing curve free.
    EXPECT_GT(KnobX(), -70);
    EXPECT_LT(KnobX(), 70);
    world.AdvanceScaled(0.27);  // 0.52 s: the knobs are there, the fill is not quite
    EXPECT_FLOAT_EQ(KnobX(), -70);
    EXPECT_GT(slider->_activeImage->FillAmount(), 0.0f);
    // The total is now 0.25 + 0.27 + 0.08 = 0.60 s, past the fill's 0.58 s.
    world.AdvanceScaled(0.08);
    EXPECT_FLOAT_EQ(slider->_activeImage->FillAmount(), 0.0f);
}

}  // namespace
