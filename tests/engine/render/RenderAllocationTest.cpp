// The renderer's steady frame allocates nothing: every pass keeps its scratch memory and GL
// buffers between frames. The counting allocator (linked into this program) counts what the main
// thread allocates while frames of an unchanging scene are drawn.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/TextLabel.h"
#include "engine/testing/AllocationCounter.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::PrimitiveType;

class RenderAllocationTest : public rendertest::RenderFixture {};

TEST_F(RenderAllocationTest, SteadyFramesOfAFullSceneAllocateNothing) {
    auto* camera = world.Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform()->SetPosition({0, 12, -12});
    camera->GetTransform()->LookAt(glm::vec3(0));
    world.Create("Sun")->AddComponent<engine::Light>()->GetTransform()->SetEulerAngles({50, -30, 0});
    // Instanced food of three kinds, meshes of their own (merged), a see-through one.
    const PrimitiveType kinds[] = {PrimitiveType::Torus, PrimitiveType::Capsule, PrimitiveType::Cylinder};
    auto material = engine::Material::Create(Color(0.9f, 0.5f, 0.3f));
    for (int i = 0; i < 60; ++i) {
        auto* item = world.Create("Food");
        item->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(kinds[i % 3]), material);
        item->GetTransform()->SetPosition(
            {static_cast<float>(i % 10) - 5.0f, 0.3f, static_cast<float>(i / 10) - 3.0f});
        item->GetTransform()->SetLocalScale(glm::vec3(0.4f));
    }
    for (int i = 0; i < 6; ++i) {
        auto* wall = world.Create("Wall");
        wall->AddComponent<engine::MeshRenderer>(
            engine::Primitives::RoundedBox({1.0f + static_cast<float>(i), 1, 0.5f}, 0.1f), material);
        wall->GetTransform()->SetPosition({static_cast<float>(i) * 2 - 6.0f, 0.5f, 4});
    }
    world.Create("Glass")->AddComponent<engine::MeshRenderer>(
        engine::Primitives::Shared(PrimitiveType::Sphere),
        engine::Material::Create(Color(0.5f, 0.8f, 1, 0.5f)));
    auto* sparks = world.Create("Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->Main().startLifetime = {100.0f, 100.0f};
    sparks->Main().startSpeed = 0.0f;
    sparks->Emission().rateOverTime = 0;
    sparks->Emission().bursts = {{0.0f, 40}};
    auto* label = world.Create("Price")->AddComponent<engine::TextLabel>();
    label->text = "Price: 1,250 coins";
    label->outlineWidth = 0.05f;
    label->GetTransform()->SetPosition({0, 2, 0});
    // A UI list of two textures, handed in every frame.
    engine::ui::UiDrawList ui;
    ui.screenWidth = kWidth;
    ui.screenHeight = kHeight;
    ui.vertices = {
        {{10, 10}, {0, 0}, Color::Red()}, {{50, 10}, {1, 0}, Color::Red()}, {{50, 50}, {1, 1}, Color::Red()}};
    ui.indices = {0, 1, 2, 0, 1, 2};
    auto bitmap = std::make_shared<engine::ui::UiBitmap>();
    bitmap->id = engine::ui::UiBitmap::NextId();
    bitmap->version = 1;
    bitmap->width = bitmap->height = 1;
    bitmap->pixels = {0, 255, 0, 255};
    ui.commands = {{engine::ui::UiBitmap::White(), {0, 0, 160, 120}, 0, 3}, {bitmap, {0, 0, 80, 60}, 3, 3}};

    auto& scene = engine::RenderScene::Of(world.GetWorld());
    for (int i = 0; i < 30; ++i)
        world.Step();  // particles born, buffers and caches at their size
    ASSERT_GT(sparks->Particles().size(), 10u);
    auto drawFrame = [&] {
        scene.SubmitUi(&ui);
        renderer->RenderFrame();
        scene.OnFrameEnd(world.GetWorld());
    };
    for (int i = 0; i < 3; ++i)
        drawFrame();
    const engine::RenderStats warm = renderer->LastFrameStats();
    ASSERT_GT(warm.batches, 0);
    ASSERT_GT(warm.mergedDraws, 0);
    ASSERT_GT(warm.particles, 0);
    ASSERT_EQ(warm.uiCommands, 2);

    {
        engine::testing::AllocationScope steady(true);
        for (int i = 0; i < 10; ++i)
            drawFrame();
        EXPECT_EQ(steady.Count(), 0u) << "allocations in 10 steady frames:\n" << steady.Stacks();
    }
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, warm.drawCalls);

    // The counter counts: a frame with a new label text does allocate (its glyphs, a bigger buffer).
    label->text = "A much longer price tag than the one before it, with new glyphs: QXZJ";
    engine::testing::AllocationScope changed;
    drawFrame();
    EXPECT_GT(changed.Count(), 0u);
}

}  // namespace
