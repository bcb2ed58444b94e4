// nomfare: the game. Opens a window (offscreen where there is no display); --headless simulates
// without one, --autoplay lets a bot play.

#include <CLI/CLI.hpp>

#include "app/nomfare/ConsoleLog.h"
#include "app/nomfare/GameApp.h"
#include "engine/base/Version.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"

// Turns the command line into GameOptions and hands them to RunGame, whose result becomes the exit
// status. Parsing comes first and can end the program by itself. Then the data folder is chosen,
// the log is opened in it and the saved profile is cleared if asked; this order matters because
// the later steps work in the folder set before them.
int main(int argc, char** argv) {
    CLI::App app{"Nomfare: steer the head, swallow the food, buy upgrades, move on to the next level."};
    // Options copy these defaults at the moment they are added, so this has to precede every
    // add_option. The help then shows the initial values of the GameOptions fields, with no second
    // list to keep in step.
    app.option_defaults()->always_capture_default();
    app.set_version_flag("--version", engine::VersionLine("nomfare"), "Print the program's version and exit");
    nomfare::GameOptions options;
    bool verbose = false;
    bool reset = false;
    app.add_flag("--headless", options.headless, "Simulate the game without a window");
    app.add_flag("--offscreen", options.offscreen,
                 "Render offscreen even where a display exists (the default without a display)");
    app.add_flag("--autoplay", options.autoplay, "Let a bot play");
    app.add_option("--levels", options.levels, "Stop after this many completed levels (0: no bound)")
        ->check(CLI::NonNegativeNumber);
    app.add_option(
           "--frames", options.frames,
           "Stop after this many frames (0: no bound in a window; 600 offscreen unless --levels is set)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", options.screenshotDir,
                   "Folder to write PNG screenshots into (add it on a machine without a display)");
    app.add_option("--screenshot-every", options.screenshotEvery,
                   "Frames between screenshots (the last frame is always taken)")
        ->check(CLI::NonNegativeNumber);
    // Only the help text gets the default folder's path; the field itself is left alone, so the
    // check for an empty dataDir after parsing can still tell whether the option was given.
    app.add_option("--data-dir", options.dataDir, "Folder for the saved profile, settings and log file")
        ->default_str(engine::DataFolder::DefaultFolder().string());
    app.add_flag("--reset", reset,
                 "Clear the saved profile in the data folder before starting (asks nothing)");
    app.add_option("--service-url", options.serviceUrl,
                   "Game-management service address (empty: a local one started in-process)");
    // A missing path or a directory fails the parse; the content of the file is not looked at
    // here.
    app.add_option("--deployment", options.deploymentFile,
                   "JSON file with the deployment settings (game id, secret key, version, service address)")
        ->check(CLI::ExistingFile);
    app.add_option("--content", options.contentDir,
                   "Folder with the game's content (levels/, gm-service.json)");
    // Both ends of the range are accepted: 16 and 8192 pass, 15 ends the program with a parse
    // error.
    app.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--level", options.startLevel, "Play from this player level (0: the stored one)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--fake-cursor", options.fakeCursor,
                 "Show the recording cursor instead of the system one (Space swaps, K and L pick)");
    app.add_flag("--frame-times", options.recordFrameTimes,
                 "Report the median and 99th percentile of the CPU time per frame");
    app.add_option(
        "--seed", options.seed,
        "Start the game's random numbers from this seed (0 to 4294967295), so a bot run with "
        "the same options plays the same way again (unset: the device picks one; the log names it)");
    app.add_flag("--verbose", verbose,
                 "Show every log line on the terminal, not only warnings, errors and the game's");
    app.footer(
        "Saves live in the data folder (" + engine::DataFolder::DefaultFolder().string() +
        " unless --data-dir names another); --reset starts a fresh player there. Every log line of a run "
        "goes to " +
        nomfare::ConsoleLog::FileName +
        " in the data folder. Escape is the back button, F1 the debug options.");
    // Returns from main on --help, --version or a bad argument, with status 0 for the first two.
    // Nothing below has run by then, so --reset next to a mistyped option clears nothing.
    CLI11_PARSE(app, argc, argv);

    if (!options.dataDir.empty())
        engine::DataFolder::Set(options.dataDir);
    // Lives until main returns, so it outlasts the whole of RunGame.
    nomfare::ConsoleLog log(engine::DataFolder::Get(), verbose);
    if (reset) {
        engine::DeviceSettings::Reset();
        engine::DeviceSettings::DeleteAll();
        // Saving has to follow DeleteAll, so that the emptied settings are what gets stored.
        engine::DeviceSettings::Save();
        engine::DeviceSettings::Reset();
        engine::Log::Infof("nomfare: the saved profile in {} is cleared", engine::DataFolder::Get().string());
    }
    return nomfare::RunGame(options);
}
