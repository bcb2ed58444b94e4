#pragma once
// What the screens need of the game flow that owns them: the insufficient-funds notice the game
// controller raises when a purchase is refused. The game controller raises it through
// InsufficientFunds(); the HUD's coin counter listens.

#include "engine/event/Event.h"

namespace Game::Scripts::UI {

struct ScreenSeams {
    // Raised when a purchase is refused for lack of coins.
    static inline engine::Event<> InsufficientFundOccured;

    // Raises InsufficientFundOccured (nothing happens without listeners).
    static void InsufficientFunds() { InsufficientFundOccured.Raise(); }

    // Drops every listener (tests start from a clean slate).
    static void Reset() { InsufficientFundOccured.Clear(); }
};

}  // namespace Game::Scripts::UI
