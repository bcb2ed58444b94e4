/*
 * Checks the debug options panel: its layout, the texts it reads, the stats its integer fields
 * write and the effects of its actions. Options are looked up by label in SROptions::Current() and
 * then used through their getText, getInt and action functions or through SetInteger, much as a
 * panel would. Nearly everything underneath is static, so SetUp and TearDown reset it around each
 * test, with a fresh settings store and recorded analytics in place of real ones. The league tests
 * also replace the function that reads the league table from a panel.
 */
#include "game/options/SROptions.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/TavAnalyticsController.h"
#include "engine/content/Prefab.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/OptionsContainer.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/sdk/RecordingSdks.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/PlayerData.h"
#include "game/flow/StatKeys.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeagueData.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/stats/PlayerStats.h"
#include "gm/core/TavGm.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PanelView.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/log/TavLog.h"

namespace {

using engine::debug::OptionDefinition;
using engine::debug::OptionKind;
using Game::Options::LeagueSummary;
using Game::Options::SROptions;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::StatKeys;

// Two otherwise equal panels of different types, so that a reader using dynamic_cast accepts the
// one and refuses the other.
class LevelEndPanel : public TavloNavigation::PanelView {};
class OtherPanel : public TavloNavigation::PanelView {};

class SROptionsTest : public ::testing::Test {
protected:
    // Clears what earlier tests left in static state, then puts in a new settings store before the
    // stats are reset and initialised, so that they work on this store.
    void SetUp() override {
        TavloLog::TavLog::IsDebugModeOn = true;
        engine::Log::SetTerminalEnabled(false);
        TavloCoroutine::CoroutineController::Reset();
        TavloNavigation::Nav::Reset();
        TavloGM::TavGm::Reset();
        SROptions::Reset();
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        // Analytics go to a recorder whose enabled flag the tests can switch.
        engine::sdk::EngineAnalyticsSdk::Use(engineAnalytics);
        // The handler captures the fixture, so the token is kept to remove it again in TearDown.
        reportToken = TavloAnalytics::TavAnalyticsController::ReportSent.Add(
            [this](const std::string& name, std::optional<float>,
                   const std::optional<engine::Json>& parameters) {
                // An event without parameters is recorded with an empty Json, so the list has one
                // entry for each report.
                reports.emplace_back(name, parameters.value_or(engine::Json()));
            });
    }
    void TearDown() override {
        // Removed first, so that nothing reported during the rest of the teardown reaches this
        // fixture.
        TavloAnalytics::TavAnalyticsController::ReportSent.Remove(reportToken);
        Plugins::OrvStats::PlayerStats::Reset();
        // Destroyed by hand here, before the static services below are reset; as a plain member it
        // would outlive them, since members go only after TearDown.
        world.reset();
        SROptions::Reset();
        TavloNavigation::Nav::Reset();
        TavloGM::TavGm::Reset();
        TavloCoroutine::CoroutineController::Reset();
        engine::Resources::Clear();
        // The SDK is held statically, so it is released here and does not carry over into other
        // tests.
        engine::sdk::EngineAnalyticsSdk::Use(nullptr);
        engine::DeviceSettings::Reset();
        // These two undo the switches made at the start of SetUp.
        TavloLog::TavLog::IsDebugModeOn = false;
        engine::Log::SetTerminalEnabled(true);
    }

    // Looks the option up afresh on each call. An unknown label fails the test and yields the
    // first option, so the caller still has a valid reference.
    const OptionDefinition& Option(const std::string& label) {
        for (const auto& option : SROptions::Current()->Options())
            if (option.label == label)
                return option;
        ADD_FAILURE() << "no option " << label;
        return SROptions::Current()->Options().front();
    }
    // The text is produced at the moment of the call, so a test can change a source and ask again.
    std::string Text(const std::string& label) { return Option(label).getText(); }

    // Makes the navigation root that LeagueData searches; tests that leave this out cover the case
    // without a panel manager.
    TavloNavigation::PanelManager* AddPanels() {
        auto* root = world->Create("Navigation");
        root->AddComponent<TavloNavigation::Nav>();
        return root->AddComponent<TavloNavigation::PanelManager>();
    }
    template <typename T>
    T* AddPanel(TavloNavigation::PanelManager* panels, const std::string& contentType) {
        engine::GameObject* object = world->Create(contentType);
        // Hidden: a panel only has to be registered for LeagueData to find it, not shown.
        object->SetActive(false);
        T* panel = object->AddComponent<T>();
        panels->AddDefinition(contentType, panel);
        return panel;
    }

    // Held by pointer so that TearDown can destroy the world at a chosen point.
    std::unique_ptr<engine::testing::TestWorld> world = std::make_unique<engine::testing::TestWorld>(0.1);
    std::shared_ptr<engine::sdk::RecordingEngineAnalyticsSdk> engineAnalytics =
        std::make_shared<engine::sdk::RecordingEngineAnalyticsSdk>();
    engine::EventToken reportToken;
    std::vector<std::pair<std::string, engine::Json>> reports;
};

TEST_F(SROptionsTest, PanelShowsEveryCategoryWithItsLabelsKindsAndOrder) {
    using Row = std::pair<std::string, OptionKind>;
    // Categories and rows are listed in the order they must appear in; moving, adding or renaming
    // an option means changing this table too.
    const std::vector<std::pair<std::string, std::vector<Row>>> expected = {
        {"Jenkins Informations",
         {{"ItemName", OptionKind::Text},
          {"BuildNumber", OptionKind::Text},
          {"BuildParameters", OptionKind::Text}}},
        {"Player Settings Informations",
         {{"BundleIdentifier", OptionKind::Text},
          {"BundleVersion", OptionKind::Text},
          {"BundleVersionCode", OptionKind::Text}}},
        {"GamePlay",
         {{"PlayerId", OptionKind::Text},
          {"ConnectedServer", OptionKind::Text},
          {"Coin", OptionKind::Integer},
          {"Level", OptionKind::Integer}}},
        {"AbTest",
         {{"ABTestId", OptionKind::Integer},
          {"ABTestGroup", OptionKind::Integer},
          {"Update AbTest", OptionKind::Action},
          {"Clear AbTest", OptionKind::Action}}},
        {"AnalyticsTest",
         {{"SendStringAndIntParameter", OptionKind::Action},
          {"SendOnlyStringParameter", OptionKind::Action},
          {"IsEngineAnalyticsEnabled", OptionKind::Text}}},
        {"Leaderboard",
         {{"LeagueData", OptionKind::Text},
          {"League", OptionKind::Integer},
          {"PositionInTheLeague", OptionKind::Integer}}},
        {"Device Options", {{"ClearStoredSettings", OptionKind::Action}}},
    };
    const auto groups = engine::debug::GroupOptions(*SROptions::Current());
    // Has to hold before the loop, which indexes both lists with the same g; the inner size check
    // does the same for i.
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].category, expected[g].first);
        ASSERT_EQ(groups[g].options.size(), expected[g].second.size()) << groups[g].category;
        for (std::size_t i = 0; i < groups[g].options.size(); ++i) {
            EXPECT_EQ(groups[g].options[i]->label, expected[g].second[i].first);
            EXPECT_EQ(groups[g].options[i]->kind, expected[g].second[i].second)
                << groups[g].options[i]->label;
            // Actions have no value to edit, so the read-only check applies only to texts, which
            // must be read-only, and integers, which must not.
            if (expected[g].second[i].second != OptionKind::Action) {
                EXPECT_EQ(groups[g].options[i]->ReadOnly(), expected[g].second[i].second == OptionKind::Text);
            }
        }
    }
    // The first and last of the four AbTest rows, whose priorities thus span 4 to 7.
    EXPECT_EQ(Option("ABTestId").sortPriority, 4);
    EXPECT_EQ(Option("Clear AbTest").sortPriority, 7);

    SROptions::Register(world->GetWorld());
    // Registering the same options twice must leave a single container, or the panel would show
    // them twice.
    SROptions::Register(world->GetWorld());
    const auto& containers = engine::debug::DebugOptionsService::Of(world->GetWorld()).Containers();
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0], SROptions::Current());
}

TEST_F(SROptionsTest, InformationTextsReadTheirSources) {
    // No client has been set up, so the id is replaced by a message.
    EXPECT_EQ(Text("PlayerId"), "Not Initialized yet.");
    // Changed after the options exist: the text is built from the current address when it is read.
    TavloGM::TavGm::TavGmTrackerUrl = "https://gm.example.test/api";
    EXPECT_EQ(Text("ConnectedServer"), "GM : https://gm.example.test/api");
    EXPECT_EQ(Text("BundleIdentifier"), engine::Application::Identifier());
    // The build information shows the one version of the build, the one --version prints.
    EXPECT_EQ(Text("BundleVersion"), NOMFARE_PROJECT_VERSION);
    EXPECT_EQ(Text("BundleVersion"), engine::Application::Version());
    EXPECT_FALSE(Text("ItemName").empty());
    // The parameters must be shown without commas as separators.
    EXPECT_EQ(Text("BuildParameters").find(','), std::string::npos);
    engineAnalytics->SetEnabled(true);
    EXPECT_EQ(Text("IsEngineAnalyticsEnabled"), "True");
    // Switched off again to show that the text follows the flag and is not remembered from the
    // first read.
    engineAnalytics->SetEnabled(false);
    EXPECT_EQ(Text("IsEngineAnalyticsEnabled"), "False");
}

TEST_F(SROptionsTest, EditingCoinRaisesTheCurrencyChangeAndOtherIntegersWriteTheirStats) {
    int changes = 0;
    // Subscribes to the stat itself, which shows that an edit in the panel goes through the normal
    // change event that the rest of the game can listen to.
    PlayerData::Stats().At(StatKeys::CurrencyAmount).Changed.Add([&] { ++changes; });
    std::vector<std::string> notified;
    SROptions::Current()->PropertyChanged.Add([&](const std::string& name) { notified.push_back(name); });

    ASSERT_TRUE(SROptions::Current()->SetInteger(Option("Coin"), 750));
    EXPECT_EQ(PlayerData::CurrencyAmount(), 750);
    EXPECT_EQ(Option("Coin").getInt(), 750);
    // At least one, as the number of change events for one edit is not fixed here.
    EXPECT_GE(changes, 1);
    // PropertyChanged, by contrast, must be raised exactly once and carry the option's name.
    EXPECT_EQ(notified, std::vector<std::string>{"Coin"});

    // Three different values, so that an option writing to the wrong stat would show up below.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Level", 6}, {"League", 2}, {"PositionInTheLeague", 31}};
    for (const auto& [label, value] : cases)
        ASSERT_TRUE(SROptions::Current()->SetInteger(Option(label), value)) << label;
    EXPECT_EQ(PlayerData::PlayerLevel(), 6);
    EXPECT_EQ(PlayerData::LeaderboardLeagueIndex(), 2);
    EXPECT_EQ(PlayerData::LeaderboardPosition(), 31);
}

TEST_F(SROptionsTest, LeagueDataIsEmptyWithoutTheLevelEndPanel) {
    EXPECT_EQ(Text("LeagueData"), "");  // no panel manager
    auto* panels = AddPanels();
    EXPECT_EQ(Text("LeagueData"), "");  // no "GameOverPanel" registered
    // The right name with the wrong type: being registered as GameOverPanel is not enough.
    AddPanel<OtherPanel>(panels, "GameOverPanel");
    EXPECT_EQ(Text("LeagueData"), "");  // registered, but not the game's level-end panel
}

// Uses the real level-end prefab and the default reader, where the tests further down put in a
// reader of their own.
TEST_F(SROptionsTest, LeagueDataListsTheLeaguesOfTheGamesLevelEndPanel) {
    auto* panels = AddPanels();
    // Must come before the load below, whose result is dereferenced directly.
    Game::Scripts::UI::ScreenPrefabs::Register();
    engine::GameObject* object =
        engine::Instantiate(*engine::Resources::Load(Game::Scripts::UI::ScreenPrefabs::GameOverPanelPath));
    object->SetActive(false);
    auto* panel = object->GetComponent<Game::Scripts::UI::GameOverPanel>();
    ASSERT_NE(panel, nullptr);
    panels->AddDefinition("GameOverPanel", panel);
    const std::string text = Text("LeagueData");
    std::string expected;
    // The expected text is built from the default leagues, so it follows changes to their number
    // or values. Each entry begins and ends with a line break, which leaves an empty line between
    // two leagues.
    for (const auto& league : Protokit::TavloFakeLeaderboard::UI::LeagueData::DefaultLeagues()) {
        expected += "\nLeague Name: " + league.LeagueName +
                    "\nTotal Competitors: " + std::to_string(league.PlayerCount) +
                    "\nMin Progress: " + std::to_string(league.MINProgressAmount) +
                    "\nMax Progress: " + std::to_string(league.MAXProgressAmount) + "\n";
    }
    EXPECT_EQ(text, expected);
    // One league is also spelled out in full, because the loop above would agree with the panel
    // even if the default values themselves had changed.
    EXPECT_NE(
        text.find("\nLeague Name: BRONZE\nTotal Competitors: 150\nMin Progress: 15\nMax Progress: 30\n"),
        std::string::npos);
}

TEST_F(SROptionsTest, LeagueDataIsEmptyWhenTheReaderRefusesThePanel) {
    auto* panels = AddPanels();
    // The reader answers nullopt for a panel it cannot read, which is different from a table with
    // no leagues in it; either way it decides by the panel's type.
    SROptions::ReadLeagueTable =
        [](TavloNavigation::PanelView* view) -> std::optional<std::vector<LeagueSummary>> {
        if (!dynamic_cast<LevelEndPanel*>(view))
            return std::nullopt;
        return std::vector<LeagueSummary>{{"Bronze", 120, 3, 9}, {"Silver", 80, 2, 6}};
    };
    // The reader would return two leagues for a LevelEndPanel, so the empty text comes from the
    // refusal and not from a lack of data.
    AddPanel<OtherPanel>(panels, "GameOverPanel");
    EXPECT_EQ(Text("LeagueData"), "");
}

TEST_F(SROptionsTest, LeagueDataFormatsEveryLeagueInOrder) {
    auto* panels = AddPanels();
    // The type the reader accepts, so both of its leagues reach the formatter.
    AddPanel<LevelEndPanel>(panels, "GameOverPanel");
    SROptions::ReadLeagueTable =
        [](TavloNavigation::PanelView* view) -> std::optional<std::vector<LeagueSummary>> {
        if (!dynamic_cast<LevelEndPanel*>(view))
            return std::nullopt;
        return std::vector<LeagueSummary>{{"Bronze", 120, 3, 9}, {"Silver", 80, 2, 6}};
    };
    // Bronze stays ahead of Silver as the reader returned them; the numbers differ within each
    // league, so swapped fields would be noticed.
    EXPECT_EQ(Text("LeagueData"),
              "\nLeague Name: Bronze\nTotal Competitors: 120\nMin Progress: 3\nMax Progress: 9\n"
              "\nLeague Name: Silver\nTotal Competitors: 80\nMin Progress: 2\nMax Progress: 6\n");
}

TEST_F(SROptionsTest, AnalyticsTestActionsSendTheirEvents) {
    Option("SendStringAndIntParameter").action();
    Option("SendOnlyStringParameter").action();
    // Stops here if a report is missing, since the lines below index both.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, "Test Event 1");
    // The second value is the number 33, not the text "33"; the other event sends text for both
    // keys.
    EXPECT_EQ(reports[0].second, (engine::Json{{"TestKey1", "TestValue1"}, {"TestKey2", 33}}));
    EXPECT_EQ(reports[1].first, "Test Event 2");
    EXPECT_EQ(reports[1].second, (engine::Json{{"TestKey1", "TestValue1"}, {"TestKey2", "TestValue2"}}));
}

TEST_F(SROptionsTest, ClearStoredSettingsDeletesEverythingAndQuits) {
    engine::DeviceSettings::SetString("gmDeviceId", "device-1");
    // The stats have already stored their values, so the check after the action shows a real
    // deletion.
    ASSERT_TRUE(engine::DeviceSettings::HasKey(StatKeys::CurrencyAmount));
    Option("ClearStoredSettings").action();
    EXPECT_FALSE(engine::DeviceSettings::HasKey("gmDeviceId"));
    // Both a key written directly and one owned by the stats must be gone.
    EXPECT_FALSE(engine::DeviceSettings::HasKey(StatKeys::CurrencyAmount));
    EXPECT_TRUE(world->GetWorld().QuitRequested());
}

TEST_F(SROptionsTest, ClearedSettingsStayClearedWhenQuittingSavesTheStats) {
    // Values changed since the last periodic save would otherwise be written back on quit.
    ASSERT_TRUE(SROptions::Current()->SetInteger(Option("Coin"), 750));
    // Two changed stats, so that clearing has more than one unsaved value to deal with.
    ASSERT_TRUE(SROptions::Current()->SetInteger(Option("Level"), 6));
    Option("ClearStoredSettings").action();
    // With 750 and 6 still marked as unsaved, this call would put both keys back; clearing must
    // therefore also drop the pending changes.
    Plugins::OrvStats::PlayerStats::SaveDirtyStats();  // what quitting does
    EXPECT_FALSE(engine::DeviceSettings::HasKey(StatKeys::CurrencyAmount));
    EXPECT_FALSE(engine::DeviceSettings::HasKey(StatKeys::PlayerLevel));
}

TEST_F(SROptionsTest, AbTestActionsWithoutAClientChangeNothing) {
    // A key that a successful update would wipe, so its survival shows that no wipe took place.
    engine::DeviceSettings::SetString("gmDeviceId", "device-1");
    Option("Update AbTest").action();
    Option("Clear AbTest").action();
    // A few frames, so that work put off by either action would have run before the checks.
    world->Step(3);
    EXPECT_TRUE(engine::DeviceSettings::HasKey("gmDeviceId"));
    EXPECT_FALSE(world->GetWorld().QuitRequested());
    // With no client there is no test assignment to read, and the option falls back to 0.
    EXPECT_EQ(Option("ABTestId").getInt(), 0);
}

}  // namespace
