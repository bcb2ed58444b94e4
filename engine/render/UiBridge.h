#pragma once
// Connects the world's UI to the platform and the renderer: each frame it hands the UI the
// screen size and density, the frame's pointer events (the mouse as a mouse pointer, fingers as
// touches, a hovering mouse as moves), the keys the UI reacts to and typed text; and it gives the
// UI's draw list to the renderer, when the world has one. Install it once per world that has a UI.

#include <glm/vec2.hpp>

#include "engine/core/World.h"

namespace engine {

class UiBridge : public WorldService, public LoopSystem {
public:
    // After the platform's input (-900), before the UI delivers it (-800).
    static constexpr int kLoopOrder = -850;
    static UiBridge& Install(World& world);

    int Order() const override { return kLoopOrder; }
    void OnFrameStart(World& world) override;
    void OnRender(World& world) override;

private:
    glm::vec2 _lastMouse{-1, -1};
};

}  // namespace engine
