#pragma once
// The game's options in the debug options panel: build and device information, the
// game-management identity, editable coins, level and leaderboard values, A/B-test controls and
// analytics test events. Every value is read from, or written to, its owner when the panel asks;
// the container keeps none of them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/debug/OptionsContainer.h"

namespace engine {
class World;
}
namespace TavloNavigation {
class PanelView;
}

namespace Game::Options {

// One league of the level-end screen's leaderboard, as the panel lists it.
struct LeagueSummary {
    std::string LeagueName;
    int PlayerCount = 0;
    int MINProgressAmount = 0;
    int MAXProgressAmount = 0;
};

class SROptions : public engine::debug::OptionsContainer {
public:
    static constexpr const char* JenkinsCategory = "Jenkins Informations";
    static constexpr const char* PlayerSettingsCategory = "Player Settings Informations";
    static constexpr const char* GamePlayCategory = "GamePlay";
    static constexpr const char* AbTestCategory = "AbTest";
    static constexpr const char* AnalyticsTestCategory = "AnalyticsTest";
    static constexpr const char* LeaderboardCategory = "Leaderboard";
    static constexpr const char* DeviceOptionsCategory = "Device Options";
    static constexpr const char* GameOverPanelType = "GameOverPanel";

    // Reads the leagues of a panel view when it is the level-end panel, nullopt otherwise.
    using LeagueTableReader =
        std::function<std::optional<std::vector<LeagueSummary>>(TavloNavigation::PanelView*)>;
    // The game's level-end panel and its leaderboard table.
    static std::optional<std::vector<LeagueSummary>> ReadGameOverPanel(TavloNavigation::PanelView* view);
    // ReadGameOverPanel unless replaced (tests use their own panel classes).
    static inline LeagueTableReader ReadLeagueTable = ReadGameOverPanel;

    SROptions();

    // The one instance, made on first use.
    static const std::shared_ptr<SROptions>& Current();
    // Adds Current to the world's debug options, once per world.
    static void Register(engine::World& world);
    // Drops the instance and restores the league reader, for tests.
    static void Reset();

    // What the read-only entries show.
    static std::string PlayerIdText();
    static std::string ConnectedServerText();
    static std::string BuildParametersText();
    static std::string IsEngineAnalyticsEnabledText();
    static std::string LeagueDataText();

    // "Update AbTest" / "Clear AbTest": sends the pair; on success wipes the stored settings and quits.
    static void SendAbTest(int abTestId, int abTestGroup);
    // Deletes every stored key/value setting (the stats in memory are not written back) and asks the
    // application to quit.
    static void ClearStoredSettingsAndQuit();

private:
    static std::shared_ptr<SROptions>& Instance();
};

}  // namespace Game::Options
