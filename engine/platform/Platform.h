#pragma once
// The platform's place in the player loop: at the very start of every frame it reads the window's
// events and turns them into pointers and keys (Input), lifecycle notifications (Lifecycle) and
// screen changes (Screen), and applies requested resolution and vertical-sync changes to the
// window. Without a window (headless runs, tests) it only keeps Input's frame going.

#include <unordered_map>

#include "engine/core/World.h"
#include "engine/platform/Window.h"

union SDL_Event;

namespace engine {

class Input;
class Lifecycle;
class Screen;

class Platform : public LoopSystem {
public:
    static constexpr int kLoopOrder = -1000;

    // Hooks into `world`; `window` may be null (headless) and must outlive this object.
    Platform(World& world, Window* window);
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    int Order() const override { return kLoopOrder; }
    void OnFrameStart(World& world) override;

    Window* GetWindow() const { return _window; }
    bool Headless() const { return _window == nullptr; }

    // The share of the window's pixels the game renders at once a resolution was asked for that
    // the window would not take (1 until then), and the screen size that gives for a drawable:
    // the smaller of the requested size's ratios to the drawable (long side to long side), at most
    // 1, so the picture keeps the window's shape (never stretched) and follows it when resized.
    float RenderScale() const { return _renderScale; }
    static float RenderScaleFor(glm::ivec2 drawable, int requestedWidth, int requestedHeight);
    static glm::ivec2 ScaledSize(glm::ivec2 drawable, float scale);

private:
    void HandleEvent(World& world, const SDL_Event& event);
    glm::vec2 WindowToScreen(float x, float y) const;
    int FingerId(long long sdlFinger, bool create);

    World& _world;
    Window* _window;
    std::unordered_map<long long, int> _fingers;
    bool _followWindowSize = true;
    float _renderScale = 1.0f;
    bool _cursorVisible = true;
};

struct RunOptions {
    // Stop after this many frames (0 = until quit).
    long long maxFrames = 0;
    // Every frame advances the clock by this much (0 = by the real time that passed), which makes
    // recorded runs repeatable.
    double fixedFrameSeconds = 0;
    // Sleep to keep the screen's target frame rate (never in tests).
    bool pace = true;
};

// Runs the world's frames until it asks to quit or the frame budget is spent, then delivers the
// quit notification once. Returns the number of frames run. In a browser the frames run on the
// page's animation frames instead and this call does not return: the page keeps the world alive,
// so whatever must happen at the end belongs in the quit notification (OnApplicationQuit).
long long RunPlayerLoop(World& world, const RunOptions& options = {});

}  // namespace engine
