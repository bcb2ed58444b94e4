/*
 * Plays finger presses, moves and releases against the joystick, slider, scroll area and input
 * field, and checks both the values they report and the rects they move. Down, Move and Up take
 * screen pixels with y pointing up, while sizes and anchored positions are in canvas units; the
 * two differ once the canvas scale changes. Where a test reads a world position, it runs the
 * layout first, and typed text is taken in when the world steps.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using engine::ui::testsupport::UiTest;

class UiJoystick : public UiTest {
protected:
    UiJoystick() {
        // The lower half of the screen is the touch area; the background is 200 wide (radius 100).
        area = CreateUiObject("JoystickArea", canvas);
        // With a size delta of zero, the rect is exactly the part of the canvas between its
        // anchors.
        Rt(area)->SetAnchors({0, 0}, {1, 0.5f});
        Rt(area)->SetSizeDelta({0, 0});
        // Fully transparent, yet presses inside the area still reach the joystick.
        area->AddComponent<Image>()->SetColor(engine::Color::Clear());
        GameObject* background = CreateUiObject("Background", area);
        // Both anchors sit on one point, so the size delta below is the plain size.
        Rt(background)->SetAnchors({0, 0}, {0, 0});
        Rt(background)->SetSizeDelta({200, 200});
        background->AddComponent<Image>()->SetShape(ImageShape::Circle);
        GameObject* handle = CreateUiObject("Handle", background);
        Rt(handle)->SetSizeDelta({80, 80});
        handle->AddComponent<Image>()->SetShape(ImageShape::Circle);
        joystick = area->AddComponent<Joystick>();
        joystick->SetBackground(Rt(background));
        joystick->SetHandle(Rt(handle));
        // A fraction of the radius: travel shorter than 10 of the 100 units counts as no
        // direction.
        joystick->SetDeadZone(0.1f);
    }
    GameObject* area = nullptr;
    Joystick* joystick = nullptr;
};

TEST_F(UiJoystick, DirectionPerAxisWithDeadZoneAndClamp) {
    struct Case {
        glm::vec2 offset;  // finger travel from where it went down, pixels
        glm::vec2 direction;
    };
    // Direction is travel divided by the radius of 100. It is not rescaled after the dead zone: 30
    // pixels give 0.3. Longer travel keeps its angle and is cut to length one, so a diagonal gives
    // 0.7071 on both axes.
    const Case cases[] = {
        {{50, 0}, {0.5f, 0}},
        {{0, -30}, {0, -0.3f}},
        {{5, 5}, {0, 0}},    // inside the dead zone (0.07 of the radius)
        {{300, 0}, {1, 0}},  // beyond the radius: clamped to length one
        {{-300, 300}, {-0.70710677f, 0.70710677f}},
    };
    for (const auto& c : cases) {
        const glm::vec2 press(400, 500);
        Down(press);
        // The point of the press becomes the centre, so pressing alone gives no direction.
        EXPECT_EQ(joystick->Direction(), glm::vec2(0));
        Move(press + c.offset);
        EXPECT_NEAR(joystick->Horizontal(), c.direction.x, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(joystick->Vertical(), c.direction.y, 1e-4f);
        Up(press + c.offset);
        EXPECT_EQ(joystick->Direction(), glm::vec2(0));
    }
}

TEST_F(UiJoystick, BackgroundAppearsUnderTheFingerAndHandleFollows) {
    RectTransform* background = joystick->Background();
    Ui().Layout();
    EXPECT_FALSE(background->GetGameObject()->ActiveSelf());
    // Scales how far the handle is drawn from the centre and leaves the reported direction alone.
    joystick->SetHandleRange(0.5f);
    Down({300, 400});
    EXPECT_TRUE(background->GetGameObject()->ActiveSelf());
    Move({300 + 60, 400});
    // The background was placed by the press; its world position is current after a layout.
    Ui().Layout();
    const glm::vec3 centre = background->GetTransform()->Position();
    // Still 300 although the finger is at 360: the background stays where the press began.
    EXPECT_NEAR(centre.x, 300, 1e-3f);
    EXPECT_NEAR(centre.y, 400, 1e-3f);
    // Direction 0.6 → handle at 0.6 × radius 100 × range 0.5.
    EXPECT_NEAR(joystick->Handle()->AnchoredPosition().x, 30, 1e-3f);
    Up({360, 400});
    EXPECT_FALSE(background->GetGameObject()->ActiveSelf());
    EXPECT_EQ(joystick->Handle()->AnchoredPosition(), glm::vec2(0));
    // A finger outside the area does not move it.
    Down({300, 1500});
    // The area ends at half the screen height, well below y = 1500.
    EXPECT_FALSE(joystick->IsHeld());
    Up({300, 1500});
}

TEST_F(UiJoystick, DisablingReleasesAndIgnoresFingers) {
    Down({400, 500});
    Move({480, 500});
    EXPECT_GT(joystick->Horizontal(), 0.5f);
    // Disabled while a finger is still down: the direction must drop to zero at once, without
    // waiting for the release.
    joystick->SetEnabled(false);
    EXPECT_EQ(joystick->Direction(), glm::vec2(0));
    Move({500, 500});
    EXPECT_EQ(joystick->Direction(), glm::vec2(0));
    // The old finger is lifted before enabling again, so the next press starts a fresh drag.
    Up({500, 500});
    joystick->SetEnabled(true);
    Down({400, 500});
    Move({400, 420});
    EXPECT_NEAR(joystick->Vertical(), -0.8f, 1e-4f);
    Up({400, 420});
}

TEST_F(UiJoystick, AxisOptionsKeepOneAxis) {
    joystick->SetAxes(Joystick::AxisOptions::Horizontal);
    Down({400, 500});
    Move({450, 550});
    EXPECT_NEAR(joystick->Horizontal(), 0.5f, 1e-4f);
    // The finger also moved 50 up, but the vertical part is discarded.
    EXPECT_EQ(joystick->Vertical(), 0);
    Up({450, 550});
}

class UiSlider : public UiTest {};

TEST_F(UiSlider, PointerSetsTheValueAndVisualsFollow) {
    // Centred on x = 500 and 400 wide, the slider spans 300 to 700, hence the 300 + 400 * fraction
    // used for the presses.
    GameObject* go = Box("Slider", nullptr, {500, 1000}, {400, 40});
    auto* slider = go->AddComponent<Slider>();
    GameObject* fill = CreateUiObject("Fill", go);
    GameObject* handle = CreateUiObject("Handle", go);
    slider->SetFillRect(Rt(fill));
    slider->SetHandleRect(Rt(handle));
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> changes;
    slider->OnValueChanged.Add([&](float v) { changes.push_back(v); });
    Down({300 + 400 * 0.26f, 1000});  // 2.6 → 3
    EXPECT_EQ(slider->Value(), 3);
    Move({300 + 400 * 0.8f, 1000});
    Move({900, 1000});  // past the end: clamped
    Up({900, 1000});
    // One notification per changed value; the release at the same spot adds none.
    EXPECT_EQ(changes, (std::vector<float>{3, 8, 10}));
    EXPECT_EQ(Rt(fill)->AnchorMax().x, 1.0f);
    slider->SetValueWithoutNotify(5);
    EXPECT_EQ(changes.size(), 3u);
    // The handle's anchor is the normalised value, 5 / 10. It moves even though listeners are not
    // told.
    EXPECT_EQ(Rt(handle)->AnchorMin().x, 0.5f);
    slider->SetInteractable(false);
    // On an active slider this press, near the left end, would set the value to 0.
    Down({310, 1000});
    Up({310, 1000});
    EXPECT_EQ(slider->Value(), 5);
}

class UiScroll : public UiTest {};

TEST_F(UiScroll, DragMovesTheContentWithinItsRange) {
    GameObject* view = Box("View", nullptr, {500, 1000}, {400, 200});
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = CreateUiObject("Content", view);
    // Stretched across the top edge with the pivot at the top, so the anchored y is how far the
    // content has been scrolled up.
    Rt(content)->SetAnchors({0, 1}, {1, 1});
    Rt(content)->SetPivot({0.5f, 1});
    Rt(content)->SetSizeDelta({0, 1000});
    scroll->SetContent(Rt(content));
    // Content height minus view height: 1000 - 200.
    EXPECT_FLOAT_EQ(scroll->ScrollRange(), 800);
    Down({500, 1000});
    Move({500, 1050});  // past the threshold: the first step already scrolls
    Move({500, 1300});
    Up({500, 1300});
    // The full travel of the finger counts, including the part spent on passing the drag
    // threshold.
    EXPECT_FLOAT_EQ(Rt(content)->AnchoredPosition().y, 300);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 300.0f / 800.0f);
    Down({500, 1000});
    // Another 1000 would make 1300, beyond the range of 800.
    Move({500, 2000});
    Up({500, 2000});
    EXPECT_FLOAT_EQ(Rt(content)->AnchoredPosition().y, 800);  // clamped at the bottom
    // Half the canvas scale moves the content twice as far per pixel.
    canvas->GetComponent<Canvas>()->SetConstantScaleFactor(0.5f);
    scroll->SetVerticalNormalizedPosition(0);
    // At half scale the view's centre lies at (250, 500) in pixels, and 100 pixels of travel are
    // 200 canvas units.
    Down({250, 500});
    Move({250, 600});
    Up({250, 600});
    EXPECT_FLOAT_EQ(Rt(content)->AnchoredPosition().y, 200);
}

class UiInputField : public UiTest {};

TEST_F(UiInputField, FocusTypingLimitAndFocusLossByPress) {
    GameObject* go = Box("Field", nullptr, {500, 1000}, {300, 60});
    auto* field = go->AddComponent<InputField>();
    GameObject* labelObject = CreateUiObject("Text", go);
    Rt(labelObject)->Stretch();
    field->SetTextComponent(labelObject->AddComponent<Text>());
    field->SetCharacterLimit(4);
    std::vector<std::string> ended;
    field->OnEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
    Ui().SubmitText("ignored");  // not focused: typing goes nowhere
    // Submitted text is handled during a step, so the check would prove nothing without one.
    world.Step();
    EXPECT_EQ(field->GetText(), "");
    Down({500, 1000});
    Up({500, 1000});
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(Ui().WantsTextInput());
    Ui().SubmitText("h\xc3\xa9llo\n");  // control characters are dropped, four characters kept
    world.Step();
    // The limit counts characters, not bytes: the accented letter takes two bytes in UTF-8, so
    // four characters are five bytes here.
    EXPECT_EQ(field->GetText(), "h\xc3\xa9ll");
    // Finding the text at position 0 tests for a prefix, because a focused field may show a caret
    // after it.
    EXPECT_EQ(labelObject->GetComponent<Text>()->GetText().rfind("h\xc3\xa9ll", 0), 0u);
    Down({100, 100});  // a press elsewhere ends the edit and keeps the text
    Up({100, 100});
    world.Step();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(Ui().WantsTextInput());
    // The edit ended once and reported the shortened text, not what was submitted.
    EXPECT_EQ(ended, (std::vector<std::string>{"h\xc3\xa9ll"}));
    EXPECT_EQ(labelObject->GetComponent<Text>()->GetText(), "h\xc3\xa9ll");  // no caret
}
