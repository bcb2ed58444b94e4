// nomfare-demo: the engine's demo executable. Until a rendered scene exists, every run is headless.

#include <CLI/CLI.hpp>

#include "app/demo/HeadlessDemo.h"

int main(int argc, char** argv) {
    CLI::App app{"Nomfare engine demo"};
    bool headless = false;
    demo::HeadlessDemoOptions options;
    app.add_flag("--headless", headless, "Run the player loop without a window");
    app.add_option("--frames", options.frames, "Number of frames to run")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);
    (void)headless;  // the only mode so far
    return demo::RunHeadlessDemo(options);
}
