/*
 * Exercises the client configuration against the device settings store: identity, dates, referral
 * source, flags, version number and advertising id. The tests build a TavGmConfig and compare what
 * its accessors return with what stands under the matching settings key. A second object built
 * over the same store plays the part of a later run. Some inputs are static, such as
 * ApplicationVersion, SimulatePlatform and the advertising id provider, and are set directly by
 * the tests.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/WallClock.h"
#include "gm/core/TavGmConfig.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;

class TavGmConfigTest : public GmTest {};

TEST_F(TavGmConfigTest, FirstRunStoresTheIdentityAndASecondRunReusesIt) {
    // Lives outside the block so that the first run's id can be compared with the second run's
    // after the first object is gone.
    std::string deviceId;
    {
        TavGmConfig config(7, gmtest::kSecret);
        EXPECT_TRUE(config.IsFirstSession());
        deviceId = config.DeviceId();
        EXPECT_FALSE(deviceId.empty());
        EXPECT_EQ(DeviceSettings::GetString("gmDeviceId"), deviceId);
        EXPECT_TRUE(DeviceSettings::HasKey("gmIsFirstTime"));
        // The default of -1 tells a stored 0 from a missing key. The 0 is already stored although
        // this object reported a first session, so the next object will not.
        EXPECT_EQ(DeviceSettings::GetInt("gmIsFirstTime", -1), 0);
        // The test world's clock starts on 2027-01-01.
        EXPECT_EQ(DeviceSettings::GetString("gmInitialLaunchTime"), "01 January 2027");
        EXPECT_EQ(config.UserAge(), 0);
    }
    // A later run on the same device, whose first run was on 28 December 2026; half a day into
    // the 1st of January that is 4 whole days.
    DeviceSettings::SetString("gmInitialLaunchTime", "28 December 2026");
    // A single frame of twelve hours brings the age to 4.5 days. The expected 4 shows that the
    // fraction is dropped and not rounded up.
    world->Step(1, 12 * 3600.0);
    TavGmConfig again(7, gmtest::kSecret);
    EXPECT_FALSE(again.IsFirstSession());
    EXPECT_EQ(again.DeviceId(), deviceId);
    EXPECT_EQ(again.UserAge(), 4);
    EXPECT_EQ(DeviceSettings::GetString("gmInitialLaunchTime"), "28 December 2026");
}

TEST_F(TavGmConfigTest, ASecretKeyNeverReachesTheSettingsStore) {
    TavGmConfig config(7, gmtest::kSecret);
    // Fills gmLastActiveAt before the scan, so that this key has a value to search.
    config.SetLastActiveAt(engine::WallClock::UtcNow());
    EXPECT_EQ(config.SecretKey(), gmtest::kSecret);
    for (const char* key :
         {"gmDeviceId", "gmIsFirstTime", "gmInitialLaunchTime", "gmLastActiveAt", "gmAdvertisingId"}) {
        EXPECT_EQ(DeviceSettings::GetString(key).find(gmtest::kSecret), std::string::npos) << key;
    }
}

TEST_F(TavGmConfigTest, DatesKeepTheirDayAndReadBackOrFallBackToNow) {
    using namespace std::chrono;
    // The time of day must vanish in the text form: 17:03 on the 5th is written as "05 December
    // 2026" and reads back as midnight of that day.
    const auto day = sys_days{year{2026} / 12 / 5} + hours{17} + minutes{3};
    EXPECT_EQ(TavGmConfig::FormatLongDate(day), "05 December 2026");
    EXPECT_EQ(TavGmConfig::ParseDate("05 December 2026"),
              TavGmConfig::DateTime(sys_days{year{2026} / 12 / 5}));
    // Reading is more lenient than writing: a short lower-case month name and the year-first form
    // are accepted too.
    EXPECT_EQ(TavGmConfig::ParseDate("17 dec 2026"), TavGmConfig::DateTime(sys_days{year{2026} / 12 / 17}));
    EXPECT_EQ(TavGmConfig::ParseDate("2026-12-17"), TavGmConfig::DateTime(sys_days{year{2026} / 12 / 17}));
    // "31 February 2026" has the right shape but is no calendar day, and "5 December" lacks the
    // year. Both must give no value instead of a nearby date.
    for (const char* bad : {"", "31 February 2026", "yesterday", "12 Smarch 2026", "5 December"})
        EXPECT_FALSE(TavGmConfig::ParseDate(bad).has_value()) << bad;

    TavGmConfig config(7, gmtest::kSecret);
    DeviceSettings::SetString("gmLastActiveAt", "not a date");
    // An unreadable date and a missing one both read as the current time. Exact equality works
    // because no frame is stepped between the two clock reads.
    EXPECT_EQ(config.LastActiveAt(), engine::WallClock::UtcNow());
    DeviceSettings::DeleteKey("gmLastActiveAt");
    EXPECT_EQ(config.LastActiveAt(), engine::WallClock::UtcNow());
    config.SetLastActiveAt(day);
    EXPECT_EQ(DeviceSettings::GetString("gmLastActiveAt"), "05 December 2026");
}

TEST_F(TavGmConfigTest, StoredValuesUseTheirKeysAndDefaults) {
    TavGmConfig config(7, gmtest::kSecret);
    EXPECT_FALSE(config.RefSource().has_value());
    EXPECT_EQ(config.GetNonEmptyRefSource(), "Organic");
    // An empty source is treated like a missing one, so callers of GetNonEmptyRefSource get
    // "Organic" in both cases.
    config.SetRefSource(std::string());
    EXPECT_EQ(config.GetNonEmptyRefSource(), "Organic");
    config.SetRefSource(std::string("campaign-x"));
    EXPECT_EQ(DeviceSettings::GetString("gmRefSource"), "campaign-x");
    EXPECT_EQ(config.GetNonEmptyRefSource(), "campaign-x");
    // Passing nullopt removes the key instead of leaving an old or empty text behind.
    config.SetRefSource(std::nullopt);
    EXPECT_FALSE(DeviceSettings::HasKey("gmRefSource"));

    EXPECT_FALSE(config.IsPushTokenSent());
    config.SetIsPushTokenSent(true);
    EXPECT_EQ(DeviceSettings::GetInt("gmIsPushTokenSent"), 1);
    // A stored 2 reads as false, so these flags are not a plain test for non-zero.
    DeviceSettings::SetInt("gmIsAttributionUpdated", 2);
    EXPECT_FALSE(config.IsAttributionUpdated());
    EXPECT_EQ(config.Environment(), 3);
    EXPECT_EQ(config.PlatformId(), 0);
    // The same config object goes from 0 to 2, which shows that the simulated platform is read on
    // each call and not kept from construction.
    TavGm::SimulatePlatform = 2;
    EXPECT_EQ(config.PlatformId(), 2);
}

TEST_F(TavGmConfigTest, ClientVersionIsTheVersionTextAsAPlainNumber) {
    TavGmConfig config(7, gmtest::kSecret);
    // The whole text has to be one number. "1.4.2" gives 0 and not 1.4, and so do an empty text
    // and one with a leading letter.
    const std::vector<std::pair<std::string, float>> cases = {{"1.4", 1.4f},   {"2", 2.0f}, {"0.95", 0.95f},
                                                              {"1.4.2", 0.0f}, {"", 0.0f},  {"v1", 0.0f}};
    for (const auto& [text, value] : cases) {
        // The config was built before this assignment, so ClientVersion must read the static text
        // at the time of the call.
        TavGmConfig::ApplicationVersion = text;
        EXPECT_FLOAT_EQ(config.ClientVersion(), value) << text;
    }
    EXPECT_TRUE(LogHas("is not a plain decimal number"));
    // The text is static and would otherwise carry the last table row into later tests.
    TavGmConfig::ApplicationVersion.clear();
}

TEST_F(TavGmConfigTest, OnlyAUsableAdvertisingIdIsStoredAndAnnounced) {
    int announced = 0;
    // Subscribed before any config is built, because the id is already received by the time the
    // constructor returns.
    TavGmConfig::AdvertisingIdReceived.Add([&] { ++announced; });
    {
        engine::sdk::AdvertisingId::UseProvider(
            std::make_shared<gmtest::FixedAdvertisingId>("00000000-0000-0000-0000-000000000000"));
        TavGmConfig config(7, gmtest::kSecret);
        EXPECT_TRUE(config.IsAdvertisingIdReceived());
        // The "?" would appear if no answer had been stored. An empty text therefore means that an
        // answer came but held no usable id.
        EXPECT_EQ(config.AdvertisingId().value_or("?"), "");
        EXPECT_EQ(announced, 0);
    }
    {
        engine::sdk::AdvertisingId::UseProvider(nullptr);  // the desktop: none at all
        TavGmConfig config(7, gmtest::kSecret);
        EXPECT_TRUE(config.IsAdvertisingIdReceived());
        EXPECT_EQ(config.AdvertisingId().value_or("?"), "");
        EXPECT_EQ(announced, 0);
    }
    engine::sdk::AdvertisingId::UseProvider(std::make_shared<gmtest::FixedAdvertisingId>("ad-123"));
    TavGmConfig config(7, gmtest::kSecret);
    EXPECT_EQ(config.AdvertisingId().value_or(""), "ad-123");
    // The count is cumulative over the three configs, so 1 means that only the usable id was
    // announced.
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(LogHas("Advertising Id Received. Id: ad-123, TrackingEnabled: True"));
}

}  // namespace
}  // namespace TavloGM
