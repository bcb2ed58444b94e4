/*
 * Connects process-wide hooks to the game: the analytics glue gets a client that can ask for an
 * attribution update, and two handlers turn a won level followed by a new start into one
 * level-reached event. The handlers share one heap record, which also holds the tokens needed to
 * detach them. A class-state reset runs the uninstall too, so wiring has to be installed after
 * such a reset.
 */
#include "app/nomfare/ClientWiring.h"

#include <memory>

#include "analytics/GmClient.h"
#include "analytics/TavGMAppsFlyerController.h"
#include "analytics/TavGmAnalyticsClient.h"
#include "engine/core/ClassState.h"
#include "game/flow/PlayerData.h"
#include "game/loop/InGameController.h"
#include "gm/core/TavGm.h"
#include "gm/reporting/TavGmReporting.h"

namespace nomfare {
namespace {

using Game::Scripts::Controllers::InGameController;

struct Wiring {
    engine::EventToken ended{};
    engine::EventToken started{};
    // A level was won; the next level that starts is one the player has newly reached.
    bool levelWon = false;
};

std::unique_ptr<Wiring>& Installed() {
    static std::unique_ptr<Wiring> wiring;
    return wiring;
}

}  // namespace

void InstallClientWiring() {
    // Without this a second install would lose the first tokens and leave two sets of handlers
    // attached.
    UninstallClientWiring();
    TavloAnalytics::TavGmAnalyticsClient::Hooks hooks;
    hooks.updatePlayerAttribution = [] {
        if (auto* reporting = TavloGM::TavGm::Reporting())
            reporting->UpdatePlayerAttribution();
    };
    TavloAnalytics::GmClient::Use(std::make_shared<TavloAnalytics::TavGmAnalyticsClient>(std::move(hooks)));

    auto wiring = std::make_unique<Wiring>();
    // The handlers keep this raw pointer. Moving the owner into Installed() leaves the record
    // where it is, and it is freed after both handlers are gone.
    Wiring* state = wiring.get();
    wiring->ended = InGameController::GameEnded.Add([state](bool success) {
        if (success)
            state->levelWon = true;
    });
    wiring->started = InGameController::GameStarted.Add([state] {
        if (!state->levelWon)
            return;
        // Cleared before sending, so win, start, loss, start gives one event.
        state->levelWon = false;
        if (auto* attribution = TavloGMAppsFlyer::TavGMAppsFlyerController::Instance())
            attribution->SendLevelReachedEvent(Game::Scripts::Models::PlayerData::PlayerLevel());
    });
    Installed() = std::move(wiring);
}

void UninstallClientWiring() {
    if (auto& wiring = Installed()) {
        InGameController::GameEnded.Remove(wiring->ended);
        InGameController::GameStarted.Remove(wiring->started);
        wiring.reset();
    }
    TavloAnalytics::GmClient::Use(nullptr);
}

// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration clientWiringClassState{&UninstallClientWiring};

}  // namespace nomfare
