// nomfare: the game. Opens a window (offscreen where there is no display); --headless simulates
// without one, --autoplay lets a bot play.

#include <CLI/CLI.hpp>

#include "app/nomfare/GameApp.h"

int main(int argc, char** argv) {
    CLI::App app{"Nomfare"};
    nomfare::GameOptions options;
    app.add_flag("--headless", options.headless, "Simulate the game without a window");
    app.add_flag("--offscreen", options.offscreen, "Render offscreen even where a display exists");
    app.add_flag("--autoplay", options.autoplay, "Let a bot play");
    app.add_option("--levels", options.levels, "Stop after this many completed levels")
        ->check(CLI::PositiveNumber);
    app.add_option("--frames", options.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", options.screenshotDir, "Folder to write PNG screenshots into");
    app.add_option("--screenshot-every", options.screenshotEvery,
                   "Frames between screenshots (the last frame is always taken)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", options.dataDir, "Folder for the game's settings and data");
    app.add_option("--service-url", options.serviceUrl,
                   "Game-management service address (default: a local one started in-process)");
    app.add_option("--deployment", options.deploymentFile,
                   "JSON file with the deployment settings (game id, secret key, version, service address)")
        ->check(CLI::ExistingFile);
    app.add_option("--content", options.contentDir,
                   "Folder with the game's content (levels/, gm-service.json)");
    app.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--level", options.startLevel, "Play from this player level (default: the stored one)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--fake-cursor", options.fakeCursor,
                 "Show the recording cursor instead of the system one (Space swaps, K and L pick)");
    app.add_flag("--frame-times", options.recordFrameTimes,
                 "Report the median and 99th percentile of the CPU time per frame");
    CLI11_PARSE(app, argc, argv);
    return nomfare::RunGame(options);
}
