#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Font.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

class TextLabelRenderTest : public rendertest::RenderFixture {};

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

TEST_F(TextLabelRenderTest, LabelIsDrawnCentredOnItsObject) {
    if (engine::ui::Font::FindFontFile(engine::ui::Font::kRegularFile).empty())
        GTEST_SKIP() << "the DejaVu fonts are not installed here";
    auto* cameraObject = world.Create("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color::Black());
    cameraObject->GetTransform()->SetPosition({0, 0, -6});

    auto* tag = world.Create("Price");
    auto* label = tag->AddComponent<engine::TextLabel>();
    label->text = "HELLO";
    label->size = 1.0f;
    label->color = engine::Color(1, 0.9f, 0.1f);
    tag->GetTransform()->SetPosition({-1.5f, 0.8f, 0});

    const engine::Image image = Frame();
    const glm::vec3 centre = camera->WorldToScreenPoint(tag->GetTransform()->Position());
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

}  // namespace
