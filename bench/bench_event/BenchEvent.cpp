// Raising an Event with 1, 10 and 100 handlers.

#include <benchmark/benchmark.h>

#include "engine/event/Event.h"
#include "engine/testing/AllocationCounter.h"

namespace {

void BM_EventRaise(benchmark::State& state) {
    engine::Event<int> event;
    long sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        event.Add([&sum](int v) { sum += v; });
    // Taken after the handlers are added, so what Add allocates is not counted against Raise.
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state) {
        // With 100 handlers one raise adds 100 to sum; DoNotOptimize keeps the compiler from
        // dropping those additions.
        event.Raise(1);
        benchmark::DoNotOptimize(sum);
    }
    // The average falls back to 0 when no iteration ran, avoiding a division by zero.
    state.counters["allocs_per_raise"] =
        state.iterations() > 0 ? static_cast<double>(engine::testing::AllocationCount() - before) /
                                     static_cast<double>(state.iterations())
                               : 0;
    state.counters["handlers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
