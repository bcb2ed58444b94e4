/*
 * Checks how pointer input finds its way to UI objects: which object a screen point hits, which
 * handlers then hear enter, down, up, click or drag, and when a click is withheld. The tests place
 * boxes around (500, 1000) and either ask Raycast directly after a Layout, or send Down, Move and
 * Up and read the outcome. Outcomes come from listener counters, from the pointer's data record,
 * or from a Journal that gathers the notifications of several objects in one list, so the order
 * between objects can be compared too.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"

using namespace engine;
using namespace engine::ui;
using engine::ui::testsupport::UiTest;

namespace {

// Records every notification an object receives as "<name>:<kind>".
struct Journal {
    std::vector<std::string> lines;
    // Hooks all eight events of a new EventTrigger on the object. The listeners capture this
    // journal by pointer, so it must stay alive and in place while a watched object can still
    // receive events.
    void Watch(GameObject* go) {
        auto* t = go->AddComponent<EventTrigger>();
        const std::string name = go->Name();
        // The name is captured by value because the local ends with Watch, while the listeners run
        // later. The kind can stay a bare pointer since the callers below pass string literals.
        auto add = [this, name](Event<PointerEventData&>& e, const char* kind) {
            e.Add([this, name, kind](PointerEventData&) { lines.push_back(name + ":" + kind); });
        };
        add(t->PointerDown, "down");
        add(t->PointerUp, "up");
        add(t->PointerClick, "click");
        add(t->PointerEnter, "enter");
        add(t->PointerExit, "exit");
        add(t->BeginDrag, "begin");
        add(t->Drag, "drag");
        add(t->EndDrag, "end");
    }
    // Empties the journal as it returns the lines, so the next expectation lists just what
    // happened since this call.
    std::vector<std::string> Take() {
        auto out = lines;
        lines.clear();
        return out;
    }
};

using Lines = std::vector<std::string>;

}  // namespace

class UiEvents : public UiTest {};

// Back covers x 300 to 700, Front 400 to 600 and Top 440 to 460, so (450, 1000) lies in all three
// and (350, 1000) in Back alone. Canvas order is compared first, then sibling order within a
// canvas.
TEST_F(UiEvents, TopmostTargetBySortingOrderAndHierarchy) {
    GameObject* back = Box("Back", nullptr, {500, 1000}, {400, 400});
    GameObject* front = Box("Front", nullptr, {500, 1000}, {200, 200});  // later sibling: on top
    GameObject* overlayCanvas = CreateCanvas("Overlay", 10);
    GameObject* top = Box("Top", overlayCanvas, {450, 1000}, {20, 20});
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1000}), front);
    EXPECT_EQ(Ui().Raycast({450, 1000}), top);
    EXPECT_EQ(Ui().Raycast({350, 1000}), back);
    EXPECT_EQ(Ui().Raycast({100, 100}), nullptr);
    // The sorting order decides over creation order: drop the overlay below the main canvas.
    overlayCanvas->GetComponent<Canvas>()->SetSortingOrder(-1);
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({450, 1000}), front);
    // A graphic that is not a raycast target lets pointers through, as does an inactive one.
    front->GetComponent<Image>()->SetRaycastTarget(false);
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1000}), back);
    back->SetActive(false);
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1000}), nullptr);
    // Front is no longer a target and Back is inactive, so Top is the sole hit even though its
    // canvas now sorts last.
    EXPECT_EQ(Ui().RaycastAll({450, 1000}), std::vector<GameObject*>{top});
}

// The group sits on the button's parent, so both of its switches have to reach down to a
// descendant.
TEST_F(UiEvents, CanvasGroupStopsRaycastsAndInteraction) {
    GameObject* group = CreateUiObject("Group", canvas);
    Rt(group)->Stretch();
    auto* cg = group->AddComponent<CanvasGroup>();
    GameObject* buttonObject = Box("Button", group, {500, 1000}, {200, 100});
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    cg->SetBlocksRaycasts(false);
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1000}), nullptr);
    cg->SetBlocksRaycasts(true);
    // Raycasts are blocked again before this, so the taps do reach the button's area. The zero
    // clicks therefore come from the interactable switch alone.
    cg->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    Down({500, 1000});
    Up({500, 1000});
    EXPECT_EQ(clicks, 0);
    cg->SetInteractable(true);
    Down({500, 1000});
    Up({500, 1000});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, TapRoutesDownUpClickAndHover) {
    Journal j;
    // The panel's lower left corner is (200, 700). Adding the item's (300, 300) puts its centre at
    // (500, 1000).
    GameObject* panel = Box("Panel", nullptr, {500, 1000}, {600, 600});
    GameObject* item = Box("Item", panel, {300, 300}, {100, 100});  // at screen (500, 1000)
    j.Watch(panel);
    j.Watch(item);
    Down({500, 1000});
    // Enter goes to the hit object and its parents; the press to the first handler up the tree.
    EXPECT_EQ(j.Take(), (Lines{"Item:enter", "Panel:enter", "Item:down"}));
    // The release is about 5.8 px from the press and still inside the item, so it counts as a
    // click. This pointer stops hovering once it is up, so the exits follow, child before parent.
    Up({505, 1003});
    EXPECT_EQ(j.Take(), (Lines{"Item:up", "Item:click", "Item:exit", "Panel:exit"}));
}

// A spans x 150 to 250 and B 750 to 850. The up goes to A, which took the press, although the
// pointer is over B by then. Neither object gets a click, because press and release hit different
// objects.
TEST_F(UiEvents, ReleaseElsewhereDoesNotClickAndMovesHover) {
    Journal j;
    GameObject* a = Box("A", nullptr, {200, 1000}, {100, 100});
    GameObject* b = Box("B", nullptr, {800, 1000}, {100, 100});
    j.Watch(a);
    j.Watch(b);
    // With the drag threshold raised, moving across does not start a drag.
    Ui().SetBaseDragThreshold(10000);
    Down({200, 1000});
    Move({800, 1000});
    Up({800, 1000});
    EXPECT_EQ(j.Take(), (Lines{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}));
}

TEST_F(UiEvents, ButtonClickListenersAddRemoveAndInteractable) {
    GameObject* go = Box("Button", nullptr, {500, 1000}, {200, 100});
    auto* button = go->AddComponent<Button>();
    int first = 0, second = 0;
    // The token names this one listener, so Remove can take it out and leave the second in place.
    const auto token = button->OnClick.Add([&] { ++first; });
    button->OnClick.Add([&] { ++second; });
    auto tap = [&] {
        Down({500, 1000});
        Up({500, 1000});
    };
    tap();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    button->OnClick.Remove(token);
    tap();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    button->SetInteractable(false);
    tap();
    EXPECT_EQ(second, 2);
    // The tint fades over time, so it needs these steps to arrive at the exact colour compared
    // below.
    world.Step(30);
    // Disabled buttons show the disabled tint.
    EXPECT_EQ(go->GetComponent<Image>()->Tint(), button->Colors().disabled);
}

TEST_F(UiEvents, ButtonTintFollowsThePress) {
    GameObject* go = Box("Button", nullptr, {500, 1000}, {200, 100});
    auto* button = go->AddComponent<Button>();
    auto* image = go->GetComponent<Image>();
    Down({500, 1000});
    world.Step(30);  // the fade runs over 0.1 s of unscaled time
    EXPECT_EQ(image->Tint(), button->Colors().pressed);
    Up({500, 1000});
    world.Step(30);
    EXPECT_EQ(image->Tint(), button->Colors().normal);
}

// The threshold is 10 px times dpi / 160, with a floor of 10 px. At 80 dpi the plain formula would
// give 5 px and a travel of 9 would drag; the floor prevents that. The case of 10 px at 160 dpi
// shows that reaching the threshold is enough.
TEST_F(UiEvents, DragBeginsOnlyPastTheDpiScaledThreshold) {
    struct Case {
        float dpi;
        float travel;
        bool drags;
    };
    // 10 px at 160 dpi; 20 px at 320 dpi; never below 10 px on low-density screens.
    const Case cases[] = {
        {160, 9, false}, {160, 10, true}, {320, 19, false}, {320, 21, true}, {80, 9, false}};
    for (const auto& c : cases) {
        Ui().SetScreen(1000, 2000, c.dpi);
        Journal j;
        GameObject* area = Box("Area", nullptr, {500, 1000}, {800, 800});
        j.Watch(area);
        Down({500, 1000});
        // The direction (0.6, 0.8) has length 1, so the distance moved equals the travel: 10
        // becomes an offset of (6, 8).
        Move({500 + c.travel * 0.6f, 1000 + c.travel * 0.8f});
        Up({500 + c.travel * 0.6f, 1000 + c.travel * 0.8f});
        const auto lines = j.Take();
        const bool began = std::find(lines.begin(), lines.end(), "Area:begin") != lines.end();
        EXPECT_EQ(began, c.drags) << "dpi " << c.dpi << " travel " << c.travel;
        // Removed before the next round so that areas do not pile up, and before the journal its
        // listeners point to goes out of scope.
        GameObject::DestroyImmediate(area);
    }
}

TEST_F(UiEvents, DragRecordCarriesPositionDeltaAndPressPosition) {
    GameObject* area = Box("Area", nullptr, {500, 1000}, {800, 800});
    auto* trigger = area->AddComponent<EventTrigger>();
    // Holds copies, so each entry keeps the values the record had at that event.
    std::vector<PointerEventData> drags;
    int begins = 0, ends = 0;
    trigger->BeginDrag.Add([&](PointerEventData& d) {
        ++begins;
        EXPECT_TRUE(d.dragging);
    });
    trigger->Drag.Add([&](PointerEventData& d) { drags.push_back(d); });
    trigger->EndDrag.Add([&](PointerEventData&) { ++ends; });
    Down({500, 1000});
    Move({500, 1030});
    Move({520, 1050});
    Up({520, 1050});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Two moves give two drags: the move that crosses the threshold delivers BeginDrag and also
    // its own Drag.
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[0].position, glm::vec2(500, 1030));
    EXPECT_EQ(drags[0].delta, glm::vec2(0, 30));  // y up: dragging up is positive
    EXPECT_EQ(drags[0].pressPosition, glm::vec2(500, 1000));
    // The delta runs from the previous position, (500, 1030) to (520, 1050), and not from the
    // press.
    EXPECT_EQ(drags[1].delta, glm::vec2(20, 20));
    EXPECT_EQ(drags[1].pointerDrag, area);
}

TEST_F(UiEvents, DragTakenByAParentReleasesThePressWithoutClick) {
    // A scrolling list under a button: the drag belongs to the list, so the button never clicks.
    Journal j;
    GameObject* list = Box("List", nullptr, {500, 1000}, {800, 800});
    auto* listTrigger = list->AddComponent<EventTrigger>();
    int listDrags = 0;
    listTrigger->Drag.Add([&](PointerEventData&) { ++listDrags; });
    // The list's lower left corner is (100, 600), so the button is centred at (500, 1000), under
    // the press.
    GameObject* buttonObject = Box("Button", list, {400, 400}, {200, 100});
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    Down({500, 1000});
    EXPECT_TRUE(button->IsPressed());
    Move({500, 1040});
    EXPECT_FALSE(button->IsPressed());
    // Going back to the press point does not restore the press: the release lands on the button
    // and still gives no click. This move counts as the list's second drag.
    Move({500, 1000});
    Up({500, 1000});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(listDrags, 2);
}

TEST_F(UiEvents, FullScreenCatcherTakesWhatNothingElseTakes) {
    GameObject* catcher = CreateUiObject("Catcher", canvas);
    Rt(catcher)->Stretch();
    catcher->AddComponent<Image>()->SetColor(engine::Color::Clear());  // invisible yet hit
    auto* trigger = catcher->AddComponent<EventTrigger>();
    int downs = 0;
    trigger->PointerDown.Add([&](PointerEventData&) { ++downs; });
    // Created after the catcher, so it lies on top of it. The press at (10, 10) misses the button
    // and reaches the catcher; the one at (500, 1000) stops at the button, which leaves one down.
    GameObject* buttonObject = Box("Button", nullptr, {500, 1000}, {200, 100});
    buttonObject->AddComponent<Button>();
    Down({10, 10});
    Up({10, 10});
    Down({500, 1000});
    Up({500, 1000});
    EXPECT_EQ(downs, 1);
}

// The viewport spans y 900 to 1100 and the row 1050 to 1150. So y 1070 is in both, while 1130 is
// on the row but outside the mask. The mask clips even though the viewport's own image is not a
// raycast target.
TEST_F(UiEvents, MaskClipsHitsOfChildren) {
    GameObject* viewport = Box("Viewport", nullptr, {500, 1000}, {200, 200});
    viewport->AddComponent<RectMask>();
    viewport->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* row = Box("Row", viewport, {100, 200}, {200, 100});  // half above the viewport
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1070}), row);      // inside both
    EXPECT_EQ(Ui().Raycast({500, 1130}), nullptr);  // on the row, outside the mask
    // A graphic that is not maskable ignores the mask (a highlighted row over a clipped list).
    row->GetComponent<Image>()->SetMaskable(false);
    Ui().Layout();
    EXPECT_EQ(Ui().Raycast({500, 1130}), row);
}

TEST_F(UiEvents, ObjectDestroyedByAHandlerIsSafeForLaterEvents) {
    GameObject* below = Box("Below", nullptr, {500, 1000}, {300, 300});
    GameObject* top = Box("Top", nullptr, {500, 1000}, {100, 100});  // later sibling: on top
    auto* trigger = top->AddComponent<EventTrigger>();
    // Enter is delivered before the down of the same press, so the object is gone by the time that
    // down looks for its handler.
    trigger->PointerEnter.Add([&](PointerEventData&) { GameObject::DestroyImmediate(top); });
    // All three events arrive in one frame: none may touch the destroyed object.
    Ui().Submit({1, PointerAction::Down, W({500, 1000})});
    Ui().Submit({1, PointerAction::Up, W({500, 1000})});
    Ui().Submit({2, PointerAction::Down, W({500, 1000})});
    world.Step();
    ASSERT_NE(Ui().PointerData(2), nullptr);
    // Below was given no press handler, so nothing holds the press of pointer 2, yet it is still
    // recorded as the object entered.
    EXPECT_EQ(Ui().PointerData(2)->pointerPress, nullptr);
    EXPECT_EQ(Ui().PointerData(2)->pointerEnter, below);
}

TEST_F(UiEvents, MouseHoverWithoutPressAndMultiFingerTap) {
    Journal j;
    GameObject* box = Box("Box", nullptr, {500, 1000}, {100, 100});
    j.Watch(box);
    Send(PointerAction::Move, W({500, 1000}), 0, PointerKind::Mouse);
    EXPECT_EQ(j.Take(), (Lines{"Box:enter"}));
    Send(PointerAction::Down, W({500, 1000}), 0, PointerKind::Mouse);
    Send(PointerAction::Up, W({500, 1000}), 0, PointerKind::Mouse);
    // The mouse stays over the box after the release: no exit until it leaves.
    EXPECT_EQ(j.Take(), (Lines{"Box:down", "Box:up", "Box:click"}));
    Send(PointerAction::Move, W({900, 100}), 0, PointerKind::Mouse);
    EXPECT_EQ(j.Take(), (Lines{"Box:exit"}));

    int taps = 0;
    // Adds the finger count instead of counting calls, so a total of 3 means one call with three
    // fingers. It fires as the third finger goes down, without waiting for a release.
    Ui().MultiFingerTap.Add([&](int fingers) { taps += fingers; });
    Down({100, 100}, 1);
    Down({200, 100}, 2);
    EXPECT_EQ(taps, 0);
    Down({300, 100}, 3);
    EXPECT_EQ(taps, 3);
    // The mouse was released earlier, so just the three fingers count as pressed.
    EXPECT_EQ(Ui().PressedPointerCount(), 3);
}

// A press at NaN must not even create a pointer record. An infinite move in the middle of a press
// must be dropped without ending that press, so the release still clicks.
TEST_F(UiEvents, NonFinitePointerPositionsAreIgnored) {
    GameObject* go = Box("Button", nullptr, {500, 1000}, {200, 100});
    int clicks = 0;
    go->AddComponent<Button>()->OnClick.Add([&] { ++clicks; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Send(PointerAction::Down, {nan, 1000});
    EXPECT_EQ(Ui().PointerData(1), nullptr);
    Down({500, 1000});
    Send(PointerAction::Move, {500, std::numeric_limits<float>::infinity()});
    Up({500, 1000});
    EXPECT_EQ(clicks, 1);
}
