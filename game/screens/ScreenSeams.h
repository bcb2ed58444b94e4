#pragma once
// What the screens need of the game flow that owns them: the insufficient-funds notice the game
// controller raises when a purchase is refused. The game flow raises it through the world's
// InsufficientFunds(); the HUD's coin counter listens. The seams belong to one world and go with it.

#include "engine/core/World.h"
#include "engine/event/Event.h"

namespace Game::Scripts::UI {

class ScreenSeams : public engine::WorldService {
public:
    // The seams of `world`.
    static ScreenSeams& Of(engine::World& world) { return world.Service<ScreenSeams>(); }
    // The seams of the running world.
    static ScreenSeams& Current() { return Of(engine::World::Current()); }

    // Raised when a purchase is refused for lack of coins.
    engine::Event<> InsufficientFundOccured;

    // Raises InsufficientFundOccured (nothing happens without listeners).
    void InsufficientFunds() const { InsufficientFundOccured.Raise(); }
};

}  // namespace Game::Scripts::UI
