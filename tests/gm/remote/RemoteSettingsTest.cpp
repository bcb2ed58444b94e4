/*
 * Drives the remote settings provider and the typed variables bound to it by raising the client's
 * Initialized event or changing its status directly, so no service takes part. A case creates
 * variables, feeds an answer or a failure, advances game time where the settled announcement
 * matters, and then reads the values back. The device entry "settings" links the runs: an answer
 * with usable text is written there, and the copy is read when the client fails or its answer
 * carries no settings.
 */
#include <gtest/gtest.h>

#include "gm/remote/RemoteVariable.h"
#include "gm/remote/TavGmRemoteSettings.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM::RemoteSettings {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;

class RemoteSettingsTest : public GmTest {
protected:
    // The client's first successful answer, carrying `settings` as its "settings" member when given.
    static void Answer(const std::optional<std::string>& settings) {
        engine::Json answer = {{"ServerReturnCode", 0}, {"playerId", 9}};
        // Without a value the member is left out entirely, which the provider treats differently
        // from a member whose text is unusable.
        if (settings)
            answer["settings"] = *settings;
        TavGm::Initialized.Raise(answer, TavGmGameSettings());
    }
    // One fixed step of game time, after which the settling is announced.
    void FixedStepLater() { world->AdvanceScaled(0.1); }
};

TEST_F(RemoteSettingsTest, QueriesReadTheTextFormOfEachValue) {
    TavRemoteSettingsProvider& provider = TavGm::RemoteSettings();
    // Before any answer a query already works: it returns the caller's default and logs that
    // nothing was received.
    EXPECT_EQ(provider.GetInt("missing", 3), 3);
    EXPECT_TRUE(LogHas("OrvRemoteSettings did NOT received!"));
    Answer(R"({"five": "5", "word": "five", "real": 2.5, "flag": "TRUE", "no": "nope", "text": "hi",
               "table": {"a": 1}, "mixed": [1, "2", "x"], "words": ["x"], "seven": 7})");
    EXPECT_TRUE(provider.IsRemoteSettingsReceived());
    EXPECT_EQ(provider.GetInt("five", 3), 5);
    // A key that is present but is no whole number gives 0, not the caller's 3. The real 2.5 falls
    // under the same rule and is not cut to 2.
    EXPECT_EQ(provider.GetInt("word", 3), 0);
    EXPECT_EQ(provider.GetInt("real", 3), 0);
    EXPECT_EQ(provider.GetInt("missing", 3), 3);
    EXPECT_FLOAT_EQ(provider.GetFloat("real", 1.0f), 2.5f);
    EXPECT_FLOAT_EQ(provider.GetFloat("five", 1.0f), 5.0f);
    EXPECT_TRUE(provider.GetBool("flag", false));
    // Only a missing key gives the default for a flag; a present "nope" is false even though the
    // default here is true.
    EXPECT_FALSE(provider.GetBool("no", true));
    EXPECT_TRUE(provider.GetBool("missing", true));
    EXPECT_EQ(provider.GetString("seven", "d"), "7");
    EXPECT_EQ(provider.GetString("text", "d"), "hi");
    EXPECT_EQ(provider.GetObject("table", engine::Json::object())["a"], 1);
    const engine::Json fallback = {{"b", 2}};
    EXPECT_EQ(provider.GetObject("text", fallback), fallback);
    // Elements that do not convert are dropped one by one, so [1, "2", "x"] gives {1, 2}. When
    // nothing is left, as with ["x"], the caller's fallback comes back instead of an empty list.
    EXPECT_EQ(provider.GetArray<int>("mixed", {9}), (std::vector<int>{1, 2}));
    EXPECT_EQ(provider.GetArray<int>("words", {9}), (std::vector<int>{9}));
    // Cleared so that the message checked below can only come from reading a plain number as a
    // list.
    world->Logs().Clear();
    EXPECT_EQ(provider.GetArray<int>("seven", {9}), (std::vector<int>{9}));
    EXPECT_TRUE(LogHas("Incoming object is NOT list!!!!"));
    EXPECT_EQ(provider.GetArray<std::string>("mixed", {}), (std::vector<std::string>{"1", "2", "x"}));
}

TEST_F(RemoteSettingsTest, VariablesTakeRemoteValuesAndKeepTheirOwnForMissingKeys) {
    RemoteInt interval("idfaAuthorizationInterval", 3);
    RemoteInt threshold("idfaAuthorizationInitialThreshold", 1);
    RemoteBool enabled("idfaAuthorizationEnabled", true);
    RemoteString header("idfaAuthorizationHeader", "Allow tracking?");
    int updates = 0;
    interval.ValueUpdated.Add([&] { ++updates; });
    EXPECT_EQ(static_cast<int>(interval), 3);
    Answer(R"({"idfaAuthorizationInterval": "5", "idfaAuthorizationEnabled": "False",
               "idfaAuthorizationHeader": "Hello", "idfaAuthorizationInitialThreshold": "five"})");
    EXPECT_EQ(static_cast<int>(interval), 5);
    EXPECT_TRUE(interval.IsUpdated());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(static_cast<int>(threshold), 0);  // present but unparsable: 0, not the default
    EXPECT_FALSE(static_cast<bool>(enabled));
    EXPECT_EQ(enabled.ConvertToString(), "False");
    EXPECT_EQ(static_cast<std::string>(header), "Hello");
    EXPECT_EQ(std::get<std::string>(header.DefaultValue()), "Allow tracking?");

    // Created after the settings arrived: takes the value at once; a missing key keeps the default.
    RemoteInt late("idfaAuthorizationInterval", 3);
    EXPECT_EQ(static_cast<int>(late), 5);
    RemoteFloat missing("someTuning", 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(missing), 0.25f);
    // A variable left at its default because the key is missing does not count as updated.
    EXPECT_FALSE(missing.IsUpdated());
    EXPECT_TRUE(LogHas("Key: 'someTuning' does not exist in OrvRemoteSettings."));
    RemoteInt constant("", 8);
    EXPECT_EQ(static_cast<int>(constant), 8);
}

TEST_F(RemoteSettingsTest, OfflineFirstRunSettlesEmptyThenTheAnswerSettlesAgain) {
    RemoteInt interval("idfaAuthorizationInterval", 3);
    TavRemoteSettingsProvider& provider = TavGm::RemoteSettings();
    std::vector<bool> received;
    std::vector<bool> initialized;
    provider.RemoteSettingsReceived.Add([&](bool ok) { received.push_back(ok); });
    provider.Initialized.Add([&](bool ok) { initialized.push_back(ok); });
    int gateRuns = 0;
    provider.DoAfterInitialized([&] { ++gateRuns; });

    TavGm::SetStatus(InitializationStatus::WaitingToConnectInternet);
    // The received event is raised during the status change itself, while Initialized waits for
    // the next fixed step.
    EXPECT_EQ(received, std::vector<bool>{false});
    EXPECT_TRUE(initialized.empty());  // a fixed step later
    FixedStepLater();
    EXPECT_EQ(initialized, std::vector<bool>{false});
    EXPECT_TRUE(provider.IsInitialized());
    EXPECT_EQ(gateRuns, 1);
    EXPECT_EQ(static_cast<int>(interval), 3);
    // A later failure does not settle again; the answer does.
    TavGm::SetStatus(InitializationStatus::Failed);
    // Still the one entry from the first failure, so the settling with false is not repeated.
    EXPECT_EQ(received.size(), 1u);
    Answer(R"({"idfaAuthorizationInterval": "5"})");
    FixedStepLater();
    EXPECT_EQ(received, (std::vector<bool>{false, true}));
    EXPECT_EQ(initialized, (std::vector<bool>{false, true}));
    EXPECT_EQ(static_cast<int>(interval), 5);
    // The gate opened at the first settling; the second raises the events again but does not run
    // the waiting action twice.
    EXPECT_EQ(gateRuns, 1);
    // The text is stored exactly as it arrived, ready for a later run without a connection.
    EXPECT_EQ(DeviceSettings::GetString("settings"), R"({"idfaAuthorizationInterval": "5"})");
}

TEST_F(RemoteSettingsTest, OfflineLaterRunUsesTheStoredCopy) {
    // The stored 6 differs from the default 3, so reading 6 proves that the value came from the
    // device.
    DeviceSettings::SetString("settings", R"({"idfaAuthorizationInterval": 6})");
    RemoteInt interval("idfaAuthorizationInterval", 3);
    TavGm::SetStatus(InitializationStatus::Failed);
    // A stored copy counts as received, unlike the first run offline, which announces false.
    EXPECT_TRUE(TavGm::RemoteSettings().IsRemoteSettingsReceived());
    EXPECT_EQ(static_cast<int>(interval), 6);
}

TEST_F(RemoteSettingsTest, AnAnswerWithoutSettingsStillSettlesFromTheStoredCopy) {
    DeviceSettings::SetString("settings", R"({"idfaAuthorizationInterval": 6})");
    RemoteInt interval("idfaAuthorizationInterval", 3);
    Answer(std::nullopt);
    EXPECT_TRUE(LogHas("Server did NOT return any RemoteSettings"));
    FixedStepLater();
    EXPECT_TRUE(TavGm::RemoteSettings().IsInitialized());
    EXPECT_EQ(static_cast<int>(interval), 6);
}

TEST_F(RemoteSettingsTest, AnAnswerWithoutSettingsAndNoStoredCopyStillOpensTheGate) {
    TavRemoteSettingsProvider& provider = TavGm::RemoteSettings();
    Answer(std::nullopt);
    FixedStepLater();
    EXPECT_TRUE(provider.IsInitialized());
    // Being settled and having received settings are separate: the gate opens although there is
    // nothing to read.
    EXPECT_FALSE(provider.IsRemoteSettingsReceived());
}

TEST_F(RemoteSettingsTest, SettingsTextThatIsNotAnObjectAnswersDefaultsAndKeepsTheStoredCopy) {
    DeviceSettings::SetString("settings", R"({"idfaAuthorizationInterval": 6})");
    // One text that does not parse, and two that are valid JSON but no object.
    for (const char* text : {"not json", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(text);
        // Each round gets a new client while the device storage stays, so the stored copy has to
        // survive all three texts.
        Restart();
        RemoteInt interval("idfaAuthorizationInterval", 3);
        Answer(std::string(text));
        FixedStepLater();
        TavRemoteSettingsProvider& provider = TavGm::RemoteSettings();
        EXPECT_TRUE(provider.IsInitialized());
        // The default 3 and not the stored 6: once an answer carries settings text, even unusable
        // text, the stored copy does not stand in for it.
        EXPECT_EQ(provider.GetInt("idfaAuthorizationInterval", 3), 3);
        EXPECT_EQ(provider.GetArray<int>("anything", {1}), std::vector<int>{1});
        EXPECT_EQ(static_cast<int>(interval), 3);
        EXPECT_EQ(DeviceSettings::GetString("settings"), R"({"idfaAuthorizationInterval": 6})");
    }
}

}  // namespace
}  // namespace TavloGM::RemoteSettings
