#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SafeArea.h"

using namespace engine;
using namespace engine::ui;
using engine::ui::testsupport::UiTest;

namespace {
void ExpectCorner(const glm::vec3& c, float x, float y) {
    EXPECT_NEAR(c.x, x, 1e-3f);
    EXPECT_NEAR(c.y, y, 1e-3f);
}
}  // namespace

class UiLayout : public UiTest {};

TEST_F(UiLayout, AnchorsPivotAndAnchoredPositionPlaceTheRect) {
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, anchored, size;
        glm::vec2 bottomLeft, topRight;  // screen pixels, y up
    };
    const Case cases[] = {
        // Centred on the canvas.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {400, 950}, {600, 1050}},
        // Top-right corner anchor, pivot at the rect's top-right, pulled in by 10.
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {890, 1940}, {990, 1990}},
        // Stretched horizontally, 20 units narrower, 80 high at the bottom.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-20, 80}, {10, 0}, {990, 80}},
        // Full stretch.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 2000}},
    };
    for (const auto& c : cases) {
        GameObject* go = CreateUiObject("E", canvas);
        RectTransform* rt = Rt(go);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchored);
        rt->SetSizeDelta(c.size);
        Ui().Layout();
        const auto corners = rt->GetWorldCorners();
        ExpectCorner(corners[0], c.bottomLeft.x, c.bottomLeft.y);
        ExpectCorner(corners[2], c.topRight.x, c.topRight.y);
        GameObject::DestroyImmediate(go);
    }
}

TEST_F(UiLayout, StretchInsetsAndNestedRects) {
    GameObject* panel = CreateUiObject("Panel", canvas);
    Rt(panel)->Stretch(100, 200, 300, 400);  // left, bottom, right, top
    GameObject* child = CreateUiObject("Child", panel);
    Rt(child)->SetAnchors({1, 0}, {1, 0});
    Rt(child)->SetPivot({1, 0});
    Rt(child)->SetSizeDelta({50, 60});
    Ui().Layout();
    EXPECT_EQ(Rt(panel)->Size(), glm::vec2(600, 1400));
    const auto panelCorners = Rt(panel)->GetWorldCorners();
    ExpectCorner(panelCorners[0], 100, 200);
    ExpectCorner(panelCorners[2], 700, 1600);
    const auto childCorners = Rt(child)->GetWorldCorners();
    ExpectCorner(childCorners[0], 650, 200);
    ExpectCorner(childCorners[2], 700, 260);
}

TEST_F(UiLayout, CanvasScalesFromReferenceResolution) {
    Canvas* c = canvas->GetComponent<Canvas>();
    c->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    c->SetReferenceResolution({500, 1000});
    c->SetMatchWidthOrHeight(0.5f);
    EXPECT_FLOAT_EQ(c->ComputeScaleFactor(1000, 2000), 2.0f);
    // Width says 2, height says 1: the log-space blend gives sqrt(2).
    EXPECT_NEAR(c->ComputeScaleFactor(1000, 1000), std::sqrt(2.0f), 1e-5f);
    GameObject* box = Box("Box", nullptr, {250, 500}, {100, 100});
    Ui().Layout();
    EXPECT_FLOAT_EQ(c->ScaleFactor(), 2.0f);
    EXPECT_EQ(Rt(canvas)->Size(), glm::vec2(500, 1000));
    const auto corners = Rt(box)->GetWorldCorners();
    ExpectCorner(corners[0], 400, 900);
    ExpectCorner(corners[2], 600, 1100);
}

TEST_F(UiLayout, LocalScaleAndRotationTurnTheCorners) {
    GameObject* box = Box("Box", nullptr, {500, 1000}, {100, 50});
    box->GetTransform()->SetLocalScale({2, 2, 1});
    box->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    Ui().Layout();
    // Rotated a quarter turn about z: the 200 x 100 (scaled) rect stands 100 wide and 200 high.
    const Rect bounds = Rt(box)->ScreenBounds();
    EXPECT_NEAR(bounds.width, 100, 1e-3f);
    EXPECT_NEAR(bounds.height, 200, 1e-3f);
    EXPECT_NEAR(bounds.Center().x, 500, 1e-3f);
    EXPECT_NEAR(bounds.Center().y, 1000, 1e-3f);
    EXPECT_TRUE(Rt(box)->ContainsScreenPoint({500, 1090}));
    EXPECT_FALSE(Rt(box)->ContainsScreenPoint({590, 1000}));
}

TEST_F(UiLayout, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject* box = Box("Box", nullptr, {300, 300}, {10, 10});
    Ui().Layout();
    Transform* t = box->GetTransform();
    EXPECT_FLOAT_EQ(t->LocalPosition().x, 300 - 500);  // relative to the canvas pivot at its centre
    t->SetLocalPosition(t->LocalPosition() + glm::vec3(-40, 25, 0));
    Ui().Layout();
    EXPECT_EQ(Rt(box)->AnchoredPosition(), glm::vec2(260, 325));
    EXPECT_NEAR(t->Position().x, 260, 1e-3f);  // world position is screen pixels
    // And the other way round: the anchored position wins when nothing touched the transform.
    Rt(box)->SetAnchoredPosition({100, 100});
    Ui().Layout();
    EXPECT_NEAR(t->Position().x, 100, 1e-3f);
    EXPECT_NEAR(t->Position().y, 100, 1e-3f);
}

TEST_F(UiLayout, ANewCanvasHasTheScreenSizeBeforeAnyLayout) {
    GameObject* second = CreateCanvas("Second");
    GameObject* child = CreateUiObject("Child", second);
    Rt(child)->Stretch(10, 10, 10, 10);
    EXPECT_EQ(Rt(second)->Size(), glm::vec2(1000, 2000));
    EXPECT_EQ(Rt(child)->Size(), glm::vec2(980, 1980));
}

// Expand shows the whole reference rectangle whatever the screen's shape: the tighter of the two
// fits decides, and the other side gains room.
TEST_F(UiLayout, ExpandFitsTheWholeReferenceOnTallAndWideScreens) {
    Canvas* c = canvas->GetComponent<Canvas>();
    c->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    c->SetReferenceResolution({1080, 1920});
    c->SetScreenMatch(Canvas::ScreenMatch::Expand);
    EXPECT_FLOAT_EQ(c->ComputeScaleFactor(1080, 1920), 1.0f);
    EXPECT_FLOAT_EQ(c->ComputeScaleFactor(720, 1600), 720.0f / 1080.0f);    // width decides
    EXPECT_FLOAT_EQ(c->ComputeScaleFactor(1920, 1080), 1080.0f / 1920.0f);  // height decides
    Ui().SetScreen(720, 1600, 160);
    Ui().Layout();
    EXPECT_NEAR(Rt(canvas)->Size().x, 1080.0f, 1e-2f);
    EXPECT_NEAR(Rt(canvas)->Size().y, 2400.0f, 1e-2f);
}

// A safe area fills the screen less the covered edges, in pixels whatever the canvas's scale,
// follows a change of insets at the next layout, and never turns inside out.
TEST_F(UiLayout, SafeAreaKeepsClearOfTheCoveredEdges) {
    Canvas* c = canvas->GetComponent<Canvas>();
    c->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    c->SetReferenceResolution({500, 1000});
    GameObject* panel = CreateUiObject("Panel", canvas);
    Rt(panel)->Stretch();
    panel->AddComponent<SafeArea>();
    GameObject* corner = Box("TopRight", panel, {0, 0}, {40, 40});
    Rt(corner)->SetAnchors({1, 1}, {1, 1});
    Rt(corner)->SetPivot({1, 1});
    struct Case {
        glm::vec4 insets;  // left, top, right, bottom
        Rect expected;
    };
    for (const Case& k :
         {Case{{0, 0, 0, 0}, {0, 0, 1000, 2000}}, Case{{0, 120, 0, 60}, {0, 60, 1000, 1820}},
          Case{{30, 0, 50, 0}, {30, 0, 920, 2000}}, Case{{0, 1500, 0, 1500}, {0, 1000, 1000, 1}}}) {
        SCOPED_TRACE(::testing::Message() << "insets " << k.insets.y << "/" << k.insets.w);
        Ui().SetSafeAreaInsets(k.insets.x, k.insets.y, k.insets.z, k.insets.w);
        Ui().Layout();
        const Rect bounds = Rt(panel)->ScreenBounds();
        EXPECT_NEAR(bounds.x, k.expected.x, 1e-2f);
        EXPECT_NEAR(bounds.y, k.expected.y, 1e-2f);
        EXPECT_NEAR(bounds.width, k.expected.width, 1e-2f);
        EXPECT_NEAR(bounds.height, k.expected.height, 1e-2f);
        // An element pinned to the top-right corner sits at the safe corner (80 px at scale 2).
        const Rect pinned = Rt(corner)->ScreenBounds();
        EXPECT_NEAR(pinned.x + pinned.width, k.expected.x + k.expected.width, 1e-2f);
        EXPECT_NEAR(pinned.y + pinned.height, k.expected.y + k.expected.height, 1e-2f);
        EXPECT_NEAR(pinned.width, 80.0f, 1e-2f);
    }
}
