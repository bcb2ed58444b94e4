// CPU time of one frame of the game (fixed physics steps, routines, tweens, UI and the
// game-management client included), headless, with the autoplay bot playing the level with the
// most food. The player first plays the levels before it, so it arrives with the upgrades a
// player would have; then every frame of the largest level is timed on the main thread and the
// median and the 99th percentile are reported as counters (milliseconds).
//
// Run pinned to one core for the one-core figure: taskset -c 3 bench_game

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/nomfare/GameApp.h"
#include "app/nomfare/LevelPrefabs.h"
#include "bench/bench_game/BenchRun.h"
#include "engine/content/LevelFile.h"
#include "engine/log/Log.h"

namespace {

// The level with the most items, as a player level (1 = the first level in play order).
int LargestLevel(const std::filesystem::path& folder, int* items) {
    std::vector<std::pair<std::string, int>> levels;  // name, items
    for (const auto& path : engine::LevelFile::List(folder))
        if (const auto file = engine::LevelFile::Load(path))
            levels.emplace_back(file.level->name, file.level->TotalItemCount());
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return nomfare::LevelNameLess(a.first, b.first); });
    int best = 0;
    *items = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].second > *items) {
            *items = levels[i].second;
            best = static_cast<int>(i) + 1;
        }
    return best;
}

void BM_GameFrameOnLargestLevel(benchmark::State& state) {
    const std::filesystem::path content = NOMFARE_CONTENT_DIR;
    int items = 0;
    const int level = LargestLevel(content / "levels", &items);
    if (level == 0) {
        state.SkipWithError("no level files");
        return;
    }
    engine::Log::SetTerminalEnabled(false);
    nomfare::FrameTimeStats stats;
    long long frames = 0;
    int completed = 0;
    for (auto _ : state) {
        const bench::ScratchData data("game");
        nomfare::GameOptions options = bench::BotRun(content, data);
        if (level > 1) {
            options.levels = level - 1;  // arrive as a player who played the levels before
            options.frames = 60000;
            nomfare::RunGame(options);
        }
        options.levels = 1;
        options.frames = 30000;
        options.recordFrameTimes = true;
        nomfare::GameSummary summary;
        nomfare::RunGame(options, &summary);
        stats = nomfare::SummarizeFrameTimes(summary.frameCpuSeconds);
        frames = static_cast<long long>(summary.frameCpuSeconds.size());
        completed = summary.levelsCompleted;
    }
    engine::Log::SetTerminalEnabled(true);
    state.counters["level"] = level;
    state.counters["items"] = items;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["completed"] = completed;
    state.counters["median_ms"] = stats.median * 1e3;
    state.counters["p99_ms"] = stats.p99 * 1e3;
}

}  // namespace

BENCHMARK(BM_GameFrameOnLargestLevel)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
