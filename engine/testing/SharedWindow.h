#pragma once
// One offscreen window of each size for a whole test program, never closed: opening the GL driver
// for every test is slow, and closing the last context unloads the driver before the leak checker
// can name its allocations. Null, with the reason in `error`, where no window can be made.
// Programs that use it link engine_platform.

#include <map>
#include <string>
#include <utility>

#include "engine/platform/Window.h"

namespace engine::testing {

inline Window* SharedOffscreenWindow(int width, int height, std::string& error) {
    struct Made {
        Window* window = nullptr;
        std::string error;
    };
    // Never destroyed, so the windows stay reachable for the leak checker at exit.
    static auto& windows = *new std::map<std::pair<int, int>, Made>();
    auto [made, fresh] = windows.try_emplace({width, height});
    if (fresh) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.offscreen = true;
        options.resizable = false;
        made->second.window = Window::Create(options, &made->second.error).release();
    }
    error = made->second.error;
    return made->second.window;
}

}  // namespace engine::testing
