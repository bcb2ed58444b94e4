/*
 * Draws small scenes and checks both the picture and the counters of the frame. The counters show
 * how much was drawn together by instancing, merging or shared UI calls, and the pixels show that
 * it still looks right. A test fills its world, submits a UI list if it has one, calls Frame, and
 * then reads the image and Stats for that frame. Pixel checks keep away from edges or average
 * small blocks, so that rounding and smoothing don't upset them, except where an exact border is
 * the point. The multisampling test compares the edges of one square drawn with and without it.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::PrimitiveType;

class InstancingAndUiRenderTest : public rendertest::RenderFixture {
protected:
    // The position is set before LookAt, because the direction to the target depends on where the
    // camera stands.
    engine::Camera* AddCamera(glm::vec3 position, glm::vec3 target) {
        auto* object = world.Create("Camera");
        auto* camera = object->AddComponent<engine::Camera>();
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->LookAt(target);
        return camera;
    }
    // Holds the counters of the latest frame, so it has to be read after the Frame it is about and
    // before the next one.
    const engine::RenderStats& Stats() { return engine::RenderScene::Of(world.GetWorld()).LastFrameStats(); }
};

TEST_F(InstancingAndUiRenderTest, ThousandItemsOfTenKindsDrawInFewCalls) {
    AddCamera({0, 40, -40}, {0, 0, 0});
    const PrimitiveType kinds[] = {PrimitiveType::Sphere,    PrimitiveType::Box,  PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder,  PrimitiveType::Cone, PrimitiveType::Torus,
                                   PrimitiveType::RoundedBox};
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (int i = 0; i < 10; ++i)
        materials.push_back(engine::Material::Create(Color(0.1f * static_cast<float>(i), 0.5f, 0.8f)));
    for (int i = 0; i < 1000; ++i) {
        auto* item = world.Create("Food");
        // Shared gives items of one kind the same mesh, without which they could not be drawn
        // together. Since 7 and 10 have no common factor, all 70 pairs of shape and colour occur.
        item->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(kinds[i % 7]),
                                                 materials[static_cast<std::size_t>(i % 10)]);
        // Lays the items out in a grid of 40 by 25 around the camera's target: x runs from -20 to
        // 19 and z from -12 to 12.
        item->GetTransform()->SetPosition(
            {static_cast<float>(i % 40) - 20.0f, 0.5f, static_cast<float>(i / 40) - 12.0f});
        item->GetTransform()->SetLocalScale(glm::vec3(0.6f));
    }
    const engine::Image image = Frame();
    EXPECT_EQ(Stats().instances, 1000);
    // The limit leaves room for more than one call per batch, yet lies far below the 1000 calls of
    // drawing items one by one.
    EXPECT_LE(Stats().drawCalls, 30);
    EXPECT_EQ(Stats().batches, 7);  // one per mesh, whatever the colours
    EXPECT_EQ(Stats().drawCalls, renderer->LastFrameStats().drawCalls);

    // Items off screen are not drawn.
    for (auto* renderer3d : engine::RenderScene::Of(world.GetWorld()).Renderers())
        renderer3d->GetTransform()->Translate({500, 0, 0}, true);
    // The counters change with a drawn frame, so moving the items alone would still show 1000.
    Frame();
    EXPECT_EQ(Stats().instances, 0);
}

TEST_F(InstancingAndUiRenderTest, MeshesDrawnOnceMergeIntoOneCallAndLookAsInstancedOnes) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    // A mesh of its own, turned and stretched unevenly (the normals must follow), and a twin.
    auto mesh = engine::Primitives::RoundedBox({1.5f, 1.0f, 1.0f}, 0.3f);
    auto material = engine::Material::Create(Color(0.9f, 0.4f, 0.2f));
    auto* subject = world.Create("Subject");
    subject->AddComponent<engine::MeshRenderer>(mesh, material);
    subject->GetTransform()->SetEulerAngles({25, 40, 10});
    subject->GetTransform()->SetLocalScale({1.0f, 1.4f, 0.7f});
    auto* twin = world.Create("Twin");
    twin->AddComponent<engine::MeshRenderer>(mesh, material);
    // The twin is small and stands off to the upper right, so it does not cover the places near
    // the centre that are compared later. Its task is to give the mesh a second user.
    twin->GetTransform()->SetPosition({2.2f, 1.2f, 0});
    twin->GetTransform()->SetLocalScale(glm::vec3(0.3f));
    // Five walls, each its own mesh.
    for (int i = 0; i < 5; ++i) {
        // Each wall is 0.1 wider than the one before and has a mesh used once, so instancing has
        // nothing to share and merging has to join them.
        auto* wall = world.Create("Wall");
        wall->AddComponent<engine::MeshRenderer>(
            engine::Primitives::RoundedBox({0.4f + 0.1f * static_cast<float>(i), 0.3f, 0.3f}, 0.05f),
            engine::Material::Create(Color(0.2f, 0.3f, 0.9f)));
        wall->GetTransform()->SetPosition({-2.5f + static_cast<float>(i) * 1.2f, -1.6f, 0});
    }
    const engine::Image instanced = Frame();
    EXPECT_EQ(Stats().batches, 1);      // the subject and its twin
    EXPECT_EQ(Stats().mergedDraws, 1);  // the five walls
    // Two instanced objects and five merged ones: merged meshes count as instances as well.
    EXPECT_EQ(Stats().instances, 7);

    // Alone, the subject is merged with the walls (they follow it in the drawing order) and
    // shades as it did when instanced.
    twin->SetActive(false);
    const engine::Image merged = Frame();
    EXPECT_EQ(Stats().batches, 0);
    EXPECT_EQ(Stats().mergedDraws, 1);
    // Four blocks of 4 by 4 pixels around the centre of the picture. They lie on different parts
    // of the turned and stretched box, so normals handled wrongly in the merged path would shade
    // at least some of them differently.
    for (const glm::ivec2 at :
         {glm::ivec2(80, 60), glm::ivec2(72, 52), glm::ivec2(88, 68), glm::ivec2(76, 66)}) {
        const Color a = instanced.Average(at.x - 2, at.y - 2, 4, 4),
                    b = merged.Average(at.x - 2, at.y - 2, 4, 4);
        EXPECT_NEAR(a.r, b.r, 0.02f) << at.x << "," << at.y;
        EXPECT_NEAR(a.g, b.g, 0.02f) << at.x << "," << at.y;
        EXPECT_NEAR(a.b, b.b, 0.02f) << at.x << "," << at.y;
    }
    const Color wallBefore = instanced.Average(8, 100, 6, 4), wallAfter = merged.Average(8, 100, 6, 4);
    EXPECT_GT(wallAfter.b, 0.5f);
    EXPECT_NEAR(wallBefore.b, wallAfter.b, 0.02f);
}

// Four commands with three bitmaps and two clip rectangles have to end up in one draw call, and
// each quad must still get its own texel and its own clip.
TEST_F(InstancingAndUiRenderTest, ShapesAndTextOfTwoAtlasesAreOneCallWhateverTheirClips) {
    auto* camera = AddCamera({0, 0, -5}, {0, 0, 0});
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color::Black());
    // An atlas with a white block (its centre texel kept for untextured shapes) and a green texel.
    auto atlas = std::make_shared<engine::ui::UiBitmap>();
    atlas->id = engine::ui::UiBitmap::NextId();
    atlas->version = 1;
    atlas->width = 5;
    atlas->height = 3;
    // Texels are written row by row with four bytes each: column 4 is (0, 255, 0, 255) and the
    // other columns are white.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool green = x == 4;
            atlas->pixels.insert(atlas->pixels.end(), {static_cast<std::uint8_t>(green ? 0 : 255), 255,
                                                       static_cast<std::uint8_t>(green ? 0 : 255), 255});
        }
    // Texel (1, 1) is the middle of a white block of 3 by 3. Its neighbours are white too, so
    // smoothing between texels cannot tint a shape that reads it.
    atlas->whiteTexelX = 1;
    atlas->whiteTexelY = 1;
    engine::ui::UiDrawList list;
    list.screenWidth = kWidth;
    list.screenHeight = kHeight;
    // Adds two triangles that share a diagonal. The base is taken before the corners are added, so
    // the indices point at this quad's own vertices. Each quad uses 6 indices, which is why the
    // commands start at 0, 6, 12 and 18. The four corners share one uv, so the quad shows a single
    // colour.
    auto quad = [&](float x, float y, float w, float h, glm::vec2 uv, Color c) {
        const auto base = static_cast<std::uint32_t>(list.vertices.size());
        for (glm::vec2 corner :
             {glm::vec2(x, y), glm::vec2(x + w, y), glm::vec2(x + w, y + h), glm::vec2(x, y + h)})
            list.vertices.push_back({corner, uv, c});
        list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const engine::ui::UiRect whole{0, 0, kWidth, kHeight};
    quad(10, 10, 40, 40, {0, 0}, Color::Red());  // untextured: the white bitmap
    list.commands.push_back({engine::ui::UiBitmap::White(), whole, 0, 6});
    // Across 5 texels u = 0.9 is 4.5, the middle of column 4. Down 3 rows v = 0.5 is 1.5, the
    // middle of row 1.
    quad(60, 10, 40, 40, {0.9f, 0.5f}, Color::White());  // the atlas's green texel
    list.commands.push_back({atlas, whole, 6, 6});
    quad(10, 60, 80, 40, {0, 0}, Color::Blue());  // untextured, clipped to its left half
    // The quad spans x from 10 to 90, but the clip starts at 10 and is 40 wide, so columns 10 to
    // 49 remain.
    list.commands.push_back({engine::ui::UiBitmap::White(), {10, 60, 40, 40}, 12, 6});
    // Makes a bitmap of one texel with an id of its own, so two calls never count as the same
    // texture, even with equal colours.
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto bitmap = std::make_shared<engine::ui::UiBitmap>();
        bitmap->id = engine::ui::UiBitmap::NextId();
        bitmap->version = 1;
        bitmap->width = bitmap->height = 1;
        bitmap->pixels = {r, g, b, 255};
        return bitmap;
    };
    quad(110, 60, 40, 40, {0.5f, 0.5f}, Color::White());  // a second bitmap (another font's atlas)
    list.commands.push_back({solid(255, 0, 255), whole, 18, 6});
    // The list goes in by address, so it has to stay alive and unchanged until the frame is drawn.
    engine::RenderScene::Of(world.GetWorld()).SubmitUi(&list);
    const engine::Image image = Frame();
    EXPECT_EQ(Stats().uiCommands, 4);
    EXPECT_EQ(Stats().uiDraws, 1);
    const Color magenta = image.Average(120, 70, 20, 20);
    EXPECT_GT(magenta.r + magenta.b, 1.9f);
    EXPECT_LT(magenta.g, 0.05f);
    const Color red = image.Average(20, 20, 20, 20), green = image.Average(70, 20, 20, 20);
    EXPECT_GT(red.r, 0.95f);
    EXPECT_LT(red.g + red.b, 0.05f);
    EXPECT_GT(green.g, 0.95f);
    EXPECT_LT(green.r + green.b, 0.05f);
    EXPECT_GT(image.Average(15, 65, 30, 30).b, 0.95f);  // inside the clip
    EXPECT_LT(image.Average(55, 65, 30, 30).b, 0.05f);  // clipped away
    EXPECT_GT(image.Pixel(49, 80).b, 0.95f);            // the clip's last column is kept
    EXPECT_LT(image.Pixel(50, 80).b, 0.05f);            // and the next one is not

    // A call reads four textures at most: three more bitmaps take a second call, in order.
    for (int i = 0; i < 3; ++i) {
        // The quads start at x 10, 40 and 70 in a row below the earlier ones, so they cover none
        // of the places checked before.
        quad(10.0f + 30.0f * static_cast<float>(i), 105, 20, 10, {0.5f, 0.5f}, Color::White());
        // The first four quads took 24 indices, so these commands start at 24, 30 and 36.
        list.commands.push_back({solid(0, 255, 255), whole, 24 + 6 * static_cast<std::uint32_t>(i), 6});
        // Takes the place of the bitmap just pushed. Red becomes 0, 80 and 160, so the three can
        // be told apart: 160 / 255 is about 0.63, above the 0.55 asked for below.
        list.commands.back().texture = solid(static_cast<std::uint8_t>(80 * i), 255, 255);
    }
    // Submitted again because the earlier submission served the earlier frame.
    engine::RenderScene::Of(world.GetWorld()).SubmitUi(&list);
    const engine::Image more = Frame();
    EXPECT_EQ(Stats().uiCommands, 7);
    // The list now names six different bitmaps, so with four to a call two calls are the fewest
    // possible.
    EXPECT_EQ(Stats().uiDraws, 2);
    EXPECT_GT(more.Average(72, 107, 6, 6).r, 0.55f);  // the last bitmap: (160, 255, 255)
    EXPECT_GT(more.Average(72, 107, 6, 6).g, 0.95f);
    EXPECT_GT(more.Average(70, 20, 20, 20).g, 0.95f);  // the first call is drawn as before
}

TEST_F(InstancingAndUiRenderTest, UiListIsDrawnOverTheSceneWithClipping) {
    auto* camera = AddCamera({0, 0, -5}, {0, 0, 0});
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0, 0, 1));

    engine::ui::UiDrawList list;
    list.screenWidth = kWidth * 2;  // laid out for twice the size: the renderer scales it down
    list.screenHeight = kHeight * 2;
    // Here the corners carry uvs from (0, 0) at the top left to (1, 1) at the bottom right, so a
    // bitmap is stretched over the whole quad.
    auto quad = [&](float x, float y, float w, float h, Color c) {
        const auto base = static_cast<std::uint32_t>(list.vertices.size());
        list.vertices.push_back({{x, y}, {0, 0}, c});
        list.vertices.push_back({{x + w, y}, {1, 0}, c});
        list.vertices.push_back({{x + w, y + h}, {1, 1}, c});
        list.vertices.push_back({{x, y + h}, {0, 1}, c});
        list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // A red square at the top left (20..100 layout pixels = 10..50 target pixels).
    quad(20, 20, 80, 80, Color(1, 0, 0));
    list.commands.push_back({engine::ui::UiBitmap::White(), {0, 0, 320, 240}, 0, 6});
    // A green square clipped to its left half by the command's rectangle.
    quad(200, 100, 80, 80, Color(0, 1, 0));
    // In layout pixels the square runs from x 200 to 280 and the clip ends at 240. Halved for the
    // target, x 100 to 120 stays green and 120 to 140 shows the background.
    list.commands.push_back({engine::ui::UiBitmap::White(), {200, 100, 40, 80}, 6, 6});
    // A 2x1 bitmap: left texel yellow, right texel magenta; stretched over a wide quad.
    auto bitmap = std::make_shared<engine::ui::UiBitmap>();
    bitmap->id = engine::ui::UiBitmap::NextId();
    bitmap->version = 1;
    bitmap->width = 2;
    bitmap->height = 1;
    // Four bytes per texel: yellow (255, 255, 0), then magenta (255, 0, 255), both opaque.
    bitmap->pixels = {255, 255, 0, 255, 255, 0, 255, 255};
    quad(20, 160, 200, 60, Color(1, 1, 1));
    list.commands.push_back({bitmap, {0, 0, 320, 240}, 12, 6});

    engine::RenderScene::Of(world.GetWorld()).SubmitUi(&list);
    const engine::Image image = Frame();
    // With the variable set, the picture is also written out to look at. The checks below do not
    // depend on it.
    if (const char* dir = std::getenv("NOMFARE_TEST_SCREENSHOTS"))
        image.WritePng(std::string(dir) + "/ui.png");
    EXPECT_EQ(Stats().uiCommands, 3);
    const Color red = image.Average(20, 20, 20, 20);
    EXPECT_GT(red.r, 0.9f);
    EXPECT_LT(red.b, 0.1f);
    EXPECT_GT(image.Average(104, 55, 12, 20).g, 0.9f);  // left half of the green square
    EXPECT_GT(image.Average(125, 55, 12, 20).b, 0.9f);  // clipped away: background
    EXPECT_GT(image.Pixel(5, 5).b, 0.9f);               // outside the square: background
    // On the target the quad covers x 10 to 110, with its texel centres at 35 and 85. The columns
    // 14 and 106 lie outside that stretch, where smoothing could mix the two colours.
    const Color left = image.Pixel(14, 95), right = image.Pixel(106, 95);
    EXPECT_GT(left.g, 0.8f) << "left texel should be yellow";
    EXPECT_LT(right.g, 0.2f) << "right texel should be magenta";
    EXPECT_GT(right.b, 0.8f);

    // Lists are for one frame only.
    Frame();
    // The list still exists but was not submitted again, so a frame without a submission draws no
    // UI.
    EXPECT_EQ(Stats().uiCommands, 0);
}

TEST_F(InstancingAndUiRenderTest, EmissionTextureOffsetAndScreenshotFile) {
    AddCamera({0, 0, -3}, {0, 0, 0});
    // With both ambient colours black and a black surface, the first picture stays dark, so green
    // seen later can only come from the emission.
    engine::RenderSettings::Of(world.GetWorld()).ambientSkyColor = Color::Black();
    engine::RenderSettings::Of(world.GetWorld()).ambientGroundColor = Color::Black();
    auto* glow = world.Create("Glow");
    auto* glowRenderer = glow->AddComponent<engine::MeshRenderer>(
        engine::Primitives::Shared(PrimitiveType::Quad), engine::Material::Create(Color::Black()));
    glow->GetTransform()->SetLocalScale({6, 6, 1});
    Frame();
    const Color dark = renderer->CaptureFrame().Pixel(kWidth / 2, kHeight / 2);
    EXPECT_LT(dark.r + dark.g + dark.b, 0.3f);

    // Changes the material already in use, so the next frame has to pick the new colour up without
    // a new renderer or material.
    glowRenderer->GetMaterial().SetColor("_EmissionColor", Color(0, 0.8f, 0));
    const Color glowing = Frame().Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(glowing.g, 0.7f);

    // A half-black, half-white texture; shifting it by half a repeat swaps the halves.
    auto texture = std::make_shared<engine::Texture2D>(2, 1);
    texture->SetPixel(0, 0, Color::Black());
    texture->SetPixel(1, 0, Color::White());
    // Point filtering keeps the border between the two texels sharp, so the pixel compared below
    // is plain black or plain white.
    texture->filter = engine::TextureFilter::Point;
    texture->Apply();
    engine::Material& material = glowRenderer->GetMaterial();
    // With emission off and an unlit white material, the texture alone decides the colour.
    material.SetColor("_EmissionColor", Color::Black());
    material.SetKind(engine::ShaderKind::Unlit);
    material.SetColor(Color::White());
    material.SetMainTexture(texture);
    const engine::Image before = Frame();
    // Half a repeat of a texture two texels wide is exactly one texel, so each half takes the
    // other's colour.
    material.SetTextureOffset("_MainTex", {0.5f, 0});
    const engine::Image after = Frame();
    const Color leftBefore = before.Pixel(kWidth / 2 - 20, kHeight / 2),
                leftAfter = after.Pixel(kWidth / 2 - 20, kHeight / 2);
    // The size of the change is compared, not its sign, so the test does not depend on which half
    // starts out on the left.
    EXPECT_GT(std::abs(leftBefore.r - leftAfter.r), 0.9f);

    const auto path = std::filesystem::temp_directory_path() / "nomfare_render_test_shot.png";
    // Removes a picture left by an earlier run, which could otherwise pass for the new one.
    std::filesystem::remove(path);
    // This only asks for the file. The following step draws the frame that writes it, so loading
    // has to come after that step.
    renderer->RequestScreenshot(path.string());
    world.Step();
    int w = 0, h = 0, channels = 0;
    // The 4 makes stb_image return four bytes per pixel whatever the file holds, which gives it
    // the same layout as the captured frame. On failure the result is null, and the assertion
    // stops the test before it is read.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // The file holds the frame: same centre pixel as the captured one.
    const engine::Image frame = renderer->CaptureFrame();
    // Byte index of a pixel in the middle row, 20 columns left of the centre: rows above times
    // width, plus the column, times 4. The comparison looks at the first byte there, which is red.
    const std::size_t centre = (static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2 - 20) * 4;
    EXPECT_EQ(pixels[centre], frame.rgba[centre]);
    stbi_image_free(pixels);
    std::filesystem::remove(path);
}

}  // namespace

namespace {

class MultisampleRenderTest : public rendertest::RenderFixture {};

// Pixels part covered by a slanted edge, of white on black.
int EdgeShades(const engine::Image& image) {
    // Without smoothing a pixel is fully black or fully white and adds nothing. With several
    // samples a pixel that is half covered lands near the middle and is counted. The limits of
    // 0.15 and 0.85 leave out small deviations from pure black and white.
    int shades = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (const float v = image.Pixel(x, y).g; v > 0.15f && v < 0.85f)
                ++shades;
    return shades;
}

TEST_F(MultisampleRenderTest, EdgesAreSmoothedWhereTheContextOffersIt) {
    auto* camera = world.Create("Camera")->AddComponent<engine::Camera>();
    camera->GetTransform()->SetPosition({0, 0, -5});
    camera->GetTransform()->LookAt(glm::vec3(0));
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color::Black());
    auto* quad = world.Create("Quad");
    auto material = engine::Material::Create(engine::Color::White(), engine::ShaderKind::Unlit);
    quad->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Quad),
                                             material);
    // At 27 degrees no edge runs along the pixel grid, so all four sides cross many pixels
    // partway.
    quad->GetTransform()->SetEulerAngles({0, 0, 27});
    quad->GetTransform()->SetLocalScale(glm::vec3(2.5f));
    const engine::Image smooth = Frame();
    // Multisampling depends on the graphics context, so its absence skips the test and does not
    // fail it.
    if (renderer->Samples() == 0)
        GTEST_SKIP() << "this context offers no multisampling";
    EXPECT_EQ(renderer->Samples(), engine::Renderer::kDefaultSamples);
    // The new setting is checked after the next frame has been drawn, and that frame gives the
    // picture with hard edges.
    renderer->SetSamples(0);
    const engine::Image hard = Frame();
    EXPECT_EQ(renderer->Samples(), 0);
    // The same square either way; only its edges differ.
    EXPECT_GT(smooth.Pixel(kWidth / 2, kHeight / 2).g, 0.95f);
    EXPECT_GT(hard.Pixel(kWidth / 2, kHeight / 2).g, 0.95f);
    EXPECT_LT(smooth.Pixel(2, 2).g, 0.05f);
    // The added 40 keeps the check meaningful when the hard picture has no shades at all, as 3
    // times 0 would ask for almost nothing.
    EXPECT_GT(EdgeShades(smooth), 3 * EdgeShades(hard) + 40);
    // Turning multisampling on again must work as well as turning it off, so the change is tried
    // in both directions on one renderer.
    renderer->SetSamples(engine::Renderer::kDefaultSamples);
    Frame();
    EXPECT_EQ(renderer->Samples(), engine::Renderer::kDefaultSamples);
}

}  // namespace
