/*
 * Checks that deployment settings are read from JSON text, and that an unusable text or a missing
 * file returns false with an error message. The object filled by the first good parse serves as
 * the baseline for showing that refused input changes nothing.
 */
#include <string>

#include <gtest/gtest.h>

#include "gm/core/TavGmDeploymentSettings.h"

namespace TavloGM {
namespace {

TEST(TavGmDeploymentSettingsTest, ReadsTheDeploymentFromJsonAndRefusesOtherShapes) {
    TavGmDeploymentSettings settings;
    std::string error;
    ASSERT_TRUE(TavGmDeploymentSettings::FromText(
        R"({"serviceUrl": "https://gm.example.test/tracker", "gameId": 31, "secretKey": "k",
            "applicationVersion": "1.4", "storeIdentifier": "com.example.game", "extraCaFile": "ca.pem"})",
        settings, error))
        << error;
    EXPECT_EQ(settings.serviceUrl, "https://gm.example.test/tracker");
    EXPECT_EQ(settings.gameId, 31);
    EXPECT_EQ(settings.secretKey, "k");
    EXPECT_EQ(settings.applicationVersion, "1.4");
    EXPECT_EQ(settings.storeIdentifier, "com.example.game");
    EXPECT_EQ(settings.extraCaFile, "ca.pem");

    // A refused text must leave the target as it was, even when it is a valid object with one bad
    // field: 99999999999 is more than a 32-bit integer can hold.
    for (const char* bad : {"", "[1]", "not json", R"({"gameId": 99999999999})"}) {
        TavGmDeploymentSettings untouched = settings;
        EXPECT_FALSE(TavGmDeploymentSettings::FromText(bad, untouched, error)) << bad;
        EXPECT_EQ(untouched.gameId, 31) << bad;
    }
    const std::string deep = R"({"serviceUrl": )" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_FALSE(TavGmDeploymentSettings::FromText(deep, settings, error));
    // The message shortens the path to its first three levels instead of printing all the nested
    // ones.
    EXPECT_NE(error.find("field 'serviceUrl[0][0][0]...' nests deeper than 64 levels"), std::string::npos)
        << error;
    EXPECT_EQ(settings.gameId, 31);
    EXPECT_FALSE(TavGmDeploymentSettings::FromFile("no/such/deployment.json", settings, error));
    // The error names the path that could not be read.
    EXPECT_NE(error.find("no/such/deployment.json"), std::string::npos);
}

}  // namespace
}  // namespace TavloGM
