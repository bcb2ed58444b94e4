#pragma once
// The headless engine demo: drives the player loop with a fixed frame length, without a window,
// and logs what its routines and tweens did along the way.

namespace demo {

struct HeadlessDemoOptions {
    int frames = 180;                  // frames to run
    double frameSeconds = 1.0 / 60.0;  // fixed real length of each frame
};

// Runs the demo to its end; returns the process exit code (0 when everything happened as planned).
int RunHeadlessDemo(const HeadlessDemoOptions& options = {});

}  // namespace demo
