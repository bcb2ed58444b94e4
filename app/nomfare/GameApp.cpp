#include "app/nomfare/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "app/nomfare/AutoplayBot.h"
#include "app/nomfare/DefaultService.h"
#include "app/nomfare/GameScene.h"
#include "app/nomfare/LevelPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotTaker.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/ui/UiSystem.h"
#include "game/character/CharacterPrefabs.h"
#include "game/flow/GameConfig.h"
#include "game/flow/PlayerData.h"
#include "game/flow/StatKeys.h"
#include "game/input/SystemCursor.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/screens/InfoPanel.h"
#include "game/stats/BaseStat.h"
#include "game/stats/PlayerStats.h"

#ifndef NOMFARE_CONTENT_DIR
#define NOMFARE_CONTENT_DIR "content"
#endif

namespace nomfare {
namespace {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;

// The main thread's CPU time of every frame, from one frame's start to the next (sleeps while
// pacing the frame rate are not CPU time).
class FrameTimer : public engine::LoopSystem {
public:
    explicit FrameTimer(std::vector<double>& out) : _out(out) {}
    int Order() const override { return std::numeric_limits<int>::min(); }
    void OnFrameStart(engine::World&) override {
        const double now = ThreadCpuSeconds();
        if (_last >= 0)
            _out.push_back(now - _last);
        _last = now;
    }

private:
    static double ThreadCpuSeconds() {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    }
    std::vector<double>& _out;
    double _last = -1;
};

// Hands every finished frame to the run's observer.
class FrameObserver : public engine::LoopSystem {
public:
    explicit FrameObserver(const std::function<void(engine::World&, long long)>& observe)
        : _observe(observe) {}
    int Order() const override { return std::numeric_limits<int>::max(); }
    void OnFrameEnd(engine::World& world) override { _observe(world, world.GetClock().frameCount); }

private:
    const std::function<void(engine::World&, long long)>& _observe;
};

std::filesystem::path LevelFolder(const GameOptions& options) {
    if (!options.contentDir.empty())
        return std::filesystem::path(options.contentDir) / "levels";
    std::error_code ec;
    if (std::filesystem::is_directory("content/levels", ec))
        return "content/levels";
    return std::filesystem::path(NOMFARE_CONTENT_DIR) / "levels";
}

// The stored profile in one line: "120 coins, upgrades mouth 2 speed 1 capacity 1".
std::string ProfileText() {
    return fmt::format("{} coins, upgrades mouth {} speed {} capacity {}", PlayerData::CurrencyAmount(),
                       PlayerData::MouthUpgradeLevel(), PlayerData::SpeedUpgradeLevel(),
                       PlayerData::CapacityUpgradeLevel());
}

// What the run has seen: the levels started and completed, and the notable events as log lines.
struct RunWatch {
    int started = 0;
    int completed = 0;
    int bound = 0;
    double levelStart = 0;
    std::vector<double> levelSeconds;
    long long earned = 0;
    long long spent = 0;
    std::vector<engine::EventToken> tokens;
    std::shared_ptr<Orvane::Plugins::OrvStats::Models::BaseStat> currency;
    engine::EventToken currencyToken;
    int lastBalance = 0;

    void Install(engine::World& world) {
        tokens.push_back(InGameController::GameStarted.Add([this] {
            ++started;
            levelStart = engine::Time::TimeSinceStart();
            engine::Log::Infof("nomfare: level {} started; {}", PlayerData::PlayerLevel(), ProfileText());
        }));
        tokens.push_back(InGameController::GameEnded.Add([this, &world](bool success) {
            if (success)
                ++completed;
            levelSeconds.push_back(engine::Time::TimeSinceStart() - levelStart);
            engine::Log::Infof("nomfare: level {} {} after {:.1f} s, {} coins", PlayerData::PlayerLevel(),
                               success ? "completed" : "failed", levelSeconds.back(),
                               PlayerData::CurrencyAmount());
            (void)world;
        }));
        tokens.push_back(Game::Scripts::UI::InfoPanel::InfoPanelSet.Add([](Game::Scripts::UI::InfoType type) {
            engine::Log::Info(type == Game::Scripts::UI::InfoType::CapacityFull
                                  ? "nomfare: capacity full"
                                  : "nomfare: next level unlocked");
        }));
    }
    // Follows the coin balance once the stat store holds it: rises are coins earned, falls spent.
    void WatchCurrency() {
        currency = PlayerData::Stats().Find(Game::Scripts::Models::StatKeys::CurrencyAmount);
        if (!currency)
            return;
        lastBalance = PlayerData::CurrencyAmount();
        currencyToken = currency->Changed.Add([this] {
            const int balance = PlayerData::CurrencyAmount();
            if (balance > lastBalance)
                earned += balance - lastBalance;
            else
                spent += lastBalance - balance;
            lastBalance = balance;
        });
    }
    void Uninstall() {
        InGameController::GameStarted.Remove(tokens[0]);
        InGameController::GameEnded.Remove(tokens[1]);
        Game::Scripts::UI::InfoPanel::InfoPanelSet.Remove(tokens[2]);
        if (currency)
            currency->Changed.Remove(currencyToken);
        currency.reset();
    }
    // The bound is reached once the last completed level's successor has loaded.
    bool Done() const { return bound > 0 && completed >= bound && started > completed; }
};

// Asks the world to quit once the run's level bound is reached, and reports the profile when the
// application pauses (the game stores it then), so a run can be followed from its log.
class QuitWhenDone : public engine::Component {
public:
    explicit QuitWhenDone(const RunWatch& watch) : _watch(watch) {}
    void LateUpdate() override {
        if (_watch.Done())
            GetWorld().RequestQuit();
    }
    void OnApplicationPause(bool paused) override {
        if (paused)
            engine::Log::Infof("nomfare: paused at level {}; {}", PlayerData::PlayerLevel(), ProfileText());
    }

private:
    const RunWatch& _watch;
};

// Lines such as "1: 90.4 s, 2: 75.0 s" for the summary.
std::string LevelTimes(const std::vector<double>& seconds) {
    std::string text;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        text += fmt::format("{}{}: {:.1f} s", i ? ", " : "", i + 1, seconds[i]);
    return text.empty() ? "none" : text;
}

// Starts play at `playerLevel`. A profile that jumps ahead of where it has played gets at least the
// mouth a player arriving there has, so the jump does not strand it with nothing to eat.
void JumpToLevel(int playerLevel, const std::vector<RegisteredLevel>& levels) {
    PlayerData::SetPlayerLevel(playerLevel);
    if (levels.empty())
        return;
    const RegisteredLevel& level = levels[static_cast<std::size_t>(playerLevel - 1) % levels.size()];
    const int needed =
        std::min(ArrivalMouthLevel(level), Game::Scripts::Models::GameConfig::MaxMouthUpgradeLevel);
    if (PlayerData::MouthUpgradeLevel() < needed) {
        PlayerData::SetMouthUpgradeLevel(needed);
        engine::Log::Infof("nomfare: mouth raised to level {} for level {}", needed, playerLevel);
    }
}

}  // namespace

FrameTimeStats SummarizeFrameTimes(std::vector<double> seconds) {
    FrameTimeStats stats;
    if (seconds.empty())
        return stats;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    stats.median = n % 2 ? seconds[n / 2] : 0.5 * (seconds[n / 2 - 1] + seconds[n / 2]);
    // Nearest rank: the smallest value with at least 99% of the frames at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    stats.p99 = seconds[std::max<std::size_t>(rank, 1) - 1];
    return stats;
}

int RunGame(const GameOptions& options, GameSummary* summary) {
    if (!options.dataDir.empty())
        engine::DataFolder::Set(options.dataDir);
    engine::DeviceSettings::Reset();
    ResetGameClassState();

    // The game-management service: the one named, or the local one in this process.
    SceneOptions scene;
    std::string error;
    if (!options.deploymentFile.empty() &&
        !TavloGM::TavGmDeploymentSettings::FromFile(options.deploymentFile, scene.deployment, error)) {
        engine::Log::Errorf("nomfare: {}", error);
        return 1;
    }
    if (scene.deployment.gameId == 0)
        scene.deployment.gameId = 1;
    if (scene.deployment.applicationVersion.empty())
        scene.deployment.applicationVersion = "1.0";
    if (scene.deployment.storeIdentifier.empty())
        scene.deployment.storeIdentifier = "com.nomfare.game";
    std::unique_ptr<DefaultService> defaultService;
    if (!options.serviceUrl.empty()) {
        scene.deployment.serviceUrl = options.serviceUrl;
    } else if (scene.deployment.serviceUrl.empty()) {
        defaultService = StartDefaultService(scene.deployment, error);
        if (!defaultService) {
            engine::Log::Errorf("nomfare: {}", error);
            return 1;
        }
    }

    std::unique_ptr<engine::Window> window;
    if (!options.headless) {
        engine::WindowOptions windowOptions;
        windowOptions.title = "Nomfare";
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.offscreen = options.offscreen;
        window = engine::Window::Create(windowOptions, &error);
        if (!window) {
            engine::Log::Errorf("nomfare: {} (run with --headless to simulate without a window)", error);
            return 1;
        }
    }
    if (!options.screenshotDir.empty() && window) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        if (ec) {
            engine::Log::Errorf("nomfare: cannot create the screenshot folder {}: {}", options.screenshotDir,
                                ec.message());
            return 1;
        }
    }

    long long frames = options.frames;
    if (frames <= 0 && options.levels <= 0 && window && window->Offscreen())
        frames = 600;  // nobody can close an offscreen window
    GameSummary result;
    RunWatch watch;
    watch.bound = options.levels;
    int status = 0;
    {
        engine::World world;
        engine::Platform platform(world, window.get());
        std::unique_ptr<engine::Renderer> renderer;
        std::unique_ptr<engine::ScreenshotTaker> shots;
        if (window) {
            renderer = std::make_unique<engine::Renderer>(world, *window);
            if (!options.screenshotDir.empty()) {
                shots = std::make_unique<engine::ScreenshotTaker>(*renderer, options.screenshotDir,
                                                                  options.screenshotEvery, frames);
                world.AddSystem(shots.get());
            }
        } else {
            world.Service<engine::Screen>().SetResolution(options.width, options.height, false);
            engine::ui::UiSystem::Of(world).SetScreen(options.width, options.height, 160);
        }
        world.Service<engine::Screen>().SetTargetFrameRate(60);

        Game::Scripts::Character::CharacterPrefabs::Register();
        const std::vector<RegisteredLevel> levels = RegisterLevels(LevelFolder(options));
        for (const RegisteredLevel& level : levels)
            scene.levels.push_back(level.name);
        scene.rendered = window != nullptr;
        scene.fakeCursor = options.fakeCursor;
        if (window) {
            engine::Window* shown = window.get();
            Game::Scripts::Helpers::SystemCursor::SetHandler(
                [shown](bool visible) { shown->SetCursorVisible(visible); });
        }
        if (scene.levels.empty()) {
            engine::Log::Errorf("nomfare: no level files in {}", LevelFolder(options).string());
            status = 1;
        } else {
            watch.Install(world);
            BuildGameScene(world, scene);
            if (options.startLevel > 0)
                JumpToLevel(options.startLevel, levels);
            watch.WatchCurrency();
            if (options.autoplay)
                world.CreateGameObject("Autoplay")->AddComponent<AutoplayBot>();
            world.CreateGameObject("RunBound")->AddComponent<QuitWhenDone>(watch);

            engine::RunOptions run;
            run.maxFrames = frames;
            run.fixedFrameSeconds = options.frameSeconds;
            if (run.fixedFrameSeconds <= 0 &&
                (!window || window->Offscreen() || !options.screenshotDir.empty()))
                run.fixedFrameSeconds = 1.0 / 60.0;
            run.pace = window && !window->Offscreen();
            FrameTimer timer(result.frameCpuSeconds);
            if (options.recordFrameTimes)
                world.AddSystem(&timer);
            FrameObserver observer(options.onFrame);
            if (options.onFrame)
                world.AddSystem(&observer);
            const auto began = std::chrono::steady_clock::now();
            result.frames = engine::RunPlayerLoop(world, run);
            if (options.recordFrameTimes)
                world.RemoveSystem(&timer);
            if (options.onFrame)
                world.RemoveSystem(&observer);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            watch.Uninstall();
            result.levelsCompleted = watch.completed;
            result.levelsStarted = watch.started;
            result.playerLevel = PlayerData::PlayerLevel();
            result.coins = PlayerData::CurrencyAmount();
            result.coinsEarned = watch.earned;
            result.coinsSpent = watch.spent;
            result.mouthLevel = PlayerData::MouthUpgradeLevel();
            result.speedLevel = PlayerData::SpeedUpgradeLevel();
            result.capacityLevel = PlayerData::CapacityUpgradeLevel();
            result.levelSeconds = watch.levelSeconds;
            engine::Log::Infof("nomfare: {} frames in {:.1f} s; {} level(s) completed, player level {}",
                               result.frames, seconds, result.levelsCompleted, result.playerLevel);
            engine::Log::Infof(
                "nomfare: coins {} (earned {}, spent {}); upgrades mouth {} speed {} capacity {}",
                result.coins, result.coinsEarned, result.coinsSpent, result.mouthLevel, result.speedLevel,
                result.capacityLevel);
            engine::Log::Infof("nomfare: time per level {}", LevelTimes(result.levelSeconds));
            if (options.recordFrameTimes) {
                const FrameTimeStats stats = SummarizeFrameTimes(result.frameCpuSeconds);
                engine::Log::Infof("nomfare: frame CPU time median {:.3f} ms, 99th percentile {:.3f} ms",
                                   stats.median * 1e3, stats.p99 * 1e3);
            }
            if (options.levels > 0 && result.levelsCompleted < options.levels) {
                engine::Log::Errorf("nomfare: stopped after {} of {} level(s)", result.levelsCompleted,
                                    options.levels);
                status = 1;
            }
        }
        if (shots)
            world.RemoveSystem(shots.get());
        Plugins::OrvStats::PlayerStats::SaveDirtyStats();
        ResetGameClassState();
    }
    Plugins::OrvStats::PlayerStats::Reset();
    engine::DeviceSettings::Reset();
    if (summary)
        *summary = result;
    return status;
}

}  // namespace nomfare
