// 10,000 suspended routines resumed once per frame: time per frame and heap allocations per
// resumed step.

#include <benchmark/benchmark.h>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/testing/AllocationCounter.h"

namespace {

constexpr int kRoutines = 10000;

// Never finishes. Each resume runs exactly one increment, so the counter doubles as the number of
// resumed steps.
engine::Routine EveryFrame(long& counter) {
    for (;;) {
        ++counter;
        co_yield nullptr;
    }
}

// The wait is zero seconds long, so this measures the handling of timed waits rather than time
// spent waiting.
engine::Routine TimedWaits(long& counter) {
    for (;;) {
        ++counter;
        co_yield engine::WaitForSeconds{0.0f};
    }
}

// The routine body is a template argument, so both benchmarks share one loop and differ only in
// what they yield.
template <engine::Routine (*Body)(long&)>
void ResumeAll(benchmark::State& state) {
    engine::RoutineRunner runner;
    long counter = 0;
    for (int i = 0; i < kRoutines; ++i)
        runner.Start(Body(counter));
    double now = 0;
    auto frame = [&] {
        now += 1.0 / 60.0;
        runner.SetClock(now, now);
        runner.StepFrame();
        runner.StepEndOfFrame();
    };
    // One frame runs before the baselines are taken, so starting the routines and their first step
    // are not counted as allocations per step.
    frame();
    const long stepsBefore = counter;
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state)
        frame();
    // Divides by increments really made, not by frames times kRoutines; steps_per_frame then shows
    // whether every routine was resumed.
    const double steps = static_cast<double>(counter - stepsBefore);
    state.counters["allocs_per_step"] =
        steps > 0 ? static_cast<double>(engine::testing::AllocationCount() - before) / steps : 0;
    state.counters["steps_per_frame"] =
        state.iterations() > 0 ? steps / static_cast<double>(state.iterations()) : 0;
}

void BM_RoutinesNextFrame(benchmark::State& state) {
    ResumeAll<EveryFrame>(state);
}
void BM_RoutinesWaitForSeconds(benchmark::State& state) {
    ResumeAll<TimedWaits>(state);
}
BENCHMARK(BM_RoutinesNextFrame)->Unit(benchmark::kMicrosecond);

engine::Routine Lasting(long frames, long& counter) {
    for (long i = 0; i < frames; ++i) {
        ++counter;
        co_yield nullptr;
    }
}

// Routines ending along the way (about one per frame): the runner tidies up after them.
void BM_RoutinesEnding(benchmark::State& state) {
    engine::RoutineRunner runner;
    long counter = 0;
    // Lifetimes run from 2 to 10001 yields, so the endings are spread out instead of falling in
    // one frame.
    for (int i = 0; i < kRoutines; ++i)
        runner.Start(Lasting(2 + i, counter));
    double now = 0;
    auto frame = [&] {
        now += 1.0 / 60.0;
        runner.SetClock(now, now);
        runner.StepFrame();
    };
    frame();
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state)
        frame();
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(engine::testing::AllocationCount() - before) /
                                     static_cast<double>(state.iterations())
                               : 0;
    state.counters["left_running"] = static_cast<double>(runner.Count());
}
// The iteration count is fixed because the routines run out: 5000 frames leave about half of them
// alive, while a freely chosen count could go on to time an empty runner.
BENCHMARK(BM_RoutinesEnding)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_RoutinesWaitForSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
