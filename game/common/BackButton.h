#pragma once
// The device's back button (Escape on a desktop, the browser's back in a page, a phone's back
// key) hands its presses to the screen navigation, which closes the open popup and goes back to
// the main menu, or quits on a second press there. Read at the start of each frame, before any
// screen updates, so the press is handled once, by the navigation alone, while the debug options
// panel, which takes the back key for itself when it is open, stays out of the way.

#include "engine/core/World.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Controllers {

class BackButton : public engine::WorldService, public engine::LoopSystem {
public:
    // Right after the platform's input has been read for the frame.
    static constexpr int kLoopOrder = -800;

    // Starts routing the world's back presses to the navigation.
    static void Install(engine::World& world) { world.Service<BackButton>(); }

    int Order() const override { return kLoopOrder; }
    void OnFrameStart(engine::World& world) override;

    // Back presses handed to the navigation so far.
    int Presses() const { return _presses; }

private:
    int _presses = 0;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Controllers
