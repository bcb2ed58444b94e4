// What loading a level costs and how much memory the game then needs: the first level widened to
// hold 30 to 20,000 edibles, and 3,000 columns of 6 stacked on one spot (levels written by
// scripts/make-bench-levels.sh at build time). Each level runs in a child process of its own, so
// the peak resident memory is that level's alone; the game plays it with the bot for kPlayFrames
// frames after it started.
//
//   BM_LevelLoad/N          the spread level with N items
//   BM_StackedLevelLoad/N   N items in columns of 6, every column on the same spot
//   BM_LevelBuild/N         the spread level's template alone, built in a bare world (no service,
//                           no screens): build_ms and longest_build_frame_ms over the frames from
//                           making it to the first frame after it is complete; destroy_ms for
//                           the frame that destroys it
//
// Counters: load_ms (main-thread CPU time of every frame from the one that began building the
// level to the one that started it), load_frames, longest_load_frame_ms, peak_rss_mb (the whole
// game's peak), longest_play_frame_ms and median_play_frame_ms, and the physics pairs and contact
// manifolds after playing.
//
// Run: bench_game --benchmark_filter=LevelLoad

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "app/nomfare/GameApp.h"
#include "app/nomfare/LevelPrefabs.h"
#include "bench/bench_game/BenchRun.h"
#include "engine/content/LevelFile.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterPrefabs.h"
#include "game/economy/AreaPrefabs.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelContentLoader.h"

namespace {

constexpr int kPlayFrames = 600;
// A level that has not started after this long on the wall clock counts as not loading.
constexpr auto kStartLimit = std::chrono::seconds(180);

using Game::Scripts::Controllers::InGameController;

using bench::ThreadCpuSeconds;

struct LoadFigures {
    double loadSeconds = 0;
    double longestLoadFrame = 0;
    double longestPlayFrame = 0;
    double medianPlayFrame = 0;
    long loadFrames = 0;
    long peakRssKb = 0;
    long pairs = 0;
    long manifolds = 0;
    bool started = false;
};

// Runs in the child: plays the level and measures it.
LoadFigures PlayLevel(const std::filesystem::path& content) {
    LoadFigures figures;
    std::vector<double> playFrames;
    playFrames.reserve(kPlayFrames + 1);
    const bench::ScratchData data("load");
    nomfare::GameOptions options = bench::BotRun(content, data);
    options.frames = 1000000;  // ended from onFrame
    bench::LevelStartWatch level;
    double last = ThreadCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    options.onFrame = [&](engine::World& world, long long frame) {
        const double now = ThreadCpuSeconds();
        const double cpu = now - last;
        last = now;
        level.Observe(frame);
        const long long started = level.Started();
        // The frame the level starts in is the load's last.
        if (level.Made() >= 0 && (started < 0 || started == frame)) {
            figures.loadSeconds += cpu;
            figures.longestLoadFrame = std::max(figures.longestLoadFrame, cpu);
            ++figures.loadFrames;
        } else if (started >= 0) {
            figures.longestPlayFrame = std::max(figures.longestPlayFrame, cpu);
            playFrames.push_back(cpu);
        }
        if (started >= 0 && frame - started >= kPlayFrames) {
            if (auto* physics = world.FindService<engine::PhysicsWorld>()) {
                btDiscreteDynamicsWorld& bullet = physics->BulletWorld();
                figures.pairs = bullet.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
                figures.manifolds = bullet.getDispatcher()->getNumManifolds();
            }
            world.RequestQuit();
        }
        if (started < 0 && std::chrono::steady_clock::now() - began > kStartLimit)
            world.RequestQuit();
    };
    engine::Log::SetTerminalEnabled(false);
    nomfare::RunGame(options);
    figures.started = level.Started() >= 0;
    if (!playFrames.empty()) {
        auto middle = playFrames.begin() + static_cast<std::ptrdiff_t>(playFrames.size() / 2);
        std::nth_element(playFrames.begin(), middle, playFrames.end());
        figures.medianPlayFrame = *middle;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    figures.peakRssKb = usage.ru_maxrss;
    return figures;
}

// Plays the level in a child process and reads its figures back through a pipe.
bool Measure(benchmark::State& state, const std::string& name, LoadFigures& figures) {
    const std::filesystem::path content = bench::BenchLevels(name);
    if (!bench::RequireLevels(state, content))
        return false;
    int fds[2];
    if (::pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const LoadFigures measured = PlayLevel(content);
        const ssize_t written = ::write(fds[1], &measured, sizeof measured);
        ::_exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    ::close(fds[1]);
    ssize_t got = 0;
    if (child > 0)
        got = ::read(fds[0], &figures, sizeof figures);
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (child < 0 || got != static_cast<ssize_t>(sizeof figures) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        state.SkipWithError("the game run did not finish");
        return false;
    }
    if (!figures.started) {
        state.SkipWithError("the level did not start");
        return false;
    }
    return true;
}

void Report(benchmark::State& state, int items, const LoadFigures& figures) {
    state.counters["items"] = items;
    state.counters["load_ms"] = figures.loadSeconds * 1e3;
    state.counters["load_frames"] = static_cast<double>(figures.loadFrames);
    state.counters["longest_load_frame_ms"] = figures.longestLoadFrame * 1e3;
    state.counters["longest_play_frame_ms"] = figures.longestPlayFrame * 1e3;
    state.counters["median_play_frame_ms"] = figures.medianPlayFrame * 1e3;
    state.counters["peak_rss_mb"] = static_cast<double>(figures.peakRssKb) / 1024.0;
    state.counters["pairs"] = static_cast<double>(figures.pairs);
    state.counters["manifolds"] = static_cast<double>(figures.manifolds);
}

void BM_LevelLoad(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    LoadFigures figures;
    for (auto _ : state)
        if (!Measure(state, "items-" + std::to_string(items), figures))
            return;
    Report(state, items, figures);
}

void BM_StackedLevelLoad(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    LoadFigures figures;
    for (auto _ : state)
        if (!Measure(state, "stacked-" + std::to_string(items), figures))
            return;
    Report(state, items, figures);
}

void BM_LevelBuild(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const auto file = bench::BenchLevels("items-" + std::to_string(items)) / "levels" / "Level_1.json";
    auto read = engine::LevelFile::Load(file);
    if (!read) {
        state.SkipWithError(("no level at " + file.string() + " (build the bench_levels target)").c_str());
        return;
    }
    engine::Log::SetTerminalEnabled(false);
    Game::Scripts::Character::CharacterPrefabs::Register();
    Game::Scripts::Economy::AreaPrefabs::Register();
    nomfare::LayOutPiles(*read.level);
    nomfare::RegisterLevelPrefab(*read.level);
    const std::string path = std::string(InGameController::LevelPathPrefix) + read.level->name;
    double total = 0, longest = 0, destroyed = 0;
    long frames = 0;
    for (auto _ : state) {
        engine::testing::TestWorld world(1.0 / 60.0);
        total = longest = 0;
        frames = 0;
        const auto frame = [&](const auto& work) {
            const double start = ThreadCpuSeconds();
            work();
            const double cpu = ThreadCpuSeconds() - start;
            total += cpu;
            longest = std::max(longest, cpu);
            ++frames;
        };
        engine::GameObject* root = nullptr;
        frame([&] {
            root = engine::Resources::Load(path)->Instantiate();
            world.Step();
        });
        auto* loader = root->GetComponent<Game::Scripts::Behaviours::LevelContentLoader>();
        while (loader && !loader->IsLoaded() && frames < 1000)
            frame([&] { world.Step(); });
        // The frame after: the bodies of the last slice join the simulation.
        frame([&] { world.Step(); });
        // Leaving the level: the frame that destroys it.
        const double start = ThreadCpuSeconds();
        engine::GameObject::Destroy(root);
        world.Step();
        destroyed = ThreadCpuSeconds() - start;
    }
    engine::Resources::Clear();
    engine::Log::SetTerminalEnabled(true);
    state.counters["items"] = items;
    state.counters["build_ms"] = total * 1e3;
    state.counters["build_frames"] = static_cast<double>(frames);
    state.counters["longest_build_frame_ms"] = longest * 1e3;
    state.counters["destroy_ms"] = destroyed * 1e3;
}

}  // namespace

BENCHMARK(BM_LevelLoad)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_StackedLevelLoad)->Arg(18000)->Iterations(1)->Unit(benchmark::kSecond);
// Last: it grows this process, which the children of the ones above would inherit.
BENCHMARK(BM_LevelBuild)->Arg(3000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
