/*
 * Binds the shared button logic to one stored player level through template arguments: a reader, a
 * writer and a maximum, fixed at compile time. The template keeps no copy of the level, so each
 * read goes to PlayerData and sees changes made elsewhere. Three empty subclasses supply the
 * arguments, which gives each attribute its own component type.
 */
#pragma once
// The three upgrade buttons: mouth size, speed and capacity, each over its own stored level from 1
// to its maximum.

#include <algorithm>

#include "game/economy/UpgradeButton.h"
#include "game/flow/GameConfig.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Economy {

// A button whose level is one stored player value, clamped to [1, Max].
template <int (*ReadLevel)(), void (*WriteLevel)(int), int Max>
class StoredLevelUpgradeButton : public UpgradeButton {
public:
    static constexpr int MaxLevel = Max;

    int UpgradeLevel() const override { return ReadLevel(); }
    // The write comes first because CheckMaxLevel reads the stored value back. With Max 20, a
    // level of 25 is stored as 20 and then sets the maximum text; 0 is stored as 1.
    void SetUpgradeLevel(int level) override {
        WriteLevel(std::clamp(level, 1, Max));
        CheckMaxLevel();
    }
    // Adds the level limit to the base check: with Max 20, a next level of 20 passes and 21 does
    // not.
    bool CanBeUpgraded() const override {
        return UpgradeButton::CanBeUpgraded() && NextUpgradeLevel() <= Max;
    }
    void Upgrade() override {}
    void CheckMaxLevel() override {
        if (ReadLevel() >= Max)
            SetMaxLevelText();
    }
};

class MouthUpgradeButton : public StoredLevelUpgradeButton<&Models::PlayerData::MouthUpgradeLevel,
                                                           &Models::PlayerData::SetMouthUpgradeLevel,
                                                           Models::GameConfig::MaxMouthUpgradeLevel> {};

class SpeedUpgradeButton : public StoredLevelUpgradeButton<&Models::PlayerData::SpeedUpgradeLevel,
                                                           &Models::PlayerData::SetSpeedUpgradeLevel,
                                                           Models::GameConfig::MaxSpeedUpgradeLevel> {};

class CapacityUpgradeButton : public StoredLevelUpgradeButton<&Models::PlayerData::CapacityUpgradeLevel,
                                                              &Models::PlayerData::SetCapacityUpgradeLevel,
                                                              Models::GameConfig::MaxCapacityUpgradeLevel> {};

}  // namespace Game::Scripts::Economy
