/*
 * Checks both directions of the link between the engine and its UI: pointer and key events given
 * to the Input service must reach buttons and components, and the UI's draw list must reach the
 * render scene while a UI consumer is registered. Two tests step a world without drawing and
 * sample the scene's UI lists through a probe system. The last one renders a frame and compares
 * pixel areas with the layout.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderScene.h"
#include "engine/render/UiBridge.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::ui::Rt;

// A UI box placed by its centre in canvas units (y up from the bottom-left corner).
engine::GameObject* Box(engine::GameObject* canvas, glm::vec2 centre, glm::vec2 size, engine::Color color) {
    engine::GameObject* go = engine::ui::CreateUiObject("Box", canvas);
    // Both anchors sit on the bottom-left corner, so the position counts from there and the size
    // delta is the full size: centre {500, 1500} with size {200, 100} spans x 400 to 600 and y
    // 1450 to 1550.
    Rt(go)->SetAnchors({0, 0}, {0, 0});
    Rt(go)->SetAnchoredPosition(centre);
    Rt(go)->SetSizeDelta(size);
    go->AddComponent<engine::ui::Image>()->SetColor(color);
    return go;
}

// Records, just before the renderer would draw, what the UI handed over.
class UiListProbe : public engine::LoopSystem {
public:
    int Order() const override { return 999; }
    void OnRender(engine::World& world) override {
        const auto& lists = engine::RenderScene::Of(world).UiLists();
        submitted = lists.size();
        // An empty vector has no front(), so no submission counts as zero commands. Both fields
        // are overwritten on each render and describe the latest step only.
        commands = lists.empty() ? 0 : lists.front()->commands.size();
    }
    std::size_t submitted = 0;
    std::size_t commands = 0;
};

TEST(UiBridgeTest, PlatformPointersAndKeysReachTheUiAndItsListReachesTheRenderer) {
    engine::testing::TestWorld world;
    world.GetWorld().Service<engine::Screen>().SetResolution(1000, 2000, false);
    engine::UiBridge::Install(world.GetWorld());
    UiListProbe probe;
    world.GetWorld().AddSystem(&probe);
    // The probe stands for a renderer: something draws the UI.
    engine::RenderScene::Of(world.GetWorld()).AddUiConsumer();
    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");
    auto* button =
        Box(canvas, {500, 1500}, {200, 100}, engine::Color::White())->AddComponent<engine::ui::Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });

    struct KeyReader : engine::Component {
        bool f1 = false;
        void Update() override { f1 = engine::ui::UiSystem::Current().KeyDown(engine::ui::UiKey::F1); }
    };
    auto* keys = world.Create("Keys")->AddComponent<KeyReader>();

    auto& input = world.GetWorld().Service<engine::Input>();
    // The platform speaks window pixels from the top: canvas y 1500 is window y 500.
    input.PointerDown(engine::Input::kMousePointerId, {500, 500});
    // Press and release are stepped apart so that the UI sees each in a frame of its own.
    world.Step();
    input.PointerUp(engine::Input::kMousePointerId, {500, 500});
    input.KeyDown(engine::kDebugPanelKey);
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(keys->f1);
    EXPECT_EQ(engine::ui::UiSystem::Of(world.GetWorld()).ScreenWidth(), 1000);

    // A touch elsewhere clicks nothing.
    input.PointerDown(3, {500, 1500});
    // Window y 1500 is canvas y 500 in this 2000-pixel-high window, far below the button's 1450 to
    // 1550.
    world.Step();
    input.PointerUp(3, {500, 1500});
    world.Step();
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(probe.submitted, 1u);
    EXPECT_GE(probe.commands, 1u);
    // The world is declared first and outlives the probe, so the probe is taken out before it is
    // destroyed.
    world.GetWorld().RemoveSystem(&probe);
}

TEST(UiBridgeTest, WithNothingToDrawItTheUiBuildsNoDrawListButStillTakesInput) {
    engine::testing::TestWorld world;
    world.GetWorld().Service<engine::Screen>().SetResolution(1000, 2000, false);
    engine::UiBridge::Install(world.GetWorld());
    UiListProbe probe;
    world.GetWorld().AddSystem(&probe);
    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");
    auto* button =
        Box(canvas, {500, 1500}, {200, 100}, engine::Color::White())->AddComponent<engine::ui::Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    const auto& ui = engine::ui::UiSystem::Of(world.GetWorld());
    auto& input = world.GetWorld().Service<engine::Input>();
    input.PointerDown(engine::Input::kMousePointerId, {500, 500});
    world.Step();
    input.PointerUp(engine::Input::kMousePointerId, {500, 500});
    world.Step();
    EXPECT_EQ(clicks, 1);
    // The click was counted although no list was handed over: hit testing does not rely on the
    // draw list.
    EXPECT_EQ(probe.submitted, 0u);
    EXPECT_TRUE(ui.DrawList().Empty());
    EXPECT_TRUE(ui.DrawList().vertices.empty());

    // Once something draws the UI, the list is built in the same frame.
    auto& scene = engine::RenderScene::Of(world.GetWorld());
    scene.AddUiConsumer();
    world.Step();
    EXPECT_EQ(probe.submitted, 1u);
    EXPECT_GE(probe.commands, 1u);
    EXPECT_FALSE(ui.DrawList().vertices.empty());
    scene.RemoveUiConsumer();
    // Dropping the consumer must also empty the list built a step earlier, not merely stop handing
    // it over.
    world.Step();
    EXPECT_EQ(probe.submitted, 0u);
    EXPECT_TRUE(ui.DrawList().Empty());
    world.GetWorld().RemoveSystem(&probe);
}

// Has its own name because googletest does not let TEST and TEST_F share a suite name.
class UiBridgeRenderTest : public rendertest::RenderFixture {};

TEST_F(UiBridgeRenderTest, CanvasImagesLandWhereTheLayoutPutsThem) {
    auto* camera = world.Create("Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color::Black());
    engine::UiBridge::Install(world.GetWorld());
    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");
    // Bottom-left quarter red (canvas y up), a green square near the top right.
    Box(canvas, {40, 30}, {80, 60}, engine::Color::Red());
    Box(canvas, {140, 100}, {20, 20}, engine::Color::Green());
    const engine::Image image = Frame();
    const engine::Color bottomLeft = image.Average(5, 65, 70, 50);  // image rows run from the top
    EXPECT_GT(bottomLeft.r, 0.9f);
    EXPECT_LT(bottomLeft.g, 0.1f);
    // The green box spans canvas x 130 to 150 and y 90 to 110, which is rows 10 to 30 of a 120-row
    // image; the 14-pixel sample from (133, 13) stays 3 pixels inside each edge.
    EXPECT_GT(image.Average(133, 13, 14, 14).g, 0.9f);
    EXPECT_LT(image.Average(85, 5, 30, 40).r + image.Average(85, 5, 30, 40).g, 0.05f);  // empty: background
}

}  // namespace
