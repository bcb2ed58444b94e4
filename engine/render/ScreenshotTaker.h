#pragma once
// Asks the renderer for a PNG of every few frames and of the last frame of a bounded run, named
// "frame_NNNNN.png" by frame number in a folder.

#include <string>

#include "engine/core/World.h"

namespace engine {

class Renderer;

class ScreenshotTaker : public LoopSystem {
public:
    // `every` ≤ 0 takes only the last frame; `lastFrame` ≤ 0 means the run has no last frame.
    ScreenshotTaker(Renderer& renderer, std::string dir, int every, long long lastFrame);
    // Just before the renderer draws, so the request is served in the same frame.
    int Order() const override;
    void OnRender(World& world) override;

private:
    Renderer& _renderer;
    std::string _dir;
    int _every;
    long long _last;
};

}  // namespace engine
