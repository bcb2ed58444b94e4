#pragma once
// What the game's benchmarks share to set up a run: where the benchmark levels are, a data folder
// of the run's own, the options of a headless run played by the autoplay bot, and the main
// thread's CPU clock, and the frames a level is made and started in.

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

// Follows a run from its frame observer to the frame its level was made in (its load begins) and
// the frame the level started in (play begins after it). Lives as long as the run.
class LevelStartWatch {
public:
    LevelStartWatch() = default;
    LevelStartWatch(const LevelStartWatch&) = delete;
    LevelStartWatch& operator=(const LevelStartWatch&) = delete;

    // Call first in each frame of the run.
    void Observe(long long frame);
    // The frames, or -1 until they come.
    long long Made() const { return _made; }
    long long Started() const { return _started; }

private:
    bool _subscribed = false;
    bool _startedNow = false;
    long long _made = -1;
    long long _started = -1;
};

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();

}  // namespace bench
