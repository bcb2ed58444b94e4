#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using engine::ui::testsupport::UiTest;

namespace {
// Bounding box of a command's vertices, in renderer pixels (top-left origin).
UiRect Bounds(const UiDrawList& list, const UiDrawCommand& c) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        const auto& v = list.vertices[list.indices[i]];
        if (v.color.a <= 0)
            continue;  // the fade fringe
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
}  // namespace

class UiDraw : public UiTest {
protected:
    UiDrawList list;
};

TEST_F(UiDraw, ImagesBecomeQuadsInTopLeftPixelsAndBatch) {
    Box("A", nullptr, {100, 1900}, {100, 50})->GetComponent<Image>()->SetColor({1, 0, 0, 1});
    Box("B", nullptr, {500, 1000}, {10, 10});
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.screenWidth, 1000);
    EXPECT_EQ(list.screenHeight, 2000);
    // Two plain images share the white texture and the full-screen clip: one command.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].indexCount, 12u);
    EXPECT_EQ(list.commands[0].texture, UiBitmap::White());
    EXPECT_EQ(list.vertices.size(), 8u);
    const auto& first = list.vertices[0];  // bottom-left of A
    EXPECT_EQ(first.position, glm::vec2(50, 2000 - 1875));
    EXPECT_EQ(first.color, engine::Color(1, 0, 0, 1));
}

TEST_F(UiDraw, HorizontalFillCutsTheShape) {
    struct Case {
        FillOrigin origin;
        float amount;
        float left, width;
    };
    const Case cases[] = {{FillOrigin::Left, 0.25f, 400, 50},
                          {FillOrigin::Right, 0.5f, 500, 100},
                          {FillOrigin::Left, 1.0f, 400, 200}};
    for (const auto& c : cases) {
        GameObject* bar = Box("Bar", nullptr, {500, 1000}, {200, 40});
        auto* image = bar->GetComponent<Image>();
        image->SetFillMethod(FillMethod::Horizontal);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        Ui().BuildDrawList(list);
        ASSERT_EQ(list.commands.size(), 1u);
        const UiRect b = Bounds(list, list.commands[0]);
        EXPECT_NEAR(b.x, c.left, 1e-3f);
        EXPECT_NEAR(b.width, c.width, 1e-3f);
        EXPECT_NEAR(b.height, 40, 1e-3f);
        GameObject::DestroyImmediate(bar);
    }
    // Nothing at all for an empty fill; fill amounts are clamped.
    GameObject* bar = Box("Bar", nullptr, {500, 1000}, {200, 40});
    bar->GetComponent<Image>()->SetFillMethod(FillMethod::Horizontal);
    bar->GetComponent<Image>()->SetFillAmount(-2);
    EXPECT_EQ(bar->GetComponent<Image>()->FillAmount(), 0);
    Ui().BuildDrawList(list);
    EXPECT_TRUE(list.Empty());
}

TEST_F(UiDraw, ShapesStayInsideTheirRect) {
    const ImageShape shapes[] = {ImageShape::RoundedRect, ImageShape::Circle, ImageShape::Icon};
    for (ImageShape shape : shapes) {
        GameObject* go = Box("Shape", nullptr, {500, 1000}, {100, 60});
        go->GetComponent<Image>()->SetShape(shape);
        go->GetComponent<Image>()->SetIcon(IconKind::Star);
        go->GetComponent<Image>()->SetShape(shape);
        Ui().BuildDrawList(list);
        ASSERT_EQ(list.commands.size(), 1u);
        const UiRect b = Bounds(list, list.commands[0]);
        EXPECT_GE(b.x, 450 - 1e-3f);
        EXPECT_LE(b.x + b.width, 550 + 1e-3f);
        EXPECT_GE(b.y, 970 - 1e-3f);
        EXPECT_LE(b.y + b.height, 1030 + 1e-3f);
        EXPECT_GT(b.width, 50);  // and fills a good part of it
        GameObject::DestroyImmediate(go);
    }
}

// An image keeps its outline's storage between shapes: rebuilt over the pieces of another shape
// (more of them, or fewer), the outline is the one a fresh image of that shape builds.
TEST_F(UiDraw, AnOutlineRebuiltOverAnotherShapeIsTheFreshOne) {
    struct Case {
        ImageShape shape;
        IconKind icon;
    };
    const Case cases[] = {{ImageShape::Icon, IconKind::Star},        {ImageShape::Icon, IconKind::Plus},
                          {ImageShape::Rect, IconKind::Plus},        {ImageShape::Icon, IconKind::Coin},
                          {ImageShape::Circle, IconKind::Plus},      {ImageShape::Icon, IconKind::ArrowLeft},
                          {ImageShape::RoundedRect, IconKind::Plus}, {ImageShape::Icon, IconKind::Star}};
    const Rect rect{10, 20, 100, 60};
    Image* reused = Box("Reused", nullptr, {500, 1000}, {100, 60})->GetComponent<Image>();
    std::vector<std::vector<glm::vec2>> pieces;
    for (const Case& c : cases) {
        reused->SetShape(c.shape);
        reused->SetIcon(c.icon);
        reused->BuildShape(rect, 2.0f, pieces);
        Image* fresh = Box("Fresh", nullptr, {500, 1000}, {100, 60})->GetComponent<Image>();
        fresh->SetShape(c.shape);
        fresh->SetIcon(c.icon);
        std::vector<std::vector<glm::vec2>> expected;
        fresh->BuildShape(rect, 2.0f, expected);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(pieces == expected)
            << "shape " << static_cast<int>(c.shape) << " icon " << static_cast<int>(c.icon) << ": "
            << pieces.size() << " pieces, " << expected.size() << " expected";
        GameObject::DestroyImmediate(fresh->GetGameObject());
    }
}

TEST_F(UiDraw, MaskSetsTheClipOfChildrenOnly) {
    GameObject* viewport = Box("Viewport", nullptr, {500, 1000}, {200, 100});
    viewport->AddComponent<RectMask>();
    Box("Row", viewport, {100, 50}, {300, 300});
    Box("After", nullptr, {100, 100}, {10, 10});
    Ui().BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), 3u);
    const UiRect full{0, 0, 1000, 2000};
    auto same = [](UiRect a, UiRect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(list.commands[0].clip, full));
    EXPECT_TRUE(same(list.commands[1].clip, UiRect{400, 950, 200, 100}));
    EXPECT_TRUE(same(list.commands[2].clip, full));
}

TEST_F(UiDraw, CanvasGroupAlphaAndSortingOrder) {
    GameObject* upper = CreateCanvas("Upper", 5);
    Box("OnTop", upper, {500, 1000}, {10, 10})->GetComponent<Image>()->SetColor({0, 0, 1, 1});
    GameObject* faded = Box("Faded", nullptr, {500, 1000}, {10, 10});
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Ui().BuildDrawList(list);
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(list.vertices[0].color.a, 0.5f);               // main canvas first
    EXPECT_EQ(list.vertices[4].color, engine::Color(0, 0, 1, 1));  // then the higher order
    faded->GetComponent<CanvasGroup>()->SetAlpha(0);
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 4u);
}

TEST_F(UiDraw, TextDrawsGlyphsFromTheFontAtlas) {
    GameObject* label = CreateUiObject("Label", canvas);
    Rt(label)->SetSizeDelta({400, 100});
    auto* text = label->AddComponent<Text>();
    text->SetText("Hi <b>there</b>");
    text->SetColor({1, 1, 0, 1});
    Ui().BuildDrawList(list);
    // Regular and bold faces have their own atlases: "Hi " then "there".
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].indexCount, 2u * 6u);
    EXPECT_EQ(list.commands[1].indexCount, 5u * 6u);
    const auto atlas = list.commands[0].texture;
    EXPECT_EQ(atlas, Font::Default(false)->Atlas());
    EXPECT_EQ(list.commands[1].texture, Font::Default(true)->Atlas());
    // The glyph texels have coverage: some alpha somewhere under the first quad's UVs.
    const auto& v0 = list.vertices[list.indices[0]];
    EXPECT_EQ(v0.color, engine::Color(1, 1, 0, 1));
    int covered = 0;
    for (std::size_t i = 3; i < atlas->pixels.size(); i += 4)
        covered += atlas->pixels[i] > 0;
    EXPECT_GT(covered, 20);
}

TEST_F(UiDraw, TextShadowAndOutlineAreGlyphCopiesUnderTheText) {
    GameObject* label = CreateUiObject("Label", canvas);
    Rt(label)->SetSizeDelta({400, 100});
    auto* text = label->AddComponent<Text>();
    text->SetText("Hi");
    text->SetColor({1, 1, 1, 0.5f});
    Ui().BuildDrawList(list);
    ASSERT_EQ(list.indices.size(), 2u * 6u);
    const glm::vec2 plain = list.vertices[list.indices[0]].position;

    text->SetShadow({0, 0, 0, 0.4f}, {0, -3});
    text->SetOutline({0.2f, 0.1f, 0, 1}, 2);
    list.Clear();
    Ui().BuildDrawList(list);
    // Shadow (two quads), the outline's eight directions (sixteen), then the text on top.
    ASSERT_EQ(list.indices.size(), (1u + 8u + 1u) * 2u * 6u);
    auto quadColor = [&](int quad) { return list.vertices[list.indices[quad * 6]].color; };
    auto quadCorner = [&](int quad) { return list.vertices[list.indices[quad * 6]].position; };
    EXPECT_EQ(quadColor(0), engine::Color(0, 0, 0, 0.4f * 0.5f));
    EXPECT_EQ(quadColor(2), engine::Color(0.2f, 0.1f, 0, 0.5f));
    EXPECT_EQ(quadColor(18), engine::Color(1, 1, 1, 0.5f));
    EXPECT_EQ(quadCorner(18), plain);
    // The shadow sits below the text (pixels grow downwards); the first outline copy to the right.
    EXPECT_GT(quadCorner(0).y, plain.y);
    EXPECT_FLOAT_EQ(quadCorner(0).x, plain.x);
    EXPECT_GT(quadCorner(2).x, plain.x);
    EXPECT_FLOAT_EQ(quadCorner(2).y, plain.y);

    // Turned off again, only the text is drawn.
    text->SetOutline(engine::Color::Clear(), 0);
    text->SetShadow(engine::Color::Clear(), {0, 0});
    list.Clear();
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.indices.size(), 2u * 6u);
}

TEST_F(UiDraw, NestedCanvasWithOverrideSortingDrawsInItsOwnOrder) {
    GameObject* popupLayer = CreateCanvas("Popups", 5);
    Box("Popup", popupLayer, {500, 1000}, {100, 100})->GetComponent<Image>()->SetColor({0, 1, 0, 1});
    // A badge inside the main canvas that must show above the popups.
    GameObject* badge = Box("Badge", nullptr, {500, 1000}, {50, 50});
    badge->GetComponent<Image>()->SetColor({1, 0, 0, 1});
    auto* nested = badge->AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(10);
    Ui().BuildDrawList(list);
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[0].color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(list.vertices[4].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Ui().Raycast({500, 1000}), badge);
    // Without the override it draws with its parent canvas, under the popups.
    nested->SetOverrideSorting(false);
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices[0].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Ui().Raycast({500, 1000})->Name(), "Popup");
}

TEST_F(UiDraw, LayoutNoticesAddedRemovedAndMovedParts) {
    GameObject* a = CreateUiObject("A", canvas);
    GameObject* b = Box("B", nullptr, {100, 100}, {10, 10});
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 4u);
    a->AddComponent<Image>();  // a graphic added after the object was laid out
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 8u);
    GameObject::DestroyImmediate(b->GetComponent<Image>());
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 4u);
    // Moved under another parent, a child is laid out in its new parent's rect.
    GameObject* c = Box("C", nullptr, {0, 0}, {10, 10});
    c->GetTransform()->SetParent(b->GetTransform(), false);
    Ui().Layout();
    EXPECT_NEAR(Rt(c)->GetWorldCorners()[0].x, 100 - 5 - 5, 1e-3f);  // anchored at B's bottom-left
    // A child object that becomes a UI element later is picked up too.
    GameObject* plain = GameObject::Create("Plain", a->GetTransform());
    Ui().Layout();
    plain->AddComponent<RectTransform>();
    plain->AddComponent<Image>();
    Ui().BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 12u);
}

// Text popping in from scale zero asks for every size on the way; the raster sizes stay few and
// close to what is wanted, so the glyph atlas never has to start over.
TEST(TextRaster, SizesAreExactWhenSmallAndAFewPercentApartAboveSoFewAreEverMade) {
    std::set<int> sizes;
    for (float wanted = 0.5f; wanted <= 600.0f; wanted += 0.25f) {
        const int size = Text::RasterPixelSize(wanted);
        sizes.insert(size);
        if (wanted <= Text::ExactRasterPixels + 0.4f)
            ASSERT_EQ(size, std::max(1, static_cast<int>(std::lround(wanted)))) << wanted;
        else if (wanted <= Font::kMaxPixelSize)
            ASSERT_NEAR(size / wanted, 1.0f, 0.045f) << wanted;
        else
            ASSERT_EQ(size, Font::kMaxPixelSize);
    }
    EXPECT_LE(sizes.size(), 90u);
    EXPECT_EQ(Text::RasterPixelSize(std::numeric_limits<float>::infinity()), 1);
    EXPECT_EQ(Text::RasterPixelSize(std::nanf("")), 1);
}
