// How the game's frame grows with the amount of food: the first level widened to hold 30 to
// 20,000 edibles (levels written by scripts/make-bench-levels.sh at build time), played by the
// autoplay bot for the same number of frames at every size, counted from the frame the level
// started in (the game first waits for its service, for a time that depends on the machine; a
// large level then builds its food a slice per frame behind the loading screen, and those frames
// are the load's, not play).
//
//   BM_GameFrameAtItems/N   headless: median and 99th percentile of the main thread's CPU time
//                           per frame of play, the median per item, the CPU time of the level's
//                           load (ms) and its frames, and heap allocations per frame of play
//                           (median, and the share of frames that made any): of every thread, the
//                           in-process service's too (allocs_), and of the main thread alone, the
//                           game's frame (main_allocs_)
//   BM_DrawCallsAtItems/N   rendered offscreen: draw calls per frame of play (median and maximum)
//
// Run pinned to one core: taskset -c 3 bench_game --benchmark_filter=AtItems

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/nomfare/GameApp.h"
#include "bench/bench_game/BenchRun.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/RenderScene.h"
#include "engine/testing/AllocationCounter.h"

namespace {

constexpr int kFrames = 600;
// A level that has not started after this long on the wall clock counts as not loading.
constexpr auto kStartLimit = std::chrono::seconds(120);

struct Played {
    std::vector<double> frameSeconds;            // CPU time of each frame of play
    double loadSeconds = 0;                      // CPU time of the load, from the level made to started
    int loadFrames = 0;                          // the frames of that load
    std::vector<int> drawCalls;                  // per frame of play, when rendered
    std::vector<int> uiCommands;                 // the UI's part of them (its draw calls)
    std::vector<std::uint64_t> allocations;      // heap allocations in each frame of play
    std::vector<std::uint64_t> mainAllocations;  // the main thread's part of them
};

// Plays the level with `items` edibles for kFrames frames from its start; false (the benchmark
// skipped with the reason) when it is missing or does not start.
bool Play(benchmark::State& state, int items, bool rendered, Played& played) {
    const std::filesystem::path content = bench::BenchLevels("items-" + std::to_string(items));
    if (!bench::RequireLevels(state, content))
        return false;
    const bench::ScratchData data("scale-" + std::to_string(items));
    nomfare::GameOptions options = bench::BotRun(content, data);
    options.headless = !rendered;
    options.offscreen = rendered;
    options.recordFrameTimes = true;
    options.frames = 1000000;  // ended from onFrame
    bench::LevelStartWatch level;
    const auto began = std::chrono::steady_clock::now();
    played.allocations.reserve(kFrames + 1);
    played.mainAllocations.reserve(kFrames + 1);
    std::uint64_t allocatedBefore = 0;
    std::uint64_t mainBefore = 0;
    const engine::testing::AllocationScope mainThread;
    options.onFrame = [&](engine::World& world, long long frame) {
        level.Observe(frame);
        const long long started = level.Started();
        const std::uint64_t allocated = engine::testing::AllocationCount();
        const std::uint64_t mainAllocated = mainThread.Count();
        if (started >= 0 && frame > started) {
            played.allocations.push_back(allocated - allocatedBefore);
            played.mainAllocations.push_back(mainAllocated - mainBefore);
        }
        allocatedBefore = allocated;
        mainBefore = mainAllocated;
        if (started >= 0 && frame > started && rendered) {
            const engine::RenderStats& stats = engine::RenderScene::Of(world).LastFrameStats();
            played.drawCalls.push_back(stats.drawCalls);
            played.uiCommands.push_back(stats.uiDraws);
        }
        if ((started >= 0 && frame - started >= kFrames) ||
            (started < 0 && std::chrono::steady_clock::now() - began > kStartLimit))
            world.RequestQuit();
    };
    engine::Log::SetTerminalEnabled(false);
    nomfare::GameSummary summary;
    nomfare::RunGame(options, &summary);
    engine::Log::SetTerminalEnabled(true);
    const long long made = level.Made();
    const long long started = level.Started();
    if (made < 1 || started < made || static_cast<std::size_t>(started) > summary.frameCpuSeconds.size()) {
        state.SkipWithError("the level did not start");
        return false;
    }
    // Frame n (from 1) is the n-th recorded time.
    const auto loadBegins = summary.frameCpuSeconds.begin() + (made - 1);
    const auto playBegins = summary.frameCpuSeconds.begin() + started;
    played.loadSeconds = std::accumulate(loadBegins, playBegins, 0.0);
    played.loadFrames = static_cast<int>(playBegins - loadBegins);
    played.frameSeconds.assign(playBegins, summary.frameCpuSeconds.end());
    return true;
}

// The median of the allocations per frame, their mean, and the share of frames that made any.
void ReportAllocations(benchmark::State& state, const std::string& prefix, const std::string& share,
                       std::vector<std::uint64_t> allocations) {
    if (allocations.empty())
        return;
    std::sort(allocations.begin(), allocations.end());
    double total = 0;
    for (const std::uint64_t count : allocations)
        total += static_cast<double>(count);
    const auto quiet = std::count(allocations.begin(), allocations.end(), std::uint64_t{0});
    const auto frames = static_cast<double>(allocations.size());
    state.counters[prefix + "median"] = static_cast<double>(allocations[allocations.size() / 2]);
    state.counters[prefix + "mean"] = total / frames;
    state.counters[share] = 1.0 - static_cast<double>(quiet) / frames;
}

void BM_GameFrameAtItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Played played;
    for (auto _ : state) {
        played = {};
        if (!Play(state, items, false, played))
            return;
    }
    const nomfare::FrameTimeStats stats = nomfare::SummarizeFrameTimes(played.frameSeconds);
    state.counters["items"] = items;
    state.counters["frames"] = static_cast<double>(played.frameSeconds.size());
    state.counters["median_ms"] = stats.median * 1e3;
    state.counters["p99_ms"] = stats.p99 * 1e3;
    state.counters["us_per_item"] = stats.median * 1e6 / items;
    state.counters["load_ms"] = played.loadSeconds * 1e3;
    state.counters["load_frames"] = played.loadFrames;
    ReportAllocations(state, "allocs_", "allocating_frames", played.allocations);
    ReportAllocations(state, "main_allocs_", "main_allocating_frames", played.mainAllocations);
}

void BM_DrawCallsAtItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Played played;
    for (auto _ : state) {
        played = {};
        if (!Play(state, items, true, played))
            return;
    }
    std::vector<int>& calls = played.drawCalls;
    if (calls.empty()) {
        state.SkipWithError("no frame was rendered");
        return;
    }
    std::sort(calls.begin(), calls.end());
    std::sort(played.uiCommands.begin(), played.uiCommands.end());
    state.counters["items"] = items;
    state.counters["median_calls"] = calls[calls.size() / 2];
    state.counters["max_calls"] = calls.back();
    state.counters["median_ui_calls"] = played.uiCommands[played.uiCommands.size() / 2];
}

}  // namespace

BENCHMARK(BM_GameFrameAtItems)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_DrawCallsAtItems)->Arg(30)->Arg(3000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);
