#pragma once
// What each upgrade level does to the character, in one place for the character that applies it
// and the upgrade cards that show it: the mouth grows by 5 and the speed by 1 per level, the belly
// holds 20 per level. Every attribute stops at the stat's ceiling of 100.

#include <algorithm>

namespace Game::Scripts::Models {

struct UpgradeEffects {
    static constexpr float MouthSizePerLevel = 5.0f;
    static constexpr float SpeedPerLevel = 1.0f;
    static constexpr float CapacityPerLevel = 20.0f;
    // Speed at upgrade level 0: level 1 gives the initial speed of 12.
    static constexpr float SpeedBase = 11.0f;
    static constexpr float StatCeiling = 100.0f;

    static constexpr float MouthSizeAt(int level) { return std::min(StatCeiling, level * MouthSizePerLevel); }
    static constexpr float SpeedAt(int level) {
        return std::min(StatCeiling, SpeedBase + level * SpeedPerLevel);
    }
    static constexpr float CapacityAt(int level) { return std::min(StatCeiling, level * CapacityPerLevel); }
};

}  // namespace Game::Scripts::Models
