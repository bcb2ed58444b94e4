#pragma once
// The HUD's row of three upgrade buttons (mouth, speed, capacity) built in code: each a rounded
// card with its name, the level line, and the price over a coin badge. The row carries the
// UpgradeController; the buttons start hidden.

#include "engine/core/GameObject.h"
#include "game/economy/UpgradeController.h"

namespace Game::Scripts::Economy {

struct UpgradeButtonsView {
    // Builds the row under `parent` (a UI element), anchored to the bottom centre.
    static UpgradeController* Build(engine::GameObject* parent);
};

}  // namespace Game::Scripts::Economy
