// Offscreen frame time and draw calls of a level-like scene with N instanced food items, drawn
// with S samples per pixel (BM_OffscreenFrame/N/S; 0 draws without multisampling).

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Color;
using engine::PrimitiveType;

// The scene is the same on each run for a given item count: one camera, one light, a scaled floor
// plane and a square grid of food. Nothing here is random, so draw calls and triangles can be
// compared between runs.
void BuildLevel(engine::World& world, int items) {
    auto* camera = world.CreateGameObject("Camera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform()->SetPosition({0, 44, -36});
    camera->GetTransform()->LookAt(glm::vec3(0, 0, 0));
    world.CreateGameObject("Sun")->AddComponent<engine::Light>()->GetTransform()->SetEulerAngles(
        {50, -30, 0});
    world.CreateGameObject("Floor")->AddComponent<engine::MeshRenderer>(
        engine::Primitives::Shared(PrimitiveType::Plane), engine::Material::Create(Color(0.5f, 0.8f, 0.4f)));
    world.Find("Floor")->GetTransform()->SetLocalScale({4, 1, 4});
    // Ten kinds of food, as a level has: five shapes in two colours each.
    const PrimitiveType kinds[] = {PrimitiveType::Torus, PrimitiveType::RoundedBox, PrimitiveType::Capsule,
                                   PrimitiveType::Cone, PrimitiveType::Cylinder};
    std::shared_ptr<engine::Material> materials[10];
    for (int i = 0; i < 10; ++i)
        materials[i] = engine::Material::Create(Color(0.1f * static_cast<float>(i), 0.6f, 0.9f));
    // The smallest square that holds all items: 100 gives side 10, while 1000 gives 32, because 31
    // * 31 is only 961.
    int side = 1;
    while (side * side < items)
        ++side;
    for (int i = 0; i < items; ++i) {
        auto* item = world.CreateGameObject("Food");
        // Five divides ten, so a material index is always paired with the same shape (materials 0
        // and 5 go with the torus). That keeps the scene at ten shape and material pairs however
        // many items there are.
        item->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(kinds[i % 5]), materials[i % 10]);
        // Column is i % side and row is i / side, 0.9 apart. With side 10 the columns run from (0
        // - 5) * 0.9 = -4.5 to (9 - 5) * 0.9 = 3.6.
        item->GetTransform()->SetPosition({(static_cast<float>(i % side) - side / 2.0f) * 0.9f, 0.3f,
                                           (static_cast<float>(i / side) - side / 2.0f) * 0.9f});
        item->GetTransform()->SetLocalScale(glm::vec3(0.4f));
    }
}

void BM_OffscreenFrame(benchmark::State& state) {
    engine::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.offscreen = true;
    std::string error;
    auto window = engine::Window::Create(options, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    // Platform and renderer take references to the world and the window, so they are declared
    // after both and destroyed before them.
    engine::World world;
    engine::Platform platform(world, window.get());
    engine::Renderer renderer(world, *window);
    renderer.SetSamples(static_cast<int>(state.range(1)));
    BuildLevel(world, static_cast<int>(state.range(0)));
    // One untimed step keeps the work of the very first frame out of the measurement.
    world.Step(1.0 / 60.0);
    for (auto _ : state) {
        world.Step(1.0 / 60.0);
        glFinish();  // count the software rasteriser's work, not just the submission
    }
    // These figures describe the last frame alone, not an average over the run.
    const engine::RenderStats& stats = engine::RenderScene::Of(world).LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["cpu_ms"] = stats.cpuMilliseconds;
    // Read back from the renderer, so the counter shows the sample count it reports and not merely
    // the one asked for.
    state.counters["samples"] = renderer.Samples();
}
BENCHMARK(BM_OffscreenFrame)
    ->ArgsProduct({{100, 1000}, {0, engine::Renderer::kDefaultSamples}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
