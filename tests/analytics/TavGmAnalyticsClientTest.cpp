// The glue against the real game-management client and the local service on loopback.

#include "analytics/TavGmAnalyticsClient.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "engine/net/Reachability.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/service/GmService.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloAnalytics::testing {
namespace {

using engine::Json;
using TavloGM::TavGm;
using TavloGMAppsFlyer::TavGMAppsFlyerController;

// The service configuration and the client's deployment settings both take their key from here, so
// the two sides cannot drift apart.
constexpr const char* kSecret = "an-invented-secret-for-tests";
// The service configuration in SetUp spells this number out in its JSON text, so a change here has
// to be made there as well.
constexpr int kGameId = 5151;

// Runs the analytics code with the real client over HTTP, while the SDKs remain recorders. The one
// part of the client that is replaced is the attribution update, which a hook turns into a
// counter.
class GmAnalyticsClientTest : public AnalyticsTest {
protected:
    void SetUp() override {
        // The client keeps its state in class-level objects, so leftovers of an earlier test are
        // cleared before the base fixture builds its world.
        ResetClient();
        AnalyticsTest::SetUp();
        // Reachability is fixed, so the result does not depend on the network of the machine
        // running the tests.
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Holding the settings store here is what lets Restart give the same saved data to a
        // second run.
        store = engine::DeviceSettings::Store();
        TavGmAnalyticsClient::Hooks hooks;
        hooks.updatePlayerAttribution = [this] { ++attributionRequests; };
        // Installed after the base SetUp, so this client is the one in force when the scene is
        // created.
        GmClient::Use(std::make_shared<TavGmAnalyticsClient>(hooks));

        gmservice::ServiceConfig config;
        std::string error;
        // The configuration gives the game an A/B test with id 9 and two groups; the first test
        // later looks for that id in an event.
        ASSERT_TRUE(gmservice::ServiceConfig::FromText(
            std::string(R"({"games": [{"gameId": 5151, "secretKey": ")") + kSecret +
                R"(", "gameSettings": {"minClientVersion": 1.0}, "abTest": {"id": 9, "groups": 2}}]})",
            config, error))
            << error;
        service = std::make_unique<gmservice::GmService>(gmservice::ServiceOptions{}, std::move(config));
        ASSERT_TRUE(service->Start(error)) << error;
    }

    void TearDown() override {
        AnalyticsTest::TearDown();
        // The client side is taken down before the service it talks to, and the reachability
        // override is lifted last.
        ResetClient();
        service.reset();
        engine::Reachability::ClearOverride();
    }

    static void ResetClient() {
        TavGm::Reset();
        TavloGM::TavGmControllerBase::Reset();
        TavloCoroutine::CoroutineController::Reset();
        TavloUtils::InternetConnectionController::Reset();
    }

    // A later run of the program on the same device.
    void Restart() {
        // The world goes first, so components are destroyed while the class-level state they use
        // still exists. Recorders are then emptied or replaced, and the old settings store is put
        // back before the new world is built. That store is all that marks the second run as a
        // later one.
        world.reset();
        ResetClassLevelState();
        ResetClient();
        gameAnalytics->Clear();
        engineAnalytics = std::make_shared<engine::sdk::RecordingEngineAnalyticsSdk>();
        engine::sdk::EngineAnalyticsSdk::Use(engineAnalytics);
        attribution = std::make_shared<engine::sdk::RecordingAttributionSdk>();
        engine::sdk::AttributionSdk::Use(attribution);
        engine::DeviceSettings::UseStore(store);
        world = std::make_unique<engine::testing::TestWorld>();
    }

    // The first scene: the client's controller, the analytics controller and the attribution glue.
    void CreateScene() {
        TavloGM::TavGmDeploymentSettings deployment;
        // The address is taken from the running service, so the service has to be started before
        // the scene is created.
        deployment.serviceUrl = service->BaseUrl();
        deployment.gameId = kGameId;
        deployment.secretKey = kSecret;
        // Version 1.4 lies above the configured minimum of 1.0, so the client is not below the
        // version the service asks for.
        deployment.applicationVersion = "1.4";
        deployment.storeIdentifier = "com.example.nomfare";
        world->Create("TavGmController")->AddComponent<TavloGames::TavGmController>(deployment);
        CreateController();
        world->Create("AppsFlyer")->AddComponent<TavGMAppsFlyerController>();
    }

    // Steps frames, waiting on the sockets while requests are in flight, until `done` holds.
    template <typename Done>
    bool Pump(Done&& done) {
        // A limit of 20 seconds turns a start-up that never finishes into a false result, which
        // the caller asserts on, instead of an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            world->Step();
            // Looked up again after each frame, because the network service may not exist in the
            // first ones. Waiting up to 5 ms while a request is in flight avoids spinning through
            // frames; with nothing in flight the loop steps on at once.
            auto* network = world->GetWorld().FindService<TavloGM::TavGmNetwork>();
            if (network && network->InFlight() > 0)
                network->Client().WaitForActivity(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Two conditions, because events hang on both: analytics waits for the client itself, and the
    // first-session report for its controller.
    bool ClientReady() { return TavGm::IsInitialized() && TavloGM::TavGmControllerBase::IsInitialized(); }

    std::shared_ptr<engine::SettingsStore> store;
    std::unique_ptr<gmservice::GmService> service;
    int attributionRequests = 0;
};

TEST_F(GmAnalyticsClientTest, FirstRunReportsFirstOpenAndFirstSessionUnderThePlayersId) {
    CreateScene();
    ASSERT_TRUE(Pump([this] { return ClientReady(); }));
    const std::int64_t player = TavGm::PlayerId();
    ASSERT_GT(player, 0);

    // The user id given to GameAnalytics is the service's player id in decimal, known only after
    // sign-in; this is why the SDK set-up has to wait for the client.
    EXPECT_EQ(gameAnalytics->CustomId(), std::to_string(player));
    EXPECT_EQ(gameAnalytics->Names(),
              (std::vector<std::string>{"SetCustomId", "Initialize", "NewDesignEvent"}))
        << "the SDK is set up before the first event reaches it";
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"FirstOpen"}));
    ASSERT_EQ(engineAnalytics->Events().size(), 1u);
    EXPECT_EQ(engineAnalytics->Events()[0].name, "FirstOpen");
    ASSERT_EQ(attribution->Events().size(), 1u);
    EXPECT_EQ(attribution->Events()[0].name, "FirstSession");
    // No referral source is known for this install, so the client's fallback "Organic" is sent.
    EXPECT_EQ(attribution->Events()[0].values, (engine::sdk::AttributionEventValues{{"Source", "Organic"}}));
    EXPECT_EQ(attribution->Named("SetCustomerUserId").size(), 1u);

    // The install's conversion data lands in the client's stored configuration.
    attribution->Listener()->onConversionDataSuccess(
        R"({"af_status":"Organic","is_first_launch":true,"ts":1})");
    ASSERT_TRUE(TavGm::Config()->ConversionData().has_value());
    // is_first_launch and ts are both removed before storing, and the SDK's id is added.
    EXPECT_EQ(*engine::ParseJson(*TavGm::Config()->ConversionData()),
              (Json{{"af_status", "Organic"}, {"appsFlyerId", "1798761600000-1234567890123456789"}}));
    EXPECT_EQ(attributionRequests, 1);

    // The prompt outcome carries the service's A/B assignment.
    TavGMAppsFlyerController::Instance()->OnIDFANativeUiAuthorizationInitiated(true, true, 1);
    ASSERT_EQ(attribution->Events().size(), 2u);
    const auto& values = *attribution->Events()[1].values;
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"AbTestId", "9"}));
    // The service chooses one of the two groups, so the expected number is read from the
    // configuration and not written out.
    EXPECT_EQ(values[1].second, std::to_string(TavGm::Config()->AbTestGroup()));

    Restart();
    CreateScene();
    ASSERT_TRUE(Pump([this] { return ClientReady(); }));
    // The same player proves that the second run really used the first run's saved data; without
    // that, the missing events below would say nothing about repeated reporting.
    EXPECT_EQ(TavGm::PlayerId(), player);
    EXPECT_TRUE(gameAnalytics->DesignEvents().empty()) << "FirstOpen only once per installation";
    EXPECT_TRUE(engineAnalytics->Events().empty());
    EXPECT_TRUE(attribution->Events().empty()) << "FirstSession only once per installation";
}

TEST_F(GmAnalyticsClientTest, WithoutAConfigurationTheAnswersAreNeutral) {
    // Built without hooks and used without a scene, so there is no configuration behind it: each
    // query has to return its fallback, and the two writing calls have to log an error instead of
    // failing.
    TavGmAnalyticsClient client;
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_FALSE(client.IsFirstSession());
    EXPECT_EQ(client.GetNonEmptyRefSource(), "Organic");
    EXPECT_EQ(client.SavedDeviceId(), "");
    EXPECT_FALSE(client.IsAttributionUpdated());
    EXPECT_FALSE(client.IsAuthorizationNeeded());
    EXPECT_EQ(client.AuthorizationStatus(), IDFAAuthorizationStatus::NotNecessary);
    client.SetConversionData("{}");
    client.UpdatePlayerAttribution();
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "the conversion data is not stored"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "No attribution reporter is connected"));

    int answers = 0;
    // The token is what identifies the handler for removal. Of the two raises, one falls before
    // the removal and one after it, so the count has to stop at 1.
    const auto token = client.AddAuthorizationStatusChanged([&](IDFAAuthorizationStatus) { ++answers; });
    client.RaiseAuthorizationStatusChanged(IDFAAuthorizationStatus::Denied);
    client.RemoveAuthorizationStatusChanged(token);
    client.RaiseAuthorizationStatusChanged(IDFAAuthorizationStatus::Denied);
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace TavloAnalytics::testing
