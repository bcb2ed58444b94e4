// 10,000 running tweens advanced once per frame: time per frame and heap allocations per frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// The caller takes the starting count after its warm-up, so only allocations made from then on are
// divided among the frames.
void ReportAllocations(benchmark::State& state, std::uint64_t before) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(engine::testing::AllocationCount() - before) / frames : 0;
    state.counters["tweens"] = kTweens;
}

// Value tweens through a getter and a setter, the shape most game code uses.
void BM_ValueTweensFrame(benchmark::State& state) {
    engine::World world;
    // Sized once and never resized: the tweens keep raw pointers to its elements.
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        // Durations run from 0.5 s to about 1.5 s, so the tweens do not all turn round in the same
        // frame. Endless loops keep all of them running for the whole measurement.
        engine::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.0001f * i)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    auto& tweens = world.Service<engine::TweenManager>();
    std::int64_t frame = 1;
    tweens.Update(kFrame, kFrame, frame++);  // warm-up: every tween starts
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame, frame++);
        benchmark::DoNotOptimize(values.data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ValueTweensFrame)->Unit(benchmark::kMicrosecond);

// Transform tweens on 10,000 scene objects, watched by life token, driven by the player loop.
void BM_TransformTweensWorldFrame(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kTweens; ++i) {
        engine::Transform* t = world.CreateGameObject("Mover")->GetTransform();
        // Half move and half scale, so both kinds of setter and an eased curve are part of the
        // frame.
        if (i % 2 == 0)
            engine::Tweens::Move(t, glm::vec3(1, 2, 3), 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
        else
            engine::Tweens::Scale(t, 2.0f, 1.0f).SetEase(engine::Ease::OutBack).SetLoops(-1);
    }
    // Two frames run first so that start-up work stays out of the allocation count.
    world.Step(kFrame);
    world.Step(kFrame);
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state)
        world.Step(kFrame);
    ReportAllocations(state, before);
}
BENCHMARK(BM_TransformTweensWorldFrame)->Unit(benchmark::kMicrosecond);

// Short tweens that end and are replaced every frame: records come back from the pool.
void BM_ChurningTweensFrame(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.Service<engine::TweenManager>();
    std::vector<float> values(kTweens, 0.0f);
    // Lasts one to eight frames depending on the index, which spreads the endings: each length is
    // given to 1250 of the first 10,000 tweens.
    auto spawn = [&](int i) {
        float* v = &values[i];
        engine::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, kFrame * (1 + i % 8));
    };
    for (int i = 0; i < kTweens; ++i)
        spawn(i);
    std::int64_t frame = 1;
    // Sixteen frames are twice the longest duration, so the first tweens have ended and been
    // replaced before counting starts.
    for (int warm = 0; warm < 16; ++warm) {
        tweens.Update(kFrame, kFrame, frame++);
        for (std::size_t i = tweens.ActiveCount(); i < static_cast<std::size_t>(kTweens); ++i)
            spawn(static_cast<int>(i));
    }
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame, frame++);
        // Tops the count back up to kTweens. If 1250 tweens ended, ActiveCount is 8750 and indices
        // 8750 to 9999 are spawned; the index picks a value and a duration, not the tween that
        // ended.
        for (std::size_t i = tweens.ActiveCount(); i < static_cast<std::size_t>(kTweens); ++i)
            spawn(static_cast<int>(i));
    }
    ReportAllocations(state, before);
    state.counters["pool"] = static_cast<double>(tweens.PoolSize());
}
BENCHMARK(BM_ChurningTweensFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
