/*
 * Checks that the device id is non-empty, repeats on a second request and is kept in the device
 * settings under the engine's identifier key.
 */
#include "runtime/device/DeviceUtility.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/device/DeviceInfo.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"

namespace {

using TavloUtils::DeviceUtility;

TEST(DeviceUtility, UniqueIdIsStableAndStored) {
    // The store goes in before the first id request, because the last check reads the id back
    // through the same settings.
    engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
    const std::string id = DeviceUtility::GetDeviceUniqueId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(DeviceUtility::GetDeviceUniqueId(), id);
    EXPECT_EQ(engine::DeviceSettings::GetString(engine::DeviceInfo::IdentifierKey), id);
    engine::DeviceSettings::Reset();
}

}  // namespace
