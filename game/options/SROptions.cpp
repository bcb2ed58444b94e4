/*
 * Fills a debug options container with entries whose lambdas go to the owning class when a value
 * is shown or edited. Register hands the shared instance to a world, and the panel then works
 * through those lambdas. The A/B-test actions send a pair of numbers through the game-management
 * client, and a successful reply leads to the same wipe-and-quit step as ClearStoredSettings.
 * League data takes a longer path, from the navigation's panel view through the replaceable
 * ReadLeagueTable to plain text.
 */
#include "game/options/SROptions.h"

#include <algorithm>

#include <fmt/format.h>

#include "analytics/TavAnalyticsController.h"
#include "engine/core/ClassState.h"
#include "engine/core/World.h"
#include "engine/debug/DebugPanel.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/storage/DeviceSettings.h"
#include "game/flow/PlayerData.h"
#include "game/options/BuildInformation.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmConfig.h"
#include "gm/reporting/TavGmReporting.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"

namespace Game::Options {

using Game::Scripts::Models::PlayerData;

namespace {
// The worlds Current has been added to, so a second Register is harmless.
std::vector<const engine::World*>& RegisteredWorlds() {
    // Worlds are told apart by address; the list holds bare pointers and owns none of them.
    static std::vector<const engine::World*> worlds;
    return worlds;
}
}  // namespace

SROptions::SROptions() {
    AddReadOnly(JenkinsCategory, "ItemName", [] { return JobInformation().ItemName; });
    AddReadOnly(JenkinsCategory, "BuildNumber", [] { return JobInformation().BuildNumber; });
    AddReadOnly(JenkinsCategory, "BuildParameters", [] { return BuildParametersText(); });

    AddReadOnly(PlayerSettingsCategory, "BundleIdentifier", [] { return engine::Application::Identifier(); });
    AddReadOnly(PlayerSettingsCategory, "BundleVersion", [] { return ProjectInformation().BundleVersion; });
    AddReadOnly(PlayerSettingsCategory, "BundleVersionCode",
                [] { return ProjectInformation().BundleVersionCode; });

    AddReadOnly(GamePlayCategory, "PlayerId", [] { return PlayerIdText(); });
    AddReadOnly(GamePlayCategory, "ConnectedServer", [] { return ConnectedServerText(); });
    AddInteger(
        GamePlayCategory, "Coin", [] { return PlayerData::CurrencyAmount(); },
        [](int value) { PlayerData::SetCurrencyAmount(value); });
    AddInteger(
        GamePlayCategory, "Level", [] { return PlayerData::PlayerLevel(); },
        [](int value) { PlayerData::SetPlayerLevel(value); });

    AddInteger(
        AbTestCategory, "ABTestId",
        [] {
            // The config can be absent. The entry then reads 0, and the setter below drops the
            // edit without a message.
            const auto& config = TavloGM::TavGm::Config();
            return config ? config->AbTestId() : 0;
        },
        [](int value) {
            if (const auto& config = TavloGM::TavGm::Config())
                config->SetAbTestId(value);
        },
        4);
    AddInteger(
        AbTestCategory, "ABTestGroup",
        [] {
            const auto& config = TavloGM::TavGm::Config();
            return config ? config->AbTestGroup() : 0;
        },
        [](int value) {
            if (const auto& config = TavloGM::TavGm::Config())
                config->SetAbTestGroup(value);
        },
        5);
    AddAction(
        AbTestCategory, "Update AbTest",
        [] {
            // Editing the id or group above changes only the config object; this action is what
            // sends the pair. Without a config it sends 0 and 0, the same pair as "Clear AbTest".
            const auto& config = TavloGM::TavGm::Config();
            SendAbTest(config ? config->AbTestId() : 0, config ? config->AbTestGroup() : 0);
        },
        6);
    // Clearing is an ordinary update with zeros, so its success also wipes the stored settings and
    // quits.
    AddAction(
        AbTestCategory, "Clear AbTest", [] { SendAbTest(0, 0); }, 7);

    AddAction(AnalyticsTestCategory, "SendStringAndIntParameter", [] {
        engine::Json parameters = engine::Json::object();
        parameters["TestKey1"] = "TestValue1";
        parameters["TestKey2"] = 33;
        TavloAnalytics::TavAnalyticsController::Report("Test Event 1", std::nullopt, parameters);
    });
    AddAction(AnalyticsTestCategory, "SendOnlyStringParameter", [] {
        engine::Json parameters = engine::Json::object();
        parameters["TestKey1"] = "TestValue1";
        parameters["TestKey2"] = "TestValue2";
        TavloAnalytics::TavAnalyticsController::Report("Test Event 2", std::nullopt, parameters);
    });
    AddReadOnly(AnalyticsTestCategory, "IsEngineAnalyticsEnabled",
                [] { return IsEngineAnalyticsEnabledText(); });

    AddReadOnly(LeaderboardCategory, "LeagueData", [] { return LeagueDataText(); });
    AddInteger(
        LeaderboardCategory, "League", [] { return PlayerData::LeaderboardLeagueIndex(); },
        [](int value) { PlayerData::SetLeaderboardLeagueIndex(value); });
    AddInteger(
        LeaderboardCategory, "PositionInTheLeague", [] { return PlayerData::LeaderboardPosition(); },
        [](int value) { PlayerData::SetLeaderboardPosition(value); });

    AddAction(DeviceOptionsCategory, "ClearStoredSettings", [] { ClearStoredSettingsAndQuit(); });
}

std::shared_ptr<SROptions>& SROptions::Instance() {
    static std::shared_ptr<SROptions> instance;
    return instance;
}

const std::shared_ptr<SROptions>& SROptions::Current() {
    auto& instance = Instance();
    // Creation waits for the first call, so after Reset the next caller gets a newly built
    // container.
    if (!instance)
        instance = std::make_shared<SROptions>();
    return instance;
}

void SROptions::Register(engine::World& world) {
    auto& worlds = RegisteredWorlds();
    if (std::find(worlds.begin(), worlds.end(), &world) != worlds.end())
        return;
    // Recorded before the container is added, so a later Register for this world returns above
    // instead of listing every option twice.
    worlds.push_back(&world);
    engine::debug::DebugOptionsService::Of(world).AddContainer(Current());
}

// The world list has to go together with the instance: a world still listed would make Register
// return early and never receive the new container.
void SROptions::Reset() {
    Instance().reset();
    RegisteredWorlds().clear();
    ReadLeagueTable = ReadGameOverPanel;
}

std::string SROptions::PlayerIdText() {
    const std::int64_t playerId = TavloGM::TavGm::PlayerId();
    // An id of 0 counts as "no player yet" and is shown as words, so it can't be mistaken for a
    // real id.
    return playerId == 0 ? "Not Initialized yet." : std::to_string(playerId);
}

std::string SROptions::ConnectedServerText() {
    return "GM : " + TavloGM::TavGm::TavGmTrackerUrl;
}

std::string SROptions::BuildParametersText() {
    // Works on a copy, because the record is shared by all callers. Each comma becomes a line
    // break, so "a=1,b=2" is shown as two lines.
    std::string text = JobInformation().BuildParameters;
    std::replace(text.begin(), text.end(), ',', '\n');
    return text;
}

std::string SROptions::IsEngineAnalyticsEnabledText() {
    return engine::sdk::EngineAnalyticsSdk::Current().IsEnabled() ? "True" : "False";
}

std::optional<std::vector<LeagueSummary>> SROptions::ReadGameOverPanel(TavloNavigation::PanelView* view) {
    auto* panel = dynamic_cast<Game::Scripts::UI::GameOverPanel*>(view);
    // The cast fails for a null view as well as for another panel class, and both give nullopt.
    if (!panel)
        return std::nullopt;
    // A level-end panel without a table yields an empty list rather than nullopt; LeagueDataText
    // turns either into an empty string.
    std::vector<LeagueSummary> leagues;
    if (const auto* table = panel->LeaderboardTableElement()) {
        for (const auto& league : table->LeagueData())
            leagues.push_back(
                {league.LeagueName, league.PlayerCount, league.MINProgressAmount, league.MAXProgressAmount});
    }
    return leagues;
}

std::string SROptions::LeagueDataText() {
    // Each missing link on the way to the table (no panel manager, no reader, no definition, no
    // view, no leagues) ends in an empty entry rather than an error.
    auto* panels = TavloNavigation::Nav::Panel();
    if (!panels || !ReadLeagueTable)
        return "";
    TavloNavigation::PanelView* view = nullptr;
    // The type is looked up among the definitions first, so the manager is asked only for a panel
    // it knows.
    if (panels->Definitions().ContainsKey(GameOverPanelType))
        view = panels->GetPanelView(GameOverPanelType);
    if (!view)
        return "";
    const auto leagues = ReadLeagueTable(view);
    if (!leagues)
        return "";
    std::string text;
    // Each block starts and ends with a line break, which leaves one blank line between leagues. A
    // league "Gold" with 20 players and limits 0 and 100 gives four lines: its name, 20, 0 and
    // 100.
    for (const LeagueSummary& league : *leagues) {
        text += "\nLeague Name: " + league.LeagueName;
        text += fmt::format("\nTotal Competitors: {}", league.PlayerCount);
        text += fmt::format("\nMin Progress: {}", league.MINProgressAmount);
        text += fmt::format("\nMax Progress: {}\n", league.MAXProgressAmount);
    }
    return text;
}

void SROptions::SendAbTest(int abTestId, int abTestGroup) {
    TavloGM::TavGmReporting* reporting = TavloGM::TavGm::Reporting();
    // Without a client no reply can come, so the settings stay and the game keeps running.
    if (!reporting) {
        engine::Log::Warning("[SROptions]: the game-management client is not set up; nothing was sent.");
        return;
    }
    // The wipe waits for the reply: on failure the stored settings are kept and the game goes on
    // with them.
    reporting->UpdateAbTestAttributes(abTestId, abTestGroup, [](bool success) {
        if (success)
            ClearStoredSettingsAndQuit();
    });
}

void SROptions::ClearStoredSettingsAndQuit() {
    // Quitting writes the stats changed since the last periodic save; left dirty, they would come
    // back on the next start and the wipe would be partial.
    for (const auto& [key, stat] : PlayerData::Stats()) {
        // The flags must be cleared before the quit request below, since quitting is what writes
        // dirty stats. Entries without a stat object are skipped.
        if (stat)
            stat->SetIsDirty(false);
    }
    engine::DeviceSettings::DeleteAll();
    engine::DeviceSettings::Save();
    // With no current world the settings are still deleted, but nothing is asked to quit.
    if (engine::World* world = engine::World::CurrentOrNull())
        world->RequestQuit();
}

}  // namespace Game::Options

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration srOptionsClassState{&Game::Options::SROptions::Reset};
}  // namespace
