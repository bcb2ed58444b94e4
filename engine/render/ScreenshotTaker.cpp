/*
 * Compares the world's frame count with an interval and a last frame, and leaves a file path with
 * the renderer when either matches.
 */
#include "engine/render/ScreenshotTaker.h"

#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "engine/render/Renderer.h"

namespace engine {

ScreenshotTaker::ScreenshotTaker(Renderer& renderer, std::string dir, int every, long long lastFrame)
    : _renderer(renderer), _dir(std::move(dir)), _every(every), _last(lastFrame) {}

int ScreenshotTaker::Order() const {
    return Renderer::kLoopOrder - 1;
}

void ScreenshotTaker::OnRender(World& world) {
    const long long frame = world.GetClock().frameCount;
    // The check for a positive interval also guards the division. With an interval of 10, frame 20
    // matches and becomes frame_00020.png.
    if ((_every > 0 && frame % _every == 0) || (_last > 0 && frame == _last))
        _renderer.RequestScreenshot(
            (std::filesystem::path(_dir) / fmt::format("frame_{:05d}.png", frame)).string());
}

}  // namespace engine
