#pragma once
// A test world with the stat store's device settings kept in a temporary data folder, so stored
// values are checked through the real database and a "restart" reopens it.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/ClassState.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/stats/PlayerStats.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/log/TavLog.h"
#include "tests/engine/storage/TempFolder.h"

namespace game_testing {

class StatStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ClassState::ResetAll();
        TavloLog::TavLog::IsDebugModeOn = true;
        engine::DataFolder::Set(folder.Path());
        engine::DeviceSettings::Reset();
    }
    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        engine::ClassState::ResetAll();
        TavloLog::TavLog::IsDebugModeOn = false;
        engine::DeviceSettings::Reset();
        engine::DataFolder::Reset();
    }

    // Closes the database, as a process exit does; the next use reopens the same file.
    void Restart() {
        Plugins::OrvStats::PlayerStats::Reset();
        engine::DeviceSettings::Reset();
    }

    engine::testing::TempFolder folder;
    engine::testing::TestWorld world{0.1};
};

}  // namespace game_testing
