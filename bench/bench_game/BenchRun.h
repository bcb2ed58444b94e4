#pragma once
// What the game's benchmarks share to set up a run: where the benchmark levels are, a data folder
// of the run's own, the options of a headless run played by the autoplay bot, and the main
// thread's CPU clock.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/nomfare/GameApp.h"

namespace bench {

// The content folder `name` (items-N, stacked-N) of the levels written when bench_game is built;
// the environment's NOMFARE_BENCH_LEVELS names another folder that holds them.
std::filesystem::path BenchLevels(const std::string& name);

// True when `content` holds a levels folder; otherwise the benchmark is skipped, saying why.
bool RequireLevels(benchmark::State& state, const std::filesystem::path& content);

// A data folder for one run of the game, unique to this process and `tag`: empty when made,
// removed when dropped.
class ScratchData {
public:
    explicit ScratchData(const std::string& tag);
    ~ScratchData();
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A run without a window on the levels in `content`, played by the bot, storing in `data`.
nomfare::GameOptions BotRun(const std::filesystem::path& content, const ScratchData& data);

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();

}  // namespace bench
