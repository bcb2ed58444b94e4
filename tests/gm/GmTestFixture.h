#pragma once
// A simulated-time world with the client's class-level state reset around each test, in-memory
// device settings, connectivity pinned on, and (optionally) the real local service on loopback.
// HTTP transfers are real I/O: Pump() steps frames and waits briefly on the sockets between them,
// bounded in real time; every game-time wait and retry still runs on the simulated clock.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/net/Reachability.h"
#include "engine/sdk/AdvertisingId.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/service/GmService.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/log/TavLog.h"

namespace gmtest {

inline constexpr const char* kSecret = "s3cr3t-Key-For-Tests-Only";
inline constexpr int kGameId = 4242;

// The service's games: 4242 is complete; 4243 answers without "gameSettings" and "settings".
inline std::string ServiceConfigText(const std::string& gameSettings = R"({"minClientVersion": 1.0,
    "trackProgress": true, "appStoreId": "com.example.remote"})",
                                     const std::string& settings = R"({"idfaAuthorizationInterval": "5"})") {
    return std::string(R"({"games": [{"gameId": 4242, "secretKey": ")") + kSecret + R"(", "gameSettings": )" +
           gameSettings + R"(, "settings": )" + settings +
           R"(, "abTest": {"id": 11, "groups": 3}}, {"gameId": 4243, "secretKey": ")" + kSecret + R"("}]})";
}

// An advertising-id provider answering with a chosen identifier.
class FixedAdvertisingId : public engine::sdk::AdvertisingIdProvider {
public:
    explicit FixedAdvertisingId(std::string id) : _id(std::move(id)) {}
    void RequestAdvertisingId(Answer answer) override { answer(_id, true, ""); }

private:
    std::string _id;
};

class GmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassLevelState();
        TavloLog::TavLog::IsDebugModeOn = true;
        engine::Log::SetTerminalEnabled(false);
        settings = std::make_shared<engine::SettingsStore>();
        engine::DeviceSettings::UseStore(settings);
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        world = std::make_unique<engine::testing::TestWorld>();
    }

    void TearDown() override {
        world.reset();
        ResetClassLevelState();
        service.reset();
        engine::Reachability::ClearOverride();
        engine::net::HttpClient::SetExtraCaFile({});
        engine::sdk::AdvertisingId::UseProvider(nullptr);
        engine::DeviceSettings::Reset();
        TavloLog::TavLog::IsDebugModeOn = false;
        engine::Log::SetTerminalEnabled(true);
    }

    static void ResetClassLevelState() {
        TavloGM::TavGm::Reset();
        TavloGM::TavGmControllerBase::Reset();
        TavloCoroutine::CoroutineController::Reset();
        TavloUtils::InternetConnectionController::Reset();
    }

    // A new "run" of the program on the same device: fresh world and client, same settings store.
    void Restart() {
        world.reset();
        ResetClassLevelState();
        world = std::make_unique<engine::testing::TestWorld>();
    }

    void StartService(gmservice::ServiceOptions options = {},
                      const std::string& config = ServiceConfigText()) {
        gmservice::ServiceConfig parsed;
        std::string error;
        ASSERT_TRUE(gmservice::ServiceConfig::FromText(config, parsed, error)) << error;
        service = std::make_unique<gmservice::GmService>(options, std::move(parsed));
        ASSERT_TRUE(service->Start(error)) << error;
    }

    TavloGM::TavGmDeploymentSettings Deployment(int gameId = kGameId) const {
        TavloGM::TavGmDeploymentSettings deployment;
        deployment.serviceUrl = service ? service->BaseUrl() : "http://127.0.0.1:9";
        deployment.gameId = gameId;
        deployment.secretKey = kSecret;
        deployment.applicationVersion = "1.4";
        deployment.storeIdentifier = "com.example.nomfare";
        return deployment;
    }

    // The client's scene controller, created as the first scene does.
    TavloGames::TavGmController* CreateController(TavloGM::TavGmDeploymentSettings deployment,
                                                  TavloGM::GameSettings gameSettings = {}) {
        engine::GameObject* object = world->Create("TavGmController");
        return object->AddComponent<TavloGames::TavGmController>(std::move(deployment), gameSettings);
    }

    // Steps frames (each one simulated frame) until `done` holds, waiting on the sockets between
    // frames while requests are in flight; bounded by `limit` of real time.
    template <typename Done>
    bool Pump(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            world->Step();
            auto* network = world->GetWorld().FindService<TavloGM::TavGmNetwork>();
            if (network && network->InFlight() > 0)
                network->Client().WaitForActivity(std::chrono::milliseconds(5));
        }
        return true;
    }

    bool NoRequestInFlight() {
        auto* network = world->GetWorld().FindService<TavloGM::TavGmNetwork>();
        return !network || network->InFlight() == 0;
    }

    bool LogHas(std::string_view text) { return world->Logs().Contains(text); }

    std::shared_ptr<engine::SettingsStore> settings;
    std::unique_ptr<engine::testing::TestWorld> world;
    std::unique_ptr<gmservice::GmService> service;
};

}  // namespace gmtest
