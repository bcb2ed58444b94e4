#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Font.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

// A black-cleared camera looking at the origin from 6 m in front, and a yellow label at `position`.
class TextLabelRenderTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        if (engine::ui::Font::FindFontFile(engine::ui::Font::kRegularFile).empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed here";
        auto* cameraObject = world.Create("Camera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(engine::Color::Black());
        cameraObject->GetTransform()->SetPosition({0, 0, -6});
    }

    engine::TextLabel* AddLabel(const std::string& text, float size, glm::vec3 position) {
        auto* tag = world.Create("Label");
        auto* label = tag->AddComponent<engine::TextLabel>();
        label->text = text;
        label->size = size;
        label->color = engine::Color(1, 0.9f, 0.1f);
        tag->GetTransform()->SetPosition(position);
        return label;
    }

    engine::Camera* camera = nullptr;
};

// Counts bright yellow pixels (the label's colour) in a rectangle of the frame.
int YellowPixels(const engine::Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const engine::Color c = image.Pixel(x, y);
            count += (c.r > 0.6f && c.g > 0.6f && c.b < 0.3f) ? 1 : 0;
        }
    return count;
}

// Counts pure red pixels (the outline colour used below).
int RedPixels(const engine::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const engine::Color c = image.Pixel(x, y);
            count += (c.r > 0.7f && c.g < 0.2f && c.b < 0.2f) ? 1 : 0;
        }
    return count;
}

TEST_F(TextLabelRenderTest, LabelIsDrawnCentredOnItsObject) {
    engine::TextLabel* label = AddLabel("HELLO", 1.0f, {-1.5f, 0.8f, 0});
    const engine::Transform* tag = label->GetTransform();

    const engine::Image image = Frame();
    const glm::vec3 centre = camera->WorldToScreenPoint(tag->Position());
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    // Glyph pixels around the label's centre, about evenly on both sides, none far away.
    const int left = YellowPixels(image, cx - 30, cy - 12, cx, cy + 12);
    const int right = YellowPixels(image, cx, cy - 12, cx + 30, cy + 12);
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_LT(std::abs(left - right), (left + right) / 2);
    EXPECT_EQ(YellowPixels(image, 0, kHeight - 30, kWidth, kHeight), 0);

    label->text.clear();
    EXPECT_EQ(YellowPixels(Frame(), 0, 0, kWidth, kHeight), 0);
}

// A label behind a wall is hidden unless it is drawn on top; its outline rims the glyphs without
// covering them.
TEST_F(TextLabelRenderTest, OnTopLabelShowsThroughAWallAndOutlineRimsTheGlyphs) {
    engine::TextLabel* label = AddLabel("+4$", 1.2f, glm::vec3(0.0f));
    label->bold = true;

    const int alone = YellowPixels(Frame(), 0, 0, kWidth, kHeight);
    ASSERT_GT(alone, 40);
    EXPECT_EQ(RedPixels(Frame()), 0);

    auto* wall = world.Create("Wall");
    wall->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Box),
                                             engine::Material::Create(engine::Color(0.1f, 0.2f, 0.9f)));
    wall->GetTransform()->SetPosition({0, 0, -2});
    wall->GetTransform()->SetLocalScale({4, 3, 0.2f});
    EXPECT_EQ(YellowPixels(Frame(), 0, 0, kWidth, kHeight), 0);

    label->onTop = true;
    EXPECT_GT(YellowPixels(Frame(), 0, 0, kWidth, kHeight), alone * 8 / 10);

    label->outlineWidth = 0.06f;
    label->outlineColor = engine::Color(1, 0, 0);
    const engine::Image rimmed = Frame();
    EXPECT_GT(RedPixels(rimmed), alone / 4);
    // The fill lies over the rim: most of the glyph pixels keep the label's colour.
    EXPECT_GT(YellowPixels(rimmed, 0, 0, kWidth, kHeight), alone * 6 / 10);
}

}  // namespace
