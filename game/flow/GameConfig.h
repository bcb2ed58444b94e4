#pragma once
// The game's tuning constants: upgrade limits, the first upgrade price and the character's starting
// attribute values.

namespace Game::Scripts::Models {

struct GameConfig {
    static constexpr int MaxCapacityUpgradeLevel = 20;
    static constexpr int MaxMouthUpgradeLevel = 20;
    static constexpr int MaxSpeedUpgradeLevel = 20;
    static constexpr int InitialUpgradePrice = 30;
    static constexpr int InitialSpeedValue = 12;
    static constexpr int InitialMouthValue = 5;
    static constexpr int InitialCapacityValue = 20;
};

}  // namespace Game::Scripts::Models
