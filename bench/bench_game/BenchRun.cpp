/*
 * Prepares headless game runs played by the bot and notes when their level appears and starts. A
 * content folder from BenchLevels, once RequireLevels accepts it, goes with a ScratchData into
 * BotRun. The options take only the folder's path as text, so the ScratchData must outlive the
 * run.
 */
#include "bench/bench_game/BenchRun.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

#include <unistd.h>

#include "game/loop/InGameController.h"

namespace bench {

std::filesystem::path BenchLevels(const std::string& name) {
    const char* folder = std::getenv("NOMFARE_BENCH_LEVELS");
    return std::filesystem::path(folder ? folder : NOMFARE_BENCH_LEVELS) / name;
}

bool RequireLevels(benchmark::State& state, const std::filesystem::path& content) {
    if (std::filesystem::exists(content / "levels"))
        return true;
    state.SkipWithError(("no level at " + content.string() + " (build the bench_levels target)").c_str());
    return false;
}

ScratchData::ScratchData(const std::string& tag)
    : _path(std::filesystem::temp_directory_path() /
            ("nomfare-bench-" + tag + "-" + std::to_string(::getpid()))) {
    std::error_code ec;
    // Clears what an earlier process with the same id may have left; the folder is not created
    // here.
    std::filesystem::remove_all(_path, ec);
}

ScratchData::~ScratchData() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(_path, ec);
}

nomfare::GameOptions BotRun(const std::filesystem::path& content, const ScratchData& data) {
    nomfare::GameOptions options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.Path().string();
    options.contentDir = content.string();
    return options;
}

void LevelStartWatch::Observe(long long frame) {
    using Game::Scripts::Controllers::InGameController;
    // Subscribes once; the handler captures this, so the watch must stay alive while the event can
    // fire.
    if (!_subscribed) {
        // The run resets the class-level events as it starts, so the handler goes in here.
        InGameController::GameStarted.Add([this] { _startedNow = true; });
        _subscribed = true;
    }
    auto* levels = InGameController::Instance();
    if (_made < 0 && levels && levels->CurrentLevel.Get())
        _made = frame;
    // An event firing after Observe(12) is recorded as 13, and only once a level has been made.
    if (_started < 0 && _made >= 0 && _startedNow)
        _started = frame;
}

double ThreadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

}  // namespace bench
