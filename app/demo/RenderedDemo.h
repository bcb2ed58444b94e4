#pragma once
// The rendered engine demo: a window (offscreen where there is no display) showing a lit floor,
// piles of instanced food shapes with 3D tags, a rolling sphere with a trail, bursts of confetti,
// and a canvas with a button, rich text with a link, a joystick and the debug options panel; it
// can write screenshots of chosen frames. The figure scene shows an animated ragdoll figure on a
// floor instead (see FigureScene.h).

#include <string>

namespace engine {
class Window;
}

namespace demo {

struct RenderedDemoOptions {
    int frames = 0;             // frames to run; 0 = until the window closes (600 when offscreen)
    std::string screenshotDir;  // when set, PNGs are written here
    int screenshotEvery = 60;   // a screenshot every this many frames (and of the last frame)
    int width = 540;
    int height = 960;
    bool offscreen = false;  // force the offscreen driver
    // Which scene: "food" (the food piles, rolling ball and canvas) or "figure" (the ragdoll
    // figure, its IK targets and the blending cameras).
    std::string scene = "food";
    // Draw in this window instead of opening one (it must outlive the run).
    engine::Window* window = nullptr;
};

// Runs the demo; returns the process exit code.
int RunRenderedDemo(const RenderedDemoOptions& options);

}  // namespace demo
