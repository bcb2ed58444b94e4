// nomfare-demo: the engine's demo executable. By default it opens a window (offscreen where there
// is no display) and renders a small scene; --headless runs the routines and tweens demo without
// any window or GL context.

#include <CLI/CLI.hpp>

#include "app/demo/HeadlessDemo.h"
#include "app/demo/RenderedDemo.h"
#include "engine/base/Version.h"

// Options parse straight into the fields of `rendered`, except the frame count, which both demos
// share and which is handed on after parsing. The window, screenshot and scene options are
// accepted with --headless but have no effect there.
int main(int argc, char** argv) {
    CLI::App app{"Nomfare engine demo"};
    app.set_version_flag("--version", engine::VersionLine("nomfare-demo"),
                         "Print the program's version and exit");
    bool headless = false;
    // Stays 0 when --frames is not given; the PositiveNumber check keeps a user from passing 0, so
    // 0 can stand for "not given".
    int frames = 0;
    demo::RenderedDemoOptions rendered;
    app.add_flag("--headless", headless, "Run the player loop without a window");
    app.add_option("--frames", frames, "Number of frames to run")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", rendered.screenshotDir, "Folder to write PNG screenshots into");
    app.add_option("--screenshot-every", rendered.screenshotEvery,
                   "Frames between screenshots (the last frame is always taken)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--width", rendered.width, "Window width in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", rendered.height, "Window height in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--scene", rendered.scene,
                   "Scene of the rendered demo: food (food piles, rolling ball, canvas) or figure (ragdoll "
                   "figure with "
                   "idle/run animation, hands reaching moving targets and two blending cameras; keys R "
                   "ragdoll, Space run, C camera)")
        ->check(CLI::IsMember({"food", "figure"}));
    app.add_flag("--offscreen", rendered.offscreen, "Render offscreen even where a display exists");
    // Returns from main with CLI11's exit code on a bad argument, --help or --version, so neither
    // demo starts.
    CLI11_PARSE(app, argc, argv);

    if (headless) {
        demo::HeadlessDemoOptions options;
        // Without --frames the headless demo keeps its own default count.
        if (frames > 0)
            options.frames = frames;
        return demo::RunHeadlessDemo(options);
    }
    // A 0 is passed on as it is, since the rendered demo reads it as "until the window closes".
    rendered.frames = frames;
    return demo::RunRenderedDemo(rendered);
}
