#pragma once
// The OpenGL ES 3 renderer. Hooked into the world's render phase, it draws every enabled camera
// (sky, lit meshes in instanced batches, blob shadows, transparent meshes, particles, trails),
// then the UI draw lists handed to RenderScene, into an offscreen target of the Screen's size,
// then shows that target in the window. Screenshots read the same target, so they work on the
// offscreen driver too. The target is multisampled (4x) where the context offers it, resolved
// before it is shown or read; where it does not, frames are drawn without. Draw calls are counted
// per frame (RenderScene::LastFrameStats).

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/RenderScene.h"

namespace engine {

class Window;

class Renderer : public LoopSystem {
public:
    static constexpr int kLoopOrder = 1000;

    // The window's GL context must be current; both world and window must outlive the renderer.
    Renderer(World& world, Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int Order() const override { return kLoopOrder; }
    void OnRender(World& world) override;

    // Draws the world now and shows it (what the render phase does each frame).
    void RenderFrame();
    static constexpr int kDefaultSamples = 4;
    // Samples per pixel to ask for from the next frame (0 or 1: none); the context may offer fewer.
    void SetSamples(int samples);
    // Samples per pixel in use (0: not multisampled).
    int Samples() const;

    // Whether to show each frame in the window (off: draw only into the target, e.g. benchmarks).
    void SetPresent(bool present) { _present = present; }

    // The next rendered frame is written to this PNG file.
    void RequestScreenshot(std::string path);
    // The last rendered frame's pixels (top row first).
    Image CaptureFrame() const;
    bool SaveScreenshot(const std::string& path) const { return CaptureFrame().WritePng(path); }

    const RenderStats& LastFrameStats() const;
    glm::ivec2 TargetSize() const;

private:
    struct Impl;
    World& _world;
    Window& _window;
    std::unique_ptr<Impl> _impl;
    std::string _pendingScreenshot;
    bool _present = true;
};

}  // namespace engine
