#pragma once
// The game's start-up: picks the data folder, starts the game-management service in-process unless
// one is named, builds the level templates and the persistent scene, and runs the player loop in a
// window (offscreen without a display) or headless, until the window closes or a bound is reached.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace nomfare {

struct GameOptions {
    bool headless = false;       // no window: simulate the frames only
    bool offscreen = false;      // force the offscreen driver
    bool autoplay = false;       // a bot steers the player
    int levels = 0;              // stop once this many levels are completed (0 = no bound)
    int frames = 0;              // stop after this many frames (0 = no bound; 600 offscreen)
    std::string screenshotDir;   // PNGs written here when set (not headless)
    int screenshotEvery = 100;   // frames between screenshots (and the last frame)
    std::string dataDir;         // the data folder; empty = the per-user default
    std::string serviceUrl;      // the game-management service; empty = the local one in-process
    std::string deploymentFile;  // JSON deployment settings for a named service (game id, key, ...)
    std::string contentDir;      // the level files; empty = the built-in content folder
    int width = 540;
    int height = 960;
    // Seconds per frame; 0 = real time in a window, 1/60 headless, offscreen or recorded.
    double frameSeconds = 0;
    int startLevel = 0;             // play from this player level (0 = the stored one)
    bool fakeCursor = false;        // the recording cursor instead of the system one (window only)
    bool recordFrameTimes = false;  // keep the CPU time of every frame in the summary
    // The game's random numbers start from this seed, so a bot run can be played again exactly;
    // unset, the device picks one (and the run's log names it).
    std::optional<std::uint32_t> seed;
    // Called at the end of every frame with the world and the frame's number (tests, tools).
    std::function<void(engine::World&, long long frame)> onFrame;
};

struct GameSummary {
    long long frames = 0;
    int levelsCompleted = 0;
    int levelsStarted = 0;
    int playerLevel = 0;
    long long coins = 0;
    long long coinsEarned = 0;  // every rise of the balance during the run
    long long coinsSpent = 0;   // every fall of the balance during the run
    int mouthLevel = 0;
    int speedLevel = 0;
    int capacityLevel = 0;
    std::vector<double> levelSeconds;     // game time of each level that ended, in order
    std::vector<double> frameCpuSeconds;  // the main thread's CPU time per frame, when recorded
};

// The median and the 99th percentile (nearest rank) of a list of durations; zero when empty.
struct FrameTimeStats {
    double median = 0;
    double p99 = 0;
};
FrameTimeStats SummarizeFrameTimes(std::vector<double> seconds);

// Runs the game; returns the process exit code. `summary`, when given, receives what happened.
int RunGame(const GameOptions& options, GameSummary* summary = nullptr);

}  // namespace nomfare
