#include "game/economy/EconomyController.h"

#include <cmath>

#include "game/flow/GameConfig.h"

namespace Game::Scripts::Economy {

namespace {

// Kept out of line and apart so the multiply and the add each round to float (no fused
// multiply-add), as the price table expects.
[[gnu::noinline]] float Raise(float price) {
    volatile float increase = price * 0.2f;
    return price + increase;
}

}  // namespace

float EconomyController::GetUpgradePrice(int upgradeLevel) const {
    // Each level's price follows from the previous one; walked upwards instead of recursing, which
    // gives the same floats without a call depth that grows with the level.
    float price = static_cast<float>(Models::GameConfig::InitialUpgradePrice);
    for (int level = 2; level <= upgradeLevel && std::isfinite(price); ++level)
        price = Raise(price);
    return price;
}

}  // namespace Game::Scripts::Economy
