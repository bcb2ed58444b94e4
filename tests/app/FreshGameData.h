#pragma once
// Tests that run the whole game in their process: each gets a fresh data folder, and the state the
// game keeps at class level (the player's stats, the device settings, the data folder) is reset
// after each test so the next one starts as a first launch.

#include <gtest/gtest.h>

#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "game/stats/PlayerStats.h"
#include "tests/engine/storage/TempFolder.h"

namespace apptest {

template <typename Base = ::testing::Test>
class FreshGameData : public Base {
protected:
    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        engine::DeviceSettings::Reset();
        engine::DataFolder::Reset();
    }
    engine::testing::TempFolder data;
};

}  // namespace apptest
