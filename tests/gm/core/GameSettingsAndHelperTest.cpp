/*
 * Checks how a settings record from the service is merged over a local one, and which answer texts
 * count as a success. The first test builds a fresh local record for each table row, parses the
 * row's JSON, copies it over and compares the getters. The second passes raw text to
 * GetServerResult and checks the returned flag, whether a parsed object came back, and the error
 * log.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gm/core/TavGmGameSettings.h"
#include "gm/core/TavGmHelper.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM {
namespace {

using gmtest::GmTest;

// Subscription, push and legacy marketing all start switched on, so a false after the merge shows
// that the copy overwrote them.
TavGmGameSettings Local() {
    TavGmGameSettings local("com.example.local", /*subscription=*/true, /*legacyMarketing=*/true,
                            /*persistentProgress=*/true);
    local.adjustGiftEvent = "gift-local";
    local.minClientVersion = 1.2f;
    local.pushEnabled = true;
    return local;
}

TEST(TavGmGameSettingsTest, CopyFromTakesPresentValuesAndAlwaysTheSwitches) {
    struct Case {
        const char* name;
        const char* service;
        float minVersion;
        std::string appStoreId;
        std::string gift;
        bool trackProgress;
        bool subscription;
    };
    // The columns after the JSON are the values expected after the merge. Numbers and strings can
    // fall back to the local record but switches cannot: "{}" keeps 1.2 and "gift-local", yet
    // turns subscription from true to false.
    const std::vector<Case> cases = {
        {"empty record", "{}", 1.2f, "com.example.local", "gift-local", false, false},
        {"zero version keeps the local one", R"({"minClientVersion": 0, "trackProgress": true})", 1.2f,
         "com.example.local", "gift-local", true, false},
        {"null strings keep the local ones", R"({"appStoreId": null, "adjustGiftEvent": null})", 1.2f,
         "com.example.local", "gift-local", false, false},
        {"present values replace", R"({"minClientVersion": 1.5, "appStoreId": "123", "adjustGiftEvent": "g",
          "subscriptionEnabled": true})",
         1.5f, "123", "g", false, true},
        {"empty string is present", R"({"appStoreId": ""})", 1.2f, "", "gift-local", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavGmGameSettings merged = Local();
        merged.CopyFrom(TavGmGameSettings::FromJson(engine::ParseJson(c.service).value()));
        EXPECT_FLOAT_EQ(merged.MinClientVersion(), c.minVersion);
        EXPECT_EQ(merged.AppStoreId(), c.appStoreId);
        EXPECT_EQ(merged.AdjustGiftEventToken(), c.gift);
        EXPECT_EQ(merged.TrackProgress(), c.trackProgress);
        EXPECT_EQ(merged.SubscriptionEnabled(), c.subscription);
        // Absent switches are false even when the local record had them on.
        EXPECT_FALSE(merged.PushEnabled());
        EXPECT_EQ(merged.LegacyMarketingEnabled(), false);
        // Local only.
        EXPECT_TRUE(merged.PersistentProgressEnabled);
    }
    // The rows above leave this flag as FromJson gives it. Here the service record holds an
    // explicit false, so a copy that touched the field would show.
    TavGmGameSettings merged = Local();
    TavGmGameSettings service;
    service.PersistentProgressEnabled = false;
    merged.CopyFrom(service);
    EXPECT_TRUE(merged.PersistentProgressEnabled);
}

class TavGmHelperTest : public GmTest {};

TEST_F(TavGmHelperTest, GetServerResultAcceptsOnlyAnObjectWithReturnCodeZero) {
    struct Case {
        const char* text;
        bool success;
        bool hasResult;
        const char* logged;
    };
    // Must be declared before the table and outlive it, because the row stores only the c_str()
    // pointer. The 100 nested arrays exceed the limit of 64 levels.
    const std::string deep =
        R"({"ServerReturnCode": 0, "gameSettings": )" + std::string(100, '[') + std::string(100, ']') + "}";
    // A failed call can still hand back the parsed object: code 3, a missing code and a
    // non-numeric code all do, while an array root or unreadable text does not. The string "0" is
    // accepted. The string "ok" is logged as code 0 and still fails, so the logged number alone
    // does not tell success from failure.
    const std::vector<Case> cases = {
        {R"({"ServerReturnCode": 0, "playerId": 5})", true, true, nullptr},
        {deep.c_str(), false, false,
         "Response refused: field 'gameSettings[0][0][0]...' nests deeper than 64 levels"},
        {R"({"ServerReturnCode": "0"})", true, true, nullptr},
        {R"({"ServerReturnCode": 3})", false, true,
         R"(Server Error! ServerReturnCode: 3 result["ServerReturnCode"] = 3)"},
        {R"({"playerId": 5})", false, true, "Server Error! ServerReturnCode: -1"},
        {R"({"ServerReturnCode": "ok"})", false, true,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = ok)"},
        {R"([0])", false, false, "Server Error! ServerReturnCode: -1"},
        {"<html>down", false, false, "Response CAN NOT be parsed: <html>down"},
        {"", false, false, "Server Error! ServerReturnCode: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a message logged by an earlier row could satisfy or spoil the check of
        // this one.
        world->Logs().Clear();
        std::optional<engine::Json> result;
        EXPECT_EQ(TavGmHelper::GetServerResult(c.text, result), c.success);
        EXPECT_EQ(result.has_value(), c.hasResult);
        if (c.logged) {
            EXPECT_TRUE(world->Logs().Contains(engine::LogType::Error, c.logged));
        } else {
            // A null message in the table means that the row must log no error at all.
            EXPECT_EQ(world->Logs().Count(engine::LogType::Error), 0u);
        }
    }
}

}  // namespace
}  // namespace TavloGM
