// CPU cost of the UI per frame with 500 elements: layout alone, layout plus routing of a short
// pointer gesture (press, drag, release), and building the draw list.

#include <benchmark/benchmark.h>

#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr int kRows = 50;
constexpr int kPerRow = 9;  // one row panel + nine children: 500 elements in all

struct Scene {
    engine::testing::TestWorld world;
    UiSystem* ui = nullptr;
    int clicks = 0;
    explicit Scene(bool withText) {
        ui = &UiSystem::Of(world.GetWorld());
        ui->SetScreen(1080, 1920, 420);
        GameObject* canvas = CreateCanvas("Canvas");
        for (int r = 0; r < kRows; ++r) {
            GameObject* row = CreateUiObject("Row", canvas);
            Rt(row)->SetAnchors({0, 1}, {1, 1});
            Rt(row)->SetPivot({0.5f, 1});
            Rt(row)->SetSizeDelta({-20, 36});
            Rt(row)->SetAnchoredPosition({0, -10.0f - 38.0f * static_cast<float>(r)});
            row->AddComponent<Image>()->SetShape(ImageShape::RoundedRect);
            for (int c = 0; c < kPerRow; ++c) {
                GameObject* cell = CreateUiObject("Cell", row);
                Rt(cell)->SetAnchors({c / float(kPerRow), 0}, {(c + 1) / float(kPerRow), 1});
                Rt(cell)->SetSizeDelta({-4, -4});
                if (withText && c == 0) {
                    cell->AddComponent<Text>()->SetText("Row label");
                    cell->GetComponent<Text>()->SetFontSize(24);
                } else {
                    cell->AddComponent<Image>()->SetShape(c % 2 ? ImageShape::Circle : ImageShape::Rect);
                    cell->AddComponent<Button>()->OnClick.Add([this] { ++clicks; });
                }
            }
        }
        world.Step();
    }
};

void BM_UiLayout500(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state)
        scene.ui->Layout();
    state.SetItemsProcessed(state.iterations() * kRows * (kPerRow + 1));
}
BENCHMARK(BM_UiLayout500);

void BM_UiLayoutAndRouting500(benchmark::State& state) {
    Scene scene(false);
    // A press on a button, six drag steps (past the threshold), and a release: nine pointer
    // events per frame, each raycast against all 500 elements.
    for (auto _ : state) {
        scene.ui->Submit({1, PointerAction::Down, {300, 200}});
        for (int i = 1; i <= 6; ++i)
            scene.ui->Submit({1, PointerAction::Move, {300.0f + 12.0f * i, 200}});
        scene.ui->Submit({1, PointerAction::Up, {372, 200}});
        scene.ui->ProcessInput();
    }
    benchmark::DoNotOptimize(scene.clicks);
    state.counters["events/frame"] = 8;
}
BENCHMARK(BM_UiLayoutAndRouting500);

void BM_UiDrawList500(benchmark::State& state) {
    Scene scene(true);
    UiDrawList list;
    for (auto _ : state) {
        scene.ui->BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_UiDrawList500);

}  // namespace

BENCHMARK_MAIN();
