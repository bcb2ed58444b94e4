// ScientificFloat add and multiply against double. Each benchmark times both in the same run and
// reports the cost of one ScientificFloat operation as a multiple of one double operation (ratio).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "runtime/numbers/ScientificFloat.h"

namespace {

using TavloUtils::ScientificFloat;
using Clock = std::chrono::steady_clock;

// Operations between two clock reads, enough to spread the cost of reading the clock thinly.
constexpr int kBatch = 4096;

// Op must accept both number types, since the same callable runs on each.
template <typename Op>
void Compare(benchmark::State& state, Op op) {
    std::vector<ScientificFloat> a, b;
    std::vector<double> da, db;
    for (int i = 0; i < kBatch; ++i) {
        // Both operands stay positive: x climbs from 1 to 1516.15, while y runs from 3 to 1203 and
        // repeats every 97 items.
        const double x = 1.0 + i * 0.37, y = 3.0 + (i % 97) * 12.5;
        a.emplace_back(x);
        b.emplace_back(y);
        da.push_back(x);
        db.push_back(y);
    }
    double scientificNs = 0, doubleNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            ScientificFloat r = op(a[i], b[i]);
            // Without this the compiler could drop the unused result and the work being timed.
            benchmark::DoNotOptimize(r);
        }
        // One reading ends the first loop and starts the second.
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            double r = op(da[i], db[i]);
            benchmark::DoNotOptimize(r);
        }
        auto t2 = Clock::now();
        scientificNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        doubleNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Ten iterations make 40,960 operations per type.
    const double ops = static_cast<double>(state.iterations()) * kBatch;
    state.counters["scientific_ns"] = scientificNs / ops;
    state.counters["double_ns"] = doubleNs / ops;
    // Loop overhead counts on both sides; 8 ns against 2 ns gives 4, and a zero double time gives
    // 0.
    state.counters["ratio"] = doubleNs > 0 ? scientificNs / doubleNs : 0;
}

void BM_Add(benchmark::State& state) {
    Compare(state, [](const auto& x, const auto& y) { return x + y; });
}
void BM_Multiply(benchmark::State& state) {
    Compare(state, [](const auto& x, const auto& y) { return x * y; });
}
// The unit applies to the whole iteration, both loops together; the counters stay in nanoseconds
// per operation.
BENCHMARK(BM_Add)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Multiply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
