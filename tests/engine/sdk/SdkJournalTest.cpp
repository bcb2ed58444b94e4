#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/SdkJournal.h"
#include "engine/sdk/SdkSettings.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Json;
using namespace engine::sdk;

// Returns the parsed lines in file order. A line that does not parse fails the test but is
// skipped, so later indices shift; a file that cannot be opened gives an empty vector.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto parsed = engine::ParseJson(line);
        EXPECT_TRUE(parsed.has_value()) << "not one JSON value per line: " << line;
        if (parsed)
            lines.push_back(*parsed);
    }
    return lines;
}

// Returns the raw text so that a search covers keys and values alike. A file that cannot be opened
// gives an empty string, so a check that something is absent needs another one proving that lines
// were written.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SdkJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::filesystem::temp_directory_path() /
                  ("nomfare-sdk-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same seed and test name may have left; a missing
        // folder is no error.
        std::filesystem::remove_all(_folder);
        engine::DataFolder::Set(_folder);
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        // Drops any shared journal made for another folder, so the next default one is created
        // under the folder set above.
        SdkJournal::UseShared(nullptr);
    }
    // The settings, folder and journal are process-wide and outlive the fixture, so they are put
    // back before the folder is deleted.
    void TearDown() override {
        SdkJournal::UseShared(nullptr);
        engine::DeviceSettings::Reset();
        engine::DataFolder::Reset();
        std::filesystem::remove_all(_folder);
    }
    std::filesystem::path JournalFile() const { return _folder / std::string(SdkJournal::FileName); }

    engine::testing::TestWorld _world;
    std::filesystem::path _folder;
};

TEST_F(SdkJournalTest, EachCallIsOneJsonLineInTheDataFolderAndInTheLog) {
    auto journal = std::make_shared<SdkJournal>();
    // The test clock starts at midnight on 2027-01-01, so 1.5 s later the entry is stamped
    // 00:00:01.500Z.
    _world.AdvanceRealtime(1.5);
    journal->Write("GameAnalytics", "SetCustomId", Json{{"customId", "42"}});
    journal->Write("Social", "ActivateApp");

    EXPECT_EQ(journal->Path(), JournalFile());
    const auto lines = ReadLines(JournalFile());
    ASSERT_EQ(lines.size(), 2u);
    // Comparing the dumped text also fixes the order of the members, which a lookup by key would
    // not notice.
    EXPECT_EQ(
        engine::DumpJson(lines[0]),
        R"({"time":"2027-01-01T00:00:01.500Z","sdk":"GameAnalytics","call":"SetCustomId","args":{"customId":"42"}})");
    EXPECT_EQ(lines[1]["call"], "ActivateApp");
    // A call without arguments is written with an empty object, not with null or a missing member.
    EXPECT_EQ(lines[1]["args"], Json::object());
    EXPECT_TRUE(_world.Logs().Contains(engine::LogType::Log, R"([GameAnalytics] {"time")"));
    EXPECT_TRUE(_world.Logs().Contains(R"("call":"ActivateApp")"));
}

TEST_F(SdkJournalTest, UnwritableFileStillLogsAndReportsOnce) {
    // A folder where the file should be: opening it for appending fails.
    std::filesystem::create_directories(_folder / "blocked.jsonl");
    SdkJournal journal(_folder / "blocked.jsonl");
    journal.Write("Social", "ActivateApp");
    journal.Write("Social", "ActivateApp");
    // Two failed writes give one error, while both entries still reach the log.
    EXPECT_EQ(_world.Logs().Count(engine::LogType::Error, "cannot open"), 1u);
    EXPECT_EQ(_world.Logs().Count(engine::LogType::Log, R"("call":"ActivateApp")"), 2u);
}

TEST(SdkJournalMask, ShowsOnlyTheLastFourCharacters) {
    EXPECT_EQ(SdkJournal::MaskSecret(""), "");
    // A short value is hidden whole, since its last four characters would give nearly all of it
    // away. An empty one stays empty and so can be told from a hidden one.
    EXPECT_EQ(SdkJournal::MaskSecret("short"), "***");
    EXPECT_EQ(SdkJournal::MaskSecret("Qx4SfAl6ZxFw9OoXx1PvSu"), "***JsYc");
}

TEST_F(SdkJournalTest, DesktopAnalyticsJournalCallsAndNeverTheSecretKey) {
    SdkSettings settings;
    settings.gameAnalyticsGameKey = "game-key-1";
    settings.gameAnalyticsSecretKey = "very-secret-value-9876";
    settings.engineAnalyticsEnabled = false;
    auto journal = std::make_shared<SdkJournal>(JournalFile());
    DesktopGameAnalyticsSdk gameAnalytics(settings, journal);
    DesktopEngineAnalyticsSdk engineAnalytics(settings, journal);

    // Events sent before Initialize are journalled too, marked as not initialized, and the custom
    // id set here turns up in the arguments of the later Initialize line.
    gameAnalytics.NewDesignEvent("Early", std::nullopt);
    gameAnalytics.SetCustomId("77");
    gameAnalytics.Initialize();
    gameAnalytics.NewDesignEvent("ATTCustomOverlay:AbTestId_7", std::nullopt);
    // Switched off in the settings, yet its calls are still journalled.
    engineAnalytics.CustomEvent("FirstOpen", std::nullopt);
    engineAnalytics.CustomEvent("Test", Json{{"TestKey2", 33}});

    EXPECT_TRUE(gameAnalytics.IsInitialized());
    EXPECT_FALSE(engineAnalytics.IsEnabled());
    const auto lines = ReadLines(JournalFile());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["args"], (Json{{"eventId", "Early"}, {"value", nullptr}, {"initialized", false}}));
    EXPECT_EQ(lines[2]["args"],
              (Json{{"gameKey", "game-key-1"}, {"secretKey", "***9876"}, {"customId", "77"}}));
    EXPECT_EQ(lines[3]["args"]["initialized"], true);
    EXPECT_EQ(lines[4]["args"]["parameters"], nullptr);
    EXPECT_EQ(lines[5]["args"]["parameters"], (Json{{"TestKey2", 33}}));
    // Searches for the part before the last four characters only, because the masked form does
    // show those four.
    EXPECT_EQ(ReadAll(JournalFile()).find("very-secret-value"), std::string::npos);
    EXPECT_FALSE(_world.Logs().Contains("very-secret-value"));
}

// Keeps the payloads as raw JSON text in order of arrival. InitSdk takes a plain pointer that
// StartSdk later calls through, so the listener must outlive the SDK object.
class ListenerRecord : public AttributionConversionListener {
public:
    void onConversionDataSuccess(const std::string& data) override { successes.push_back(data); }
    void onConversionDataFail(const std::string& error) override { failures.push_back(error); }
    void onAppOpenAttribution(const std::string&) override {}
    void onAppOpenAttributionFailure(const std::string&) override {}
    std::vector<std::string> successes;
    std::vector<std::string> failures;
};

TEST_F(SdkJournalTest, DesktopAttributionReportsAnOrganicInstallFirstLaunchOnlyOnce) {
    auto journal = std::make_shared<SdkJournal>(JournalFile());
    ListenerRecord listener;
    std::string firstId;
    {
        // The inner scope ends the first SDK object; the one created after it plays the next
        // launch of the app and finds what the first has stored.
        DesktopAttributionSdk sdk(journal);
        sdk.InitSdk("Qx4SfAl6ZxFw9OoXx1PvSu", "com.example.game", &listener);
        sdk.StartSdk();
        sdk.StartSdk();  // a second start delivers nothing new
        firstId = sdk.GetAppsFlyerId();
    }
    ASSERT_EQ(listener.successes.size(), 1u);
    const Json first = *engine::ParseJson(listener.successes[0]);
    EXPECT_EQ(first["af_status"], "Organic");
    EXPECT_EQ(first["is_first_launch"], true);
    EXPECT_EQ(first["install_time"], "2027-01-01 00:00:00");

    DesktopAttributionSdk nextRun(journal);
    nextRun.InitSdk("Qx4SfAl6ZxFw9OoXx1PvSu", "com.example.game", &listener);
    nextRun.StartSdk();
    // Each run delivers its conversion data once, so a second run adds a second payload, now
    // without the first-launch mark.
    ASSERT_EQ(listener.successes.size(), 2u);
    EXPECT_EQ((*engine::ParseJson(listener.successes[1]))["is_first_launch"], false);
    EXPECT_EQ(nextRun.GetAppsFlyerId(), firstId);
    // Only the length is compared: 13 digits, a dash and 19 more characters make 33.
    EXPECT_EQ(firstId.size(), std::string("1798761600000-").size() + 19);

    const std::string text = ReadAll(JournalFile());
    EXPECT_EQ(text.find("Qx4SfAl6ZxFw9OoXx1PvSu"), std::string::npos);
    // Finding the masked key proves that the journal was written, so the search above did not pass
    // on an empty text.
    EXPECT_NE(text.find(R"("devKey":"***JsYc")"), std::string::npos);
}

TEST_F(SdkJournalTest, DesktopAttributionWithoutDeveloperKeyDeliversNothing) {
    ListenerRecord listener;
    DesktopAttributionSdk sdk(std::make_shared<SdkJournal>(JournalFile()));
    sdk.InitSdk("", "com.example.game", &listener);
    sdk.StartSdk();
    EXPECT_TRUE(listener.successes.empty());
    EXPECT_TRUE(_world.Logs().Contains(engine::LogType::Error, "developer key is empty"));
}

TEST_F(SdkJournalTest, DesktopAttributionConversionsAndEvents) {
    DesktopAttributionSdk sdk(std::make_shared<SdkJournal>(JournalFile()));
    EXPECT_EQ(sdk.CallbackStringToDictionary(R"({"b":1,"a":"x"})"), (Json{{"b", 1}, {"a", "x"}}));
    // Valid JSON that is not an object is treated like unparsable text: the caller gets an empty
    // object.
    EXPECT_EQ(sdk.CallbackStringToDictionary("[1,2]"), Json::object());
    EXPECT_EQ(sdk.CallbackStringToDictionary("not json"), Json::object());
    // The member z stays ahead of a: the text keeps insertion order and is not sorted.
    EXPECT_EQ(sdk.DictionaryToJson(Json{{"z", 1}, {"a", 2}}), R"({"z":1,"a":2})");
    sdk.SendEvent("ATTNativeOverlay", AttributionEventValues{{"Result", "Denied"}, {"AtStart", "True"}});
    sdk.SendEvent("level_reached_5", std::nullopt);
    const auto lines = ReadLines(JournalFile());
    // Entries are counted from the end, whatever was written before them; with fewer than two
    // lines, size() - 2 would wrap around, hence the assert.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2]["args"],
              (Json{{"eventName", "ATTNativeOverlay"},
                    {"values", Json{{"Result", "Denied"}, {"AtStart", "True"}}}}));
    EXPECT_EQ(lines.back()["args"], (Json{{"eventName", "level_reached_5"}, {"values", nullptr}}));
}

TEST_F(SdkJournalTest, DesktopSocialInitialisesOnlyWithAnApplicationId) {
    auto journal = std::make_shared<SdkJournal>(JournalFile());
    SdkSettings settings;
    settings.socialAppId = "1234567890";
    settings.socialClientToken = "token-abcdefgh-5555";
    DesktopSocialSdk sdk(settings, journal);
    int completions = 0;
    sdk.Init([&] { ++completions; }, [](bool) {});
    // The completion callback has already run when Init returns.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sdk.IsInitialized());
    sdk.SetAdvertiserTrackingEnabled(true);
    sdk.ActivateApp();
    EXPECT_TRUE(sdk.AdvertiserTrackingEnabled());

    DesktopSocialSdk unset(SdkSettings{}, journal);
    unset.Init([&] { ++completions; }, [](bool) {});
    // Completion is reported without an application id as well, so a caller has to ask
    // IsInitialized() to learn the outcome.
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(unset.IsInitialized());

    const auto lines = ReadLines(JournalFile());
    // Three calls on the first object and the Init of the second make four lines; the getters
    // write nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["args"],
              (Json{{"appId", "1234567890"}, {"clientToken", "***5555"}, {"initialized", true}}));
    EXPECT_EQ(lines[1]["call"], "SetAdvertiserTrackingEnabled");
    EXPECT_EQ(lines[2]["call"], "ActivateApp");
    EXPECT_EQ(ReadAll(JournalFile()).find("token-abcdefgh"), std::string::npos);
}

TEST_F(SdkJournalTest, DefaultSdksUseTheSharedJournalAndTheCurrentSettings) {
    SdkSettings settings;
    settings.engineAnalyticsEnabled = false;
    SdkSettings::Set(settings);
    // Dropping the current instance makes Current() build a new one, which picks up the settings
    // put in place just before.
    EngineAnalyticsSdk::Use(nullptr);
    EXPECT_FALSE(EngineAnalyticsSdk::Current().IsEnabled());
    EngineAnalyticsSdk::Current().CustomEvent("FirstOpen", std::nullopt);
    // Dropped again so that no later test meets an instance built from these settings.
    EngineAnalyticsSdk::Use(nullptr);
    SdkSettings::Reset();
    const auto lines = ReadLines(JournalFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["sdk"], "EngineAnalytics");
}

TEST(SdkSettingsTest, ReadsMembersKeepsDefaultsAndRejectsWrongTypes) {
    SdkSettings settings;
    std::string error;
    ASSERT_TRUE(SdkSettings::FromText(R"({"gameAnalyticsGameKey":"g","socialAppId":"9"})", settings, error));
    EXPECT_EQ(settings.gameAnalyticsGameKey, "g");
    EXPECT_EQ(settings.socialAppId, "9");
    // A member missing from the text takes its built-in default.
    EXPECT_EQ(settings.attributionDevKey, "Qx4SfAl6ZxFw9OoXx1PvSu");
    EXPECT_TRUE(settings.engineAnalyticsEnabled);

    ASSERT_TRUE(SdkSettings::FromText(R"({"attributionDevKey":"OtherKey","engineAnalyticsEnabled":false})",
                                      settings, error));
    EXPECT_EQ(settings.attributionDevKey, "OtherKey");
    EXPECT_FALSE(settings.engineAnalyticsEnabled);

    // The copy lets the end of the test show that the failing calls below left the key read
    // earlier untouched.
    const SdkSettings before = settings;
    EXPECT_FALSE(SdkSettings::FromText(R"({"engineAnalyticsEnabled":"yes"})", settings, error));
    EXPECT_NE(error.find("engineAnalyticsEnabled"), std::string::npos);
    EXPECT_FALSE(SdkSettings::FromText("[]", settings, error));
    // A hundred nested arrays exceed the limit of 64 levels; the error names the field and
    // shortens its path after three indices.
    EXPECT_FALSE(SdkSettings::FromText(
        R"({"socialAppId": )" + std::string(100, '[') + std::string(100, ']') + "}", settings, error));
    EXPECT_NE(error.find("field 'socialAppId[0][0][0]...' nests deeper than 64 levels"), std::string::npos)
        << error;
    EXPECT_EQ(settings.attributionDevKey, before.attributionDevKey);
}

}  // namespace
