/*
 * Runs the client against a local test service and checks the whole initialisation: the request
 * sent, the merging of the answer, the retries, offline starts, timeouts, secrecy of the key and
 * HTTPS. The fixture starts a service for each test, which can then inject faults, swap the
 * configuration or start another service. Creating a controller and pumping the world drives the
 * client, while recorded status changes and received requests show the path it took. Handlers must
 * be added before the controller's first step, or the early changes are missed. Smaller tests
 * cover the timed wait, the store page and the service clock.
 */
#include <algorithm>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/routine/YieldWait.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "gm/remote/RemoteVariable.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/TestCertificates.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;
using Status = InitializationStatus;

// One hour after the moment at which the test world's clock starts, so that the two clocks can be
// told apart.
constexpr std::int64_t kServiceNow = engine::testing::TestWorld::kEpochSeconds + 3600;

class TavGmTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        gmservice::ServiceOptions options;
        // Returns a constant, so the service reports this same moment however long a test runs.
        options.now = [] { return kServiceNow; };
        StartService(options);
    }

    // Records every status change from now on.
    void RecordStatuses() {
        // The two vectors grow together: times[i] is the real time at which statuses[i] was
        // reported.
        TavGm::StatusChanged.Add([this](Status status) {
            statuses.push_back(status);
            times.push_back(engine::Time::RealtimeSinceStartup());
        });
    }

    // Returns the result of the pump, so callers assert on it before they read the player id or
    // the merged settings.
    bool InitialiseClient(TavGmDeploymentSettings deployment) {
        CreateController(std::move(deployment));
        return Pump([] { return TavGm::IsInitialized(); });
    }

    std::vector<Status> statuses;
    std::vector<double> times;
};

TEST_F(TavGmTest, FirstAndSecondRunKeepThePlayerAndMergeWhatTheServiceSent) {
    RecordStatuses();
    ASSERT_TRUE(InitialiseClient(Deployment()));
    const std::int64_t player = TavGm::PlayerId();
    EXPECT_GT(player, 0);
    EXPECT_EQ(statuses, (std::vector<Status>{Status::Initializing, Status::Initialized}));
    EXPECT_TRUE(TavGm::Config()->IsFirstSession());
    EXPECT_EQ(TavGm::Config()->AbTestId(), 11);
    // The test service derives the group from the player id, so player 7 would land in group 1.
    EXPECT_EQ(TavGm::Config()->AbTestGroup(), player % 3);
    EXPECT_EQ(TavGm::GameSettings().AppStoreId(), "com.example.remote");
    EXPECT_TRUE(TavGm::GameSettings().TrackProgress());
    EXPECT_FLOAT_EQ(TavGm::GameSettings().MinClientVersion(), 1.0f);
    EXPECT_TRUE(LogHas("Initialization to GM server completed! PlayerId: " + std::to_string(player)));
    // The service's clock runs an hour ahead of the device's.
    const auto ahead =
        TavGm::ServerTimeNow() - std::chrono::time_point_cast<TavloUtils::Ticks>(engine::WallClock::UtcNow());
    // The device clock has moved little since the epoch, so the difference stays close to 3600
    // seconds. The tolerance of one second covers the time that passes around the answer.
    EXPECT_NEAR(std::chrono::duration<double>(ahead).count(), 3600.0, 1.0);

    const auto requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const gmservice::ReceivedRequest& init = requests[0];
    std::vector<std::string> names;
    for (const auto& [name, value] : init.fields)
        names.push_back(name);
    // The whole list is compared, so an extra field, a missing one or a changed order fails. No
    // "advertiserId" is among them, because this run has no usable id.
    EXPECT_EQ(names, (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "platform",
                                               "environment", "deviceId", "userAge", "lang", "deviceModel",
                                               "deviceOs", "clientVersion"}));
    EXPECT_EQ(init.Field("clientApiVersion"), "1.2");
    EXPECT_EQ(init.Field("gameId"), "4242");
    EXPECT_EQ(init.Field("environment"), "3");
    EXPECT_EQ(init.Field("userAge"), "0");
    EXPECT_EQ(init.Field("clientVersion"), "1.4");
    EXPECT_EQ(init.Field("deviceId"), DeviceSettings::GetString("gmDeviceId"));
    EXPECT_FALSE(init.hadExpect);
    EXPECT_EQ(init.transferEncoding, "");

    // The restart ends the client but keeps the device settings and the service, which is why the
    // same player comes back.
    Restart();
    ASSERT_TRUE(InitialiseClient(Deployment()));
    EXPECT_EQ(TavGm::PlayerId(), player);
    EXPECT_FALSE(TavGm::Config()->IsFirstSession());
}

TEST_F(TavGmTest, FailuresRetryEveryTenSecondsAndTheGateOpensOnTheFirstOne) {
    gmservice::Fault down;
    down.kind = gmservice::FaultKind::Status;
    down.status = 503;
    // Three refused attempts followed by a good one, which gives the four requests counted at the
    // end.
    down.count = 3;
    service->Faults().Set("initialize", down);
    RecordStatuses();
    CreateController(Deployment());
    ASSERT_TRUE(Pump([this] { return statuses.size() >= 2; }));
    EXPECT_EQ(statuses[1], Status::Failed);
    ASSERT_TRUE(Pump([] { return TavGmControllerBase::IsInitialized(); }));
    // The gate and the client are separate states: the gate opens after the first failure while
    // the client goes on trying.
    EXPECT_FALSE(TavGm::IsInitialized());
    EXPECT_TRUE(LogHas("Initialization FAILED!\nresponseCode: 503"));

    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    // The first attempt reports only Initializing. Each later one adds
    // RetryingToSolveConnectionProblems before its outcome, so two statuses, two failed retries of
    // three and a final three make eleven entries.
    EXPECT_EQ(statuses, (std::vector<Status>{
                            Status::Initializing, Status::Failed, Status::Initializing,
                            Status::RetryingToSolveConnectionProblems, Status::Failed, Status::Initializing,
                            Status::RetryingToSolveConnectionProblems, Status::Failed, Status::Initializing,
                            Status::RetryingToSolveConnectionProblems, Status::Initialized}));
    // Each attempt starts ten seconds of real time after the failure before it.
    for (std::size_t i = 2; i < statuses.size(); ++i) {
        // Entry 0 is the first attempt, with no failure before it. From index 2 on, the entry
        // before each Initializing is a Failed, so times[i - 1] is the moment of that failure.
        if (statuses[i] == Status::Initializing) {
            EXPECT_NEAR(times[i] - times[i - 1], 10.0, 0.1) << i;
        }
    }
    EXPECT_EQ(service->RequestCount("initialize"), 4u);
}

TEST_F(TavGmTest, OfflineStartWaitsForConnectivityWhileTheGateOpensFromDefaults) {
    engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
    // The default of 3 holds while the client is offline. The service sends 5 under the same name,
    // which replaces it after initialisation.
    RemoteSettings::RemoteInt interval("idfaAuthorizationInterval", 3);
    RecordStatuses();
    CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGmControllerBase::IsInitialized(); }));
    EXPECT_EQ(statuses, std::vector<Status>{Status::WaitingToConnectInternet});
    EXPECT_EQ(static_cast<int>(interval), 3);
    EXPECT_TRUE(LogHas("Tavlo GM is not initialized yet!"));
    // Thirty seconds would fit several ten-second retries, so a count of 0 shows that the client
    // waits for a connection and does not keep trying.
    world->AdvanceRealtime(30);
    EXPECT_EQ(service->RequestCount("initialize"), 0u);

    // A mobile data connection is enough to end the wait.
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    EXPECT_EQ(statuses, (std::vector<Status>{Status::WaitingToConnectInternet, Status::Initializing,
                                             Status::Initialized}));
    EXPECT_EQ(static_cast<int>(interval), 5);
}

TEST_F(TavGmTest, AnAttemptTimesOutAfterFiveSecondsAndRetriesWithTen) {
    gmservice::Fault slow;
    slow.kind = gmservice::FaultKind::None;
    // Lies between the two time limits: 6.5 seconds is too long for the first attempt's 5 but fits
    // in the second one's 10. Both answers are delayed, so the second succeeds only because its
    // limit is larger.
    slow.delayMs = 6500;
    slow.count = 2;
    service->Faults().Set("initialize", slow);
    RecordStatuses();
    CreateController(Deployment());
    // The first timeout, the ten-second pause and the delayed answer add up to about 21.5 seconds,
    // hence the raised limit of 40.
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }, std::chrono::seconds(40)));
    EXPECT_EQ(statuses,
              (std::vector<Status>{Status::Initializing, Status::Failed, Status::Initializing,
                                   Status::RetryingToSolveConnectionProblems, Status::Initialized}));
    EXPECT_TRUE(LogHas("timed out"));
}

TEST_F(TavGmTest, AnswersOutsideTheProtocolKeepRetryingAndStillOpenTheGate) {
    // Game 4243 answers return code 0 without "gameSettings" (and without "settings").
    RecordStatuses();
    CreateController(Deployment(4243));
    // A second request proves that the first answer was counted as a failure in spite of its
    // return code 0.
    ASSERT_TRUE(Pump([this] { return service->RequestCount("initialize") >= 2; }));
    EXPECT_FALSE(TavGm::IsInitialized());
    EXPECT_TRUE(LogHas("Initialization answer has no usable \"playerId\" or \"gameSettings\""));
    ASSERT_TRUE(Pump([] { return TavGmControllerBase::IsInitialized(); }));

    // Once the service answers in full, the client gets there.
    gmservice::ServiceConfig fixed;
    std::string error;
    ASSERT_TRUE(gmservice::ServiceConfig::FromText(
        std::string(R"({"games": [{"gameId": 4243, "secretKey": ")") + gmtest::kSecret +
            R"(", "gameSettings": {"trackProgress": true}}]})",
        fixed, error))
        << error;
    // The configuration is swapped while the client is still retrying, so recovery needs neither a
    // new controller nor a restart.
    service->SetConfig(fixed);
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
}

TEST_F(TavGmTest, NonZeroReturnCodesAndBrokenBodiesFailTheAttempt) {
    struct Case {
        gmservice::FaultKind kind;
        const char* logged;
    };
    // The last row never gets an HTTP answer, which is why its response code is 0. The others fail
    // on the content of an answer that did arrive.
    const std::vector<Case> cases = {
        {gmservice::FaultKind::ReturnCode,
         R"(Server Error! ServerReturnCode: 3 result["ServerReturnCode"] = 3)"},
        {gmservice::FaultKind::Malformed, "Response CAN NOT be parsed: <html>"},
        {gmservice::FaultKind::Truncated, "Response CAN NOT be parsed: {"},
        {gmservice::FaultKind::Drop, "Initialization FAILED!\nresponseCode: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        Restart();
        gmservice::Fault fault;
        fault.kind = c.kind;
        fault.returnCode = 3;
        // One fault is enough: the attempt after it succeeds and ends the wait below.
        fault.count = 1;
        service->Faults().Set("initialize", fault);
        RecordStatuses();
        // The vector belongs to the fixture and still holds the previous row's entries. Without
        // clearing it, statuses[1] would check the first row again.
        statuses.clear();
        CreateController(Deployment());
        ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
        EXPECT_EQ(statuses[1], Status::Failed);
        EXPECT_TRUE(LogHas(c.logged));
    }
}

TEST_F(TavGmTest, AWrongSecretNeverInitialisesAndAZeroGameIdNeverStarts) {
    TavGmDeploymentSettings wrong = Deployment();
    wrong.secretKey = "not-the-secret";
    CreateController(wrong);
    // The second request shows that a refused key is retried like other failures and does not stop
    // the client.
    ASSERT_TRUE(Pump([this] { return service->RequestCount("initialize") >= 2; }));
    EXPECT_FALSE(TavGm::IsInitialized());
    EXPECT_TRUE(LogHas("Server Error! ServerReturnCode: 2"));

    Restart();
    // The service and its request list survive the restart, so the requests made with the wrong
    // key must be removed before counting.
    service->ClearRequests();
    CreateController(Deployment(0));
    // Long enough for a first attempt and two ten-second retries, had the client started at all.
    world->AdvanceRealtime(25);
    EXPECT_EQ(TavGm::Status(), Status::NotStarted);
    EXPECT_TRUE(LogHas("Please change default gameId to a valid value!"));
    EXPECT_EQ(service->RequestCount("initialize"), 0u);
}

TEST_F(TavGmTest, TheSecretKeyTravelsInRequestsButNeverInAnyLog) {
    engine::sdk::AdvertisingId::UseProvider(std::make_shared<gmtest::FixedAdvertisingId>("ad-77"));
    // The scan below is only worth something if debug messages are written too, since those carry
    // the most detail.
    ASSERT_TRUE(TavloLog::TavLog::IsDebugModeOn);
    gmservice::Fault once;
    once.kind = gmservice::FaultKind::Status;
    // One failure brings the messages of the error path into the scanned log as well.
    once.count = 1;
    service->Faults().Set("initialize", once);
    ASSERT_TRUE(InitialiseClient(Deployment()));
    TavGm::PlayerProgress()->StartProgress();
    TavGm::PlayerProgress()->StopProgress(1);
    // Waits until the request has also finished, so that whatever is logged about its answer is
    // included in the scan.
    ASSERT_TRUE(
        Pump([this] { return service->RequestCount("updatePlayerProgress") == 1 && NoRequestInFlight(); }));
    world->Step(5);

    const auto entries = world->Logs().Entries();
    // An empty log would pass the search for the key. The number of entries and the debug line
    // show that there was something to search.
    EXPECT_GT(entries.size(), 10u);
    EXPECT_TRUE(LogHas("[DEBUG]"));
    for (const engine::LogEntry& entry : entries)
        EXPECT_EQ(entry.message.find(gmtest::kSecret), std::string::npos) << entry.message;
    for (const auto& request : service->Requests())
        EXPECT_EQ(request.Field("secretKey"), gmtest::kSecret) << request.endpoint;
    // The usable advertising id went out and is marked as sent.
    EXPECT_EQ(service->Requests().back().endpoint, "updatePlayerProgress");
    // Index 1 is the retry that succeeded. Index 0 is the attempt that met the fault.
    EXPECT_EQ(service->Requests()[1].Field("advertiserId"), "ad-77");
    EXPECT_TRUE(TavGm::Config()->IsAdvertisingIdUpdated());
    // A second call on an initialised client is turned away with a log message.
    TavGm::Initialize(TavGm::Config());
    EXPECT_TRUE(LogHas("Already initialized!"));
}

TEST_F(TavGmTest, HttpsWorksWithTheTrustedAuthorityAndFailsWithoutIt) {
    gmtest::TestCertificates certs;
    ASSERT_TRUE(certs.Ok());
    gmservice::ServiceOptions options;
    options.tlsCertFile = certs.CertFile();
    options.tlsKeyFile = certs.KeyFile();
    // Replaces the plain HTTP service from SetUp, so that the deployment built below points to the
    // HTTPS one.
    StartService(options);
    ASSERT_EQ(service->BaseUrl().rfind("https://", 0), 0u);

    CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGm::Status() == Status::Failed; }));
    // The connection is given up before any request, and with it the secret key, reaches the
    // service.
    EXPECT_EQ(service->RequestCount("initialize"), 0u);

    Restart();
    TavGmDeploymentSettings trusted = Deployment();
    // The extra authority is the only difference from the failed attempt above, so it alone
    // decides the outcome.
    trusted.extraCaFile = certs.CaFile();
    ASSERT_TRUE(InitialiseClient(trusted));
    EXPECT_EQ(service->RequestCount("initialize"), 1u);
}

TEST(WaitUntilWithTimeoutTest, EndsOnThePredicateOrWhenTheScaledTimeRunsOut) {
    // Each frame lasts 0.1 seconds of scaled time; the frame counts below depend on it.
    engine::testing::TestWorld world(0.1);
    bool ready = false;
    TavGm::WaitUntilWithTimeout wait([&] { return ready; }, 0.35f);
    int frames = 0;
    world.Step();
    while (wait.KeepWaiting()) {
        world.Step();
        ++frames;
    }
    // The steps reach 0.1, 0.2, 0.3 and 0.4 seconds, and only the last one passes 0.35. The first
    // step was taken before the loop, so three are counted.
    EXPECT_EQ(frames, 3);
    // With ten seconds to go and no frame stepped, only the predicate can end this wait.
    TavGm::WaitUntilWithTimeout early([&] { return ready; }, 10.0f);
    EXPECT_TRUE(early.KeepWaiting());
    ready = true;
    EXPECT_FALSE(early.KeepWaiting());

    // Yielded by a routine: resumes on the predicate, or when the time is up.
    ready = false;
    int resumed = 0;
    // The routines use the captured variables after this call has returned, so the lambda and
    // those variables must live until both routines have finished.
    auto routine = [&](float timeout) -> engine::Routine {
        TavGm::WaitUntilWithTimeout wait([&] { return ready; }, timeout);
        NOMFARE_YIELD_WAIT(wait.Wait());
        ++resumed;
    };
    world.GetWorld().Routines().Start(routine(100.0f));
    world.Step(3);
    EXPECT_EQ(resumed, 0);
    ready = true;
    world.Step();
    EXPECT_EQ(resumed, 1);
    ready = false;
    world.GetWorld().Routines().Start(routine(0.25f));
    // Four frames make 0.4 seconds, which is past the limit of 0.25. The predicate stays false, so
    // the second resume can only come from the timeout.
    world.Step(4);
    EXPECT_EQ(resumed, 2);
}

}  // namespace
}  // namespace TavloGM

namespace TavloGM {
namespace {

TEST_F(TavGmTest, TheStorePageIsTheAppStorePageOfTheStoreIdentifierOnDesktop) {
    std::vector<std::string> opened;
    // Collects the address instead of opening it.
    engine::Application::SetUrlHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(InitialiseClient(Deployment()));
    TavGm::OpenStorePage();
    // The handler holds a reference to the local vector, so it is removed before the test ends.
    engine::Application::SetUrlHandler(nullptr);
    // The service sent its own "appStoreId", which replaced the local identifier.
    EXPECT_EQ(opened, std::vector<std::string>{"https://apps.apple.com/app/idcom.example.remote"});
}

}  // namespace
}  // namespace TavloGM

namespace TavloGM {
namespace {

TEST_F(TavGmTest, WithoutServerTimeTheServiceClockIsTheDeviceClock) {
    // Replaces the service from SetUp, whose clock runs an hour ahead, with one that leaves the
    // time out of its answer. An offset left over from elsewhere would show in the comparison
    // below.
    StartService({}, std::string(R"({"games": [{"gameId": 4242, "secretKey": ")") + gmtest::kSecret +
                         R"(", "gameSettings": {}, "serverTime": false}]})");
    ASSERT_TRUE(InitialiseClient(Deployment()));
    EXPECT_FALSE(TavGm::Parameters().contains("serverTime"));
    EXPECT_EQ(TavGm::ServerTimeNow(),
              std::chrono::time_point_cast<TavloUtils::Ticks>(engine::WallClock::UtcNow()));
}

}  // namespace
}  // namespace TavloGM

namespace TavloGM {
namespace {

// An advertising-id request that is never answered.
class SilentAdvertisingId : public engine::sdk::AdvertisingIdProvider {
public:
    void RequestAdvertisingId(Answer) override {}
};

TEST_F(TavGmTest, ASimulatedIosPlatformNumberDoesNotWaitForTheAdvertisingId) {
    engine::sdk::AdvertisingId::UseProvider(std::make_shared<SilentAdvertisingId>());
    // Changes only the platform number that is reported; the program still runs as a desktop
    // build.
    TavGm::SimulatePlatform = 1;
    CreateController(Deployment());
    // Waits for the request and not for initialisation, so that the elapsed time below measures
    // only how long the request was held back.
    ASSERT_TRUE(Pump([this] { return service->RequestCount("initialize") == 1; }));
    // Only a real iOS build holds the request back, for up to five seconds.
    EXPECT_LT(engine::Time::TimeSinceStart(), 1.0);
    EXPECT_EQ(service->Requests()[0].Field("platform"), "1");
    // The id is still unanswered at this point, so the request went out without it.
    EXPECT_FALSE(TavGm::Config()->IsAdvertisingIdReceived());
}

}  // namespace
}  // namespace TavloGM
