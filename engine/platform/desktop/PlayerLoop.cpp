// Desktop backend of the player loop: frames back to back on the main thread, paced by sleeping
// to the screen's target frame rate.

#include <chrono>
#include <thread>

#include "engine/platform/Lifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"

namespace engine {

long long RunPlayerLoop(World& world, const RunOptions& options) {
    using clock = std::chrono::steady_clock;
    long long frames = 0;
    auto last = clock::now();
    while (!world.QuitRequested() && (options.maxFrames <= 0 || frames < options.maxFrames)) {
        const auto frameStart = clock::now();
        const double elapsed = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        world.Step(options.fixedFrameSeconds > 0 ? options.fixedFrameSeconds : elapsed);
        ++frames;
        if (options.pace) {
            const double interval = world.Service<Screen>().FrameInterval();
            if (interval > 0)
                std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(interval));
        }
    }
    world.Service<Lifecycle>().Quit(world);
    return frames;
}

}  // namespace engine
