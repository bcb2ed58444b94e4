#pragma once
// The scene's upgrade price rule: the first level costs the initial price and every further level
// costs a fifth more than the one before, in single-precision arithmetic.

#include "runtime/singleton/SingletonBehaviour.h"

namespace Game::Scripts::Economy {

class EconomyController : public TavloUtils::SingletonBehaviour<EconomyController> {
public:
    // The price of reaching `upgradeLevel`, before truncation: 30 below level 2, else the previous
    // level's price p plus p * 0.2 (multiplied first, then added, in floats).
    float GetUpgradePrice(int upgradeLevel) const;

protected:
    void OnAwake() override {}
};

}  // namespace Game::Scripts::Economy
