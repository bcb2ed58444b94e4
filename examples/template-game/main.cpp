// The smallest game on the libraries: a world with the screen managers and one HUD panel opened
// through the navigation library, the game-management client initialising against the local
// service started in this process, and one analytics event sent through the fan-out. It exits 0
// when each of those worked and prints what failed otherwise.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "analytics/TavAnalyticsController.h"
#include "engine/net/Reachability.h"
#include "engine/sdk/RecordingSdks.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/service/GmService.h"
#include "navigation/Models/PanelParams.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace {

constexpr int kGameId = 7;
// A per-run key for the service started here; a shipped game reads its key from its deployment.
constexpr const char* kSecret = "template-game-local-key";

class HudPanel : public TavloNavigation::PanelView {};

bool Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

}  // namespace

int main() {
    engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    auto engineAnalytics = std::make_shared<engine::sdk::RecordingEngineAnalyticsSdk>();
    engine::sdk::EngineAnalyticsSdk::Use(engineAnalytics);

    // The local service, on loopback, with this game's entry.
    gmservice::ServiceConfig config;
    std::string error;
    const std::string configText = std::string(R"({"games": [{"gameId": 7, "secretKey": ")") + kSecret +
                                   R"(", "gameSettings": {"minClientVersion": 1.0}}]})";
    if (!Check(gmservice::ServiceConfig::FromText(configText, config, error), "service configuration"))
        return 1;
    gmservice::GmService service({}, std::move(config));
    if (!Check(service.Start(error), "local service started"))
        return 1;

    bool ok = true;
    {
        engine::testing::TestWorld world;
        engine::GameObject* root = world.Create("Navigation");
        root->AddComponent<TavloNavigation::Nav>();
        auto* panels = root->AddComponent<TavloNavigation::PanelManager>();
        root->AddComponent<TavloNavigation::PopupManager>();
        engine::GameObject* hudObject = world.Create("Hud", root->GetTransform());
        hudObject->SetActive(false);
        HudPanel* hud = hudObject->AddComponent<HudPanel>();
        panels->AddDefinition("Hud", hud);

        TavloGM::TavGmDeploymentSettings deployment;
        deployment.serviceUrl = service.BaseUrl();
        deployment.gameId = kGameId;
        deployment.secretKey = kSecret;
        deployment.applicationVersion = "1.0";
        deployment.storeIdentifier = "com.example.templategame";
        world.Create("TavGmController")
            ->AddComponent<TavloGames::TavGmController>(deployment, TavloGM::GameSettings{});
        world.Create("Analytics")->AddComponent<TavloAnalytics::TavAnalyticsController>();
        world.Step();

        ok &= Check(panels->Open(std::make_shared<TavloNavigation::Models::PanelParams>("Hud")) == hud,
                    "HUD panel opened through navigation");
        ok &= Check(hudObject->ActiveSelf(), "HUD panel active");

        // Frames until the client has its player, waiting on the sockets between them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!TavloGM::TavGm::IsInitialized() && std::chrono::steady_clock::now() < deadline) {
            world.Step();
            auto* network = world.GetWorld().FindService<TavloGM::TavGmNetwork>();
            if (network && network->InFlight() > 0)
                network->Client().WaitForActivity(std::chrono::milliseconds(5));
        }
        ok &= Check(TavloGM::TavGm::IsInitialized() && TavloGM::TavGm::PlayerId() != 0,
                    "client initialised against the local service");

        TavloAnalytics::TavAnalyticsController::Report("TemplateStarted");
        ok &= Check(
            !engineAnalytics->Events().empty() && engineAnalytics->Events().back().name == "TemplateStarted",
            "analytics event reached the fan-out");
    }
    TavloGM::TavGm::Reset();
    TavloGM::TavGmControllerBase::Reset();
    engine::sdk::EngineAnalyticsSdk::Use(nullptr);
    engine::Reachability::ClearOverride();
    engine::DeviceSettings::Reset();
    return ok ? 0 : 1;
}
