/*
 * Runs the game from options to exit status. RunGame resets process-wide state, seeds the random
 * numbers, settles the service and window, then builds a world in an inner scope and hands it to
 * the player loop. RunWatch listens to game events during the loop, QuitWhenDone reads it to end
 * the run, and its counts become the summary that decides the status. Objects the world or its
 * handlers refer to are declared before it, so they outlive it; systems that live shorter are
 * removed from it first.
 */
#include "app/nomfare/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

#include <fmt/format.h>

#include "app/nomfare/AnswerWait.h"
#include "app/nomfare/AutoplayBot.h"
#include "app/nomfare/ContentPath.h"
#include "app/nomfare/DefaultService.h"
#include "app/nomfare/GameScene.h"
#include "app/nomfare/LevelPrefabs.h"
#include "app/nomfare/RunSteps.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/debug/DebugPanel.h"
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
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace nomfare {
namespace {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;

// The main thread's CPU time of every frame, from one frame's start to the next (sleeps while
// pacing the frame rate are not CPU time).
class FrameTimer : public engine::LoopSystem {
public:
    // Keeps a reference to the caller's vector, which must outlive the timer; RunLoop passes the
    // summary's own vector, so samples land there directly.
    explicit FrameTimer(std::vector<double>& out) : _out(out) {}
    // This and FrameObserver take the two ends of the order range, so systems with ordinary orders
    // fall between them.
    int Order() const override { return std::numeric_limits<int>::min(); }
    void OnFrameStart(engine::World&) override {
        const double now = ThreadCpuSeconds();
        // The first frame has no earlier reading to subtract, so a run of 100 frame starts gives
        // 99 samples.
        if (_last >= 0)
            _out.push_back(now - _last);
        _last = now;
    }

private:
    static double ThreadCpuSeconds() {
        timespec time{};
        // Counts the calling thread alone: work done on other threads does not show up in these
        // samples.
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
    // Refers to the caller's function object without copying it, so the options must outlive the
    // loop.
    const std::function<void(engine::World&, long long)>& _observe;
};

std::filesystem::path LevelFolder(const GameOptions& options) {
    return ContentPath(options.contentDir, "levels");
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
    // The number of levels to complete before quitting; zero or less means no such bound.
    int bound = 0;
    double levelStart = 0;
    std::vector<double> levelSeconds;
    long long earned = 0;
    long long spent = 0;
    // Install's three tokens in the order they were added; Uninstall picks them by index.
    std::vector<engine::EventToken> tokens;
    // Held so that the stat is still there when Uninstall removes the handler from it.
    std::shared_ptr<Orvane::Plugins::OrvStats::Models::BaseStat> currency;
    engine::EventToken currencyToken;
    int lastBalance = 0;
    engine::Ref<TavloNavigation::PanelManager> panels;
    engine::Ref<TavloNavigation::PopupManager> popups;
    engine::EventToken panelToken{}, popupToken{};
    engine::Ref<engine::debug::DebugPanel> debugPanel;
    std::vector<std::pair<std::shared_ptr<Orvane::Plugins::OrvStats::Models::BaseStat>, engine::EventToken>>
        settings;
    engine::EventToken debugToken{};

    // The handlers capture this object's address, so it must neither move nor die before
    // Uninstall. A subscription added here goes after the existing ones, or the indices in
    // Uninstall shift.
    void Install(engine::World& world) {
        tokens.push_back(InGameController::GameStarted.Add([this] {
            ++started;
            // Set anew at each start, so a level's time runs from its own latest start.
            levelStart = engine::Time::TimeSinceStart();
            engine::Log::Infof("nomfare: level {} started", PlayerData::PlayerLevel());
            engine::Log::Infof("nomfare: playing at level {} with {}", PlayerData::PlayerLevel(),
                               ProfileText());
        }));
        tokens.push_back(InGameController::GameEnded.Add([this, &world](bool success) {
            if (success)
                ++completed;
            // Recorded for losses as well as wins, so this list can be longer than the completed
            // count.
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
        // Called once the scene is built. If the stat is not found, nothing is attached and both
        // totals stay at 0.
        currency = PlayerData::Stats().Find(Game::Scripts::Models::StatKeys::CurrencyAmount);
        if (!currency)
            return;
        // The starting balance is the baseline, so coins from earlier runs are not counted as
        // earned. Starting at 120, a change to 150 and then to 110 gives 30 earned and 40 spent.
        lastBalance = PlayerData::CurrencyAmount();
        currencyToken = currency->Changed.Add([this] {
            const int balance = PlayerData::CurrencyAmount();
            if (balance > lastBalance)
                earned += balance - lastBalance;
            else
                spent += lastBalance - balance;
            // Moved along after each change, so that the next difference covers that change alone.
            lastBalance = balance;
        });
    }
    // Names the player's sound and vibration choices as they change, and the end of the first
    // steering lesson.
    void WatchSettings() {
        using Game::Scripts::Models::StatKeys;
        // Pairs each stat's key with the getter that reads it: the key finds the stat to listen
        // to, and the getter supplies the current value when it changes.
        const std::pair<std::string_view, bool (*)()> watched[] = {
            {StatKeys::SoundEnabled, &PlayerData::SoundEnabled},
            {StatKeys::Vibration, &PlayerData::Vibration},
            {StatKeys::TutorialPlayed, &PlayerData::TutorialPlayed}};
        for (const auto& entry : watched) {
            auto stat = PlayerData::Stats().Find(entry.first);
            if (!stat)
                continue;
            // The handler owns a copy of the name and of the getter's pointer, because the local
            // array is gone by the time a setting changes.
            const engine::EventToken token =
                stat->Changed.Add([name = std::string(entry.first), read = entry.second] {
                    engine::Log::Infof("nomfare: {} {}", name, read() ? "on" : "off");
                });
            // Stat and token are stored together, since a token is of use only with the event it
            // came from.
            settings.emplace_back(std::move(stat), token);
        }
    }
    // Names every screen as it opens, so a run's log shows where the player went.
    void WatchScreens(engine::World& world) {
        // These objects are looked up in the world, so the scene has to be built first. One that
        // is not found is skipped here and again in Uninstall.
        debugPanel = world.FindObjectOfType<engine::debug::DebugPanel>();
        if (engine::debug::DebugPanel* panel = debugPanel.Get())
            debugToken = panel->VisibilityChanged.Add([](bool shown) {
                engine::Log::Infof("nomfare: debug options {}", shown ? "shown" : "hidden");
            });
        panels = world.FindObjectOfType<TavloNavigation::PanelManager>();
        popups = world.FindObjectOfType<TavloNavigation::PopupManager>();
        if (TavloNavigation::PanelManager* manager = panels.Get())
            panelToken = manager->ActiveViewChanged.Add(
                [](const std::string& type) { engine::Log::Infof("nomfare: panel {} shown", type); });
        if (TavloNavigation::PopupManager* manager = popups.Get())
            popupToken = manager->Opened.Add(
                [](const std::string& type) { engine::Log::Infof("nomfare: popup {} opened", type); });
    }
    // Detaches the handlers while the world still exists, and needs Install to have run, since it
    // reads three tokens by index. The counters are left alone, so Summarize can follow.
    void Uninstall() {
        for (auto& [stat, token] : settings)
            stat->Changed.Remove(token);
        settings.clear();
        if (engine::debug::DebugPanel* panel = debugPanel.Get())
            panel->VisibilityChanged.Remove(debugToken);
        if (TavloNavigation::PanelManager* manager = panels.Get())
            manager->ActiveViewChanged.Remove(panelToken);
        if (TavloNavigation::PopupManager* manager = popups.Get())
            manager->Opened.Remove(popupToken);
        InGameController::GameStarted.Remove(tokens[0]);
        InGameController::GameEnded.Remove(tokens[1]);
        Game::Scripts::UI::InfoPanel::InfoPanelSet.Remove(tokens[2]);
        if (currency)
            currency->Changed.Remove(currencyToken);
        currency.reset();
    }
    // What the run did and where the player stands now.
    void Summarize(GameSummary& result) const {
        // Fills in the watched counts and the current profile. The frame count and frame times are
        // RunLoop's part and stay untouched.
        result.levelsCompleted = completed;
        result.levelsStarted = started;
        result.playerLevel = PlayerData::PlayerLevel();
        result.coins = PlayerData::CurrencyAmount();
        result.coinsEarned = earned;
        result.coinsSpent = spent;
        result.mouthLevel = PlayerData::MouthUpgradeLevel();
        result.speedLevel = PlayerData::SpeedUpgradeLevel();
        result.capacityLevel = PlayerData::CapacityUpgradeLevel();
        result.levelSeconds = levelSeconds;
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
        // With a bound of 2 and no lost level, the second win gives 2 completed and 2 started, so
        // the run goes on until the third start makes it 3 started.
        if (_watch.Done())
            GetWorld().RequestQuit();
    }
    void OnApplicationPause(bool paused) override {
        if (paused)
            engine::Log::Infof("nomfare: paused at level {} with {}", PlayerData::PlayerLevel(),
                               ProfileText());
    }

private:
    // A reference, so the watch has to outlive the world that owns this component; RunGame
    // declares it first for that reason.
    const RunWatch& _watch;
};

// Lines such as "1: 90.4 s, 2: 75.0 s" for the summary.
std::string LevelTimes(const std::vector<double>& seconds) {
    std::string text;
    // The number is the position in the list, not the player's level: a run begun at level 7 still
    // prints "1:" first, and a lost attempt takes a number of its own.
    for (std::size_t i = 0; i < seconds.size(); ++i)
        text += fmt::format("{}{}: {:.1f} s", i ? ", " : "", i + 1, seconds[i]);
    return text.empty() ? "none" : text;
}

// Starts play at `playerLevel`. A profile that jumps ahead of where it has played gets at least the
// mouth, speed and capacity a player arriving there has, so the jump does not strand it with nothing
// to eat or with a belly too small for the level's food.
void JumpToLevel(int playerLevel, const std::vector<RegisteredLevel>& levels) {
    using Game::Scripts::Models::GameConfig;
    // Stored before the list is checked, so the level changes even when there are no templates to
    // work out upgrades from.
    PlayerData::SetPlayerLevel(playerLevel);
    if (levels.empty())
        return;
    // Levels repeat once the list is used up: with 20 templates, player level 21 gives index 0
    // again. The player level must be at least 1, or the subtraction goes below zero before the
    // unsigned cast; RunGame calls this for positive start levels only.
    const RegisteredLevel& level = levels[static_cast<std::size_t>(playerLevel - 1) % levels.size()];
    // Raises and never lowers: a profile at 4 stays there when 3 is needed.
    auto raise = [playerLevel](const char* what, int current, int needed, void (*set)(int)) {
        if (current >= needed)
            return;
        set(needed);
        engine::Log::Infof("nomfare: {} raised to level {} for level {}", what, needed, playerLevel);
    };
    // The mouth need comes from the level template, while speed and capacity below follow from the
    // player level and their own maximum. The cap keeps a demanding level from asking for more
    // than the game allows.
    raise("mouth", PlayerData::MouthUpgradeLevel(),
          std::min(ArrivalMouthLevel(level), GameConfig::MaxMouthUpgradeLevel),
          &PlayerData::SetMouthUpgradeLevel);
    raise("speed", PlayerData::SpeedUpgradeLevel(),
          ArrivalUpgradeLevel(playerLevel, GameConfig::MaxSpeedUpgradeLevel),
          &PlayerData::SetSpeedUpgradeLevel);
    raise("capacity", PlayerData::CapacityUpgradeLevel(),
          ArrivalUpgradeLevel(playerLevel, GameConfig::MaxCapacityUpgradeLevel),
          &PlayerData::SetCapacityUpgradeLevel);
}

// The world's drawing and screen: a renderer (and the screenshots) in a window, a screen of the
// asked size headless; the game's frame rate either way.
class RunSystems {
public:
    RunSystems(engine::World& world, engine::Window* window, const GameOptions& options, long long frames)
        : _world(world) {
        if (window) {
            _renderer = std::make_unique<engine::Renderer>(world, *window);
            if (!options.screenshotDir.empty()) {
                // Holds on to the renderer, which is why _renderer is declared before _shots:
                // members are destroyed in reverse order, so the screenshots go first.
                _shots = std::make_unique<engine::ScreenshotTaker>(*_renderer, options.screenshotDir,
                                                                   options.screenshotEvery, frames);
                world.AddSystem(_shots.get());
            }
            // The game shows and hides the system cursor through the world's cursor.
            Game::Scripts::Helpers::SystemCursor::Of(world).SetHandler(
                [window](bool visible) { window->SetCursorVisible(visible); });
        } else {
            // Without a window nothing else supplies a size, so both the screen and the UI are
            // told the asked one, and layout still has dimensions to work with.
            world.Service<engine::Screen>().SetResolution(options.width, options.height, false);
            engine::ui::UiSystem::Of(world).SetScreen(options.width, options.height, 160);
        }
        world.Service<engine::Screen>().SetTargetFrameRate(60);
    }
    ~RunSystems() {
        // The world holds a plain pointer to the screenshot system, so it is taken out before the
        // member is destroyed. This needs the world to be alive still, hence the order of
        // declarations in RunGame.
        if (_shots)
            _world.RemoveSystem(_shots.get());
    }
    RunSystems(const RunSystems&) = delete;
    RunSystems& operator=(const RunSystems&) = delete;

private:
    engine::World& _world;
    std::unique_ptr<engine::Renderer> _renderer;
    std::unique_ptr<engine::ScreenshotTaker> _shots;
};

// Registers the character and level templates and names the levels in play order in `scene`.
std::vector<RegisteredLevel> LoadLevels(const GameOptions& options, const engine::Window* window,
                                        SceneOptions& scene) {
    Game::Scripts::Character::CharacterPrefabs::Register();
    std::vector<RegisteredLevel> levels = RegisterLevels(LevelFolder(options));
    // The scene gets the names alone, in the same order as the returned records, so an index into
    // one fits the other.
    for (const RegisteredLevel& level : levels)
        scene.levels.push_back(level.name);
    scene.rendered = window != nullptr;
    scene.fakeCursor = options.fakeCursor;
    return levels;
}

// Runs the player loop, with the frame timer and the run's frame observer when asked for; returns
// the number of frames run.
long long RunLoop(engine::World& world, const GameOptions& options, const engine::RunOptions& run,
                  GameSummary& result) {
    // The timer, the observer and the answer wait are locals whose addresses go to the world, so
    // each one added is removed again before this function returns.
    FrameTimer timer(result.frameCpuSeconds);
    if (options.recordFrameTimes)
        world.AddSystem(&timer);
    FrameObserver observer(options.onFrame);
    if (options.onFrame)
        world.AddSystem(&observer);
    // On simulated time the service's answers take none of it (see AnswerWait).
    AnswerWait answers;
    // Tests the settled loop options rather than the asked frame length, because LoopOptions may
    // have chosen a fixed step by itself.
    const bool simulated = run.fixedFrameSeconds > 0;
    if (simulated)
        world.AddSystem(&answers);
    const long long frames = engine::RunPlayerLoop(world, run);
    if (simulated)
        world.RemoveSystem(&answers);
    if (options.recordFrameTimes)
        world.RemoveSystem(&timer);
    if (options.onFrame)
        world.RemoveSystem(&observer);
    return frames;
}

}  // namespace

// Takes its own copy because it sorts, so the caller's samples keep their frame order. No samples
// gives default stats.
FrameTimeStats SummarizeFrameTimes(std::vector<double> seconds) {
    FrameTimeStats stats;
    if (seconds.empty())
        return stats;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // An even count has no middle sample, so the two nearest are averaged: 1, 2, 3 and 10 give
    // 2.5.
    stats.median = n % 2 ? seconds[n / 2] : 0.5 * (seconds[n / 2 - 1] + seconds[n / 2]);
    // Nearest rank: the smallest value with at least 99% of the frames at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    // Ranks count from 1 and indices from 0. With 150 samples, 0.99 * 150 = 148.5 rounds up to
    // rank 149, index 148; with fewer than 100 samples the result is the largest one.
    stats.p99 = seconds[std::max<std::size_t>(rank, 1) - 1];
    return stats;
}

// Reads the deployment file if one is named, then fills the blanks. A file that fails to load ends
// the run instead of falling back to the defaults.
bool LoadDeployment(const GameOptions& options, TavloGM::TavGmDeploymentSettings& deployment,
                    std::string& error) {
    if (!options.deploymentFile.empty() &&
        !TavloGM::TavGmDeploymentSettings::FromFile(options.deploymentFile, deployment, error))
        return false;
    // Zero and empty strings count as not set, so values from the file are kept and only gaps are
    // filled.
    if (deployment.gameId == 0)
        deployment.gameId = 1;
    if (deployment.applicationVersion.empty())
        deployment.applicationVersion = "1.0";
    if (deployment.storeIdentifier.empty())
        deployment.storeIdentifier = "com.nomfare.game";
    return true;
}

// The address comes from the run's option first, then from the deployment, and last from a default
// service. In the first two cases defaultService stays null although the call succeeds.
bool ConnectGameService(const GameOptions& options, TavloGM::TavGmDeploymentSettings& deployment,
                        std::unique_ptr<DefaultService>& defaultService, std::string& error) {
    if (!options.serviceUrl.empty()) {
        deployment.serviceUrl = options.serviceUrl;
        return true;
    }
    if (!deployment.serviceUrl.empty())
        return true;
    // The call also writes the address into the deployment, so it has to come before the scene is
    // built from it.
    defaultService = StartDefaultService(options.contentDir, deployment, error);
    return defaultService != nullptr;
}

// A headless run succeeds with the window left null, so later code tells the two modes apart by
// the pointer, not by this result.
bool OpenWindow(const GameOptions& options, std::unique_ptr<engine::Window>& window, std::string& error) {
    if (options.headless)
        return true;
    engine::WindowOptions windowOptions;
    windowOptions.title = "Nomfare";
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.offscreen = options.offscreen;
    window = engine::Window::Create(windowOptions, &error);
    // Added to the reason Create has put in the same string, so the user sees both the cause and a
    // way on.
    if (!window)
        error += " (run with --headless to simulate without a window)";
    return window != nullptr;
}

// Succeeds without touching the disk in a headless run, where there is no renderer to take
// screenshots with.
bool PrepareScreenshotFolder(const GameOptions& options, bool windowed, std::string& error) {
    if (options.screenshotDir.empty() || !windowed)
        return true;
    std::error_code ec;
    // A folder that already exists is not an error here. Creating it before the run reports a bad
    // path at once rather than at the first screenshot.
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec)
        error =
            fmt::format("cannot create the screenshot folder {}: {}", options.screenshotDir, ec.message());
    return !ec;
}

// Gives the frame limit for both the loop and the screenshot taker. The fallback applies when
// neither frames nor levels bound an offscreen run; a visible window or a headless run keeps the
// option's value, even 0.
long long FrameBound(const GameOptions& options, const engine::Window* window) {
    if (options.frames <= 0 && options.levels <= 0 && window && window->Offscreen())
        return 600;  // nobody can close an offscreen window
    return options.frames;
}

// Decides how time advances. A positive frame length in the options is always kept; otherwise
// headless, offscreen and screenshot runs get a fixed step, and a visible window without
// screenshots is left at the asked value.
engine::RunOptions LoopOptions(const GameOptions& options, const engine::Window* window, long long frames) {
    engine::RunOptions run;
    run.maxFrames = frames;
    run.fixedFrameSeconds = options.frameSeconds;
    // At this step, 600 frames are 10 seconds of game time however long they take to compute.
    if (run.fixedFrameSeconds <= 0 && (!window || window->Offscreen() || !options.screenshotDir.empty()))
        run.fixedFrameSeconds = 1.0 / 60.0;
    // Independent of the fixed step: a visible window is paced even on simulated time, while
    // headless and offscreen runs go as fast as they can.
    run.pace = window && !window->Offscreen();
    return run;
}

// Logs the totals and returns the process status. Without a level bound the status is 0 however
// the run ended.
int ReportSummary(const GameOptions& options, const GameSummary& result, double seconds) {
    engine::Log::Infof("nomfare: {} frames in {:.1f} s; {} level(s) completed, player level {}",
                       result.frames, seconds, result.levelsCompleted, result.playerLevel);
    engine::Log::Infof("nomfare: coins {} (earned {}, spent {}); upgrades mouth {} speed {} capacity {}",
                       result.coins, result.coinsEarned, result.coinsSpent, result.mouthLevel,
                       result.speedLevel, result.capacityLevel);
    engine::Log::Infof("nomfare: time per level {}", LevelTimes(result.levelSeconds));
    if (options.recordFrameTimes) {
        // Samples are in seconds, hence the factor of 1000 for the log.
        const FrameTimeStats stats = SummarizeFrameTimes(result.frameCpuSeconds);
        engine::Log::Infof("nomfare: frame CPU time median {:.3f} ms, 99th percentile {:.3f} ms",
                           stats.median * 1e3, stats.p99 * 1e3);
    }
    // Reached when something else ended the run first, such as the frame limit: 2 of 3 levels
    // completed gives status 1.
    if (options.levels > 0 && result.levelsCompleted < options.levels) {
        engine::Log::Errorf("nomfare: stopped after {} of {} level(s)", result.levelsCompleted,
                            options.levels);
        return 1;
    }
    return 0;
}

// A failure during setup returns 1 and leaves the caller's summary as it was. Once the world has
// been created the summary is written, though with no level files it holds just its initial
// values.
int RunGame(const GameOptions& options, GameSummary* summary) {
    // Chosen first, so that whatever is stored or loaded later in the run uses this folder.
    if (!options.dataDir.empty())
        engine::DataFolder::Set(options.dataDir);
    engine::DeviceSettings::Reset();
    // A run before this one in the same process may have left class-level handlers behind.
    engine::ClassState::ResetAll();
    // Named in the log either way, so that any run, a bot's in particular, can be played again.
    const std::uint32_t seed = options.seed ? *options.seed : std::random_device{}();
    // Seeded before the world exists, so scene building draws from the same sequence as play. The
    // option is tested for presence, so a given seed of 0 is used and not replaced.
    engine::Random::InitState(seed);
    engine::Log::Infof("nomfare: random seed {}", seed);

    SceneOptions scene;
    std::unique_ptr<DefaultService> defaultService;
    std::unique_ptr<engine::Window> window;
    std::string error;
    // The steps run in this order and stop at the first failure, whose message is the one logged.
    // The window comes after the service, so a bad deployment never opens one.
    if (!LoadDeployment(options, scene.deployment, error) ||
        !ConnectGameService(options, scene.deployment, defaultService, error) ||
        !OpenWindow(options, window, error) || !PrepareScreenshotFolder(options, window != nullptr, error)) {
        engine::Log::Errorf("nomfare: {}", error);
        return 1;
    }

    const long long frames = FrameBound(options, window.get());
    GameSummary result;
    RunWatch watch;  // outlives the world, whose run-bound component reads it
    watch.bound = options.levels;
    int status = 0;
    {
        // The inner scope destroys the world before the watch, window and service declared outside
        // it. Within it, systems goes before platform and platform before world, so each can still
        // reach the world while it is torn down.
        engine::World world;
        engine::Platform platform(world, window.get());
        RunSystems systems(world, window.get(), options, frames);
        const std::vector<RegisteredLevel> levels = LoadLevels(options, window.get(), scene);
        if (levels.empty()) {
            engine::Log::Errorf("nomfare: no level files in {}", LevelFolder(options).string());
            status = 1;
        } else {
            // Installed before the scene is built, so a level start raised during building is
            // already counted.
            watch.Install(world);
            BuildGameScene(world, scene);
            if (options.startLevel > 0)
                JumpToLevel(options.startLevel, levels);
            // The watches find their objects in the built scene and stat store. They come after
            // the level jump, so the balance they start from is the one play begins with.
            watch.WatchCurrency();
            watch.WatchScreens(world);
            watch.WatchSettings();
            if (options.autoplay)
                world.CreateGameObject("Autoplay")->AddComponent<AutoplayBot>();
            world.CreateGameObject("RunBound")->AddComponent<QuitWhenDone>(watch);

            // Wall-clock time of the loop alone, without scene building. On simulated time it can
            // be far shorter than the level times in the same report.
            const auto began = std::chrono::steady_clock::now();
            result.frames = RunLoop(world, options, LoopOptions(options, window.get(), frames), result);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            // Done while the world and its managers are still there to remove handlers from, and
            // before the class-level reset below.
            watch.Uninstall();
            watch.Summarize(result);
            status = ReportSummary(options, result, seconds);
        }
        // Saves also when no level was found. It has to come before the reset of the stats further
        // down, which would otherwise drop unsaved changes.
        Plugins::OrvStats::PlayerStats::SaveDirtyStats();
        // Class-level handlers may point into the world, so they are dropped before it is
        // destroyed.
        engine::ClassState::ResetAll();
    }
    // With the world gone, nothing in it can touch the stats again, and a later run in this
    // process does not inherit this one's profile from memory.
    Plugins::OrvStats::PlayerStats::Reset();
    engine::DeviceSettings::Reset();
    if (summary)
        *summary = result;
    return status;
}

}  // namespace nomfare
