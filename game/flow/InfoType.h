#pragma once
// The two game situations the HUD's banner announces.

namespace Game::Scripts::UI {

enum class InfoType : int { CapacityFull = 0, NextLevelUnlocked = 1 };

}  // namespace Game::Scripts::UI
