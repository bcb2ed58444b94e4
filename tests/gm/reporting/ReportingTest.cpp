/*
 * Checks the reports about a player (payments, advertising id, attribution, push token and A/B
 * test group) against a test service that records each request. A case starts service and client,
 * calls the reporter, lets the traffic settle, and then compares the recorded fields, the log and
 * the callbacks. Faults set per endpoint make chosen requests fail or linger, and running the
 * simulated clock forward shows whether a retry follows. Flags kept on the device and in the
 * config decide whether a report goes out again, so the order of calls within a case matters.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "gm/reporting/TavGmReporting.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/InstantNetwork.h"
#include "tests/gm/ScriptedTracking.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;
using Field = std::pair<std::string, std::string>;
using Tracking = engine::sdk::TrackingAuthorizationStatus;

class ReportingTest : public GmTest {
protected:
    void TearDown() override {
        // The provider is installed through a static call, so a prompt set by one test would
        // otherwise still answer in the next.
        engine::sdk::TrackingStatus::UseProvider(nullptr);
        GmTest::TearDown();
    }

    void Start() {
        // A second Start after a Restart keeps the running service, and with it the players and
        // requests it has recorded.
        if (!service)
            StartService();
        CreateController(Deployment());
        // The client and the controller finish their initialisation separately, so both are
        // awaited. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Pump([] { return TavGm::IsInitialized() && TavGmControllerBase::IsInitialized(); }));
    }

    TavGmReporting& Reporting() { return *TavGm::Reporting(); }

    void Run(double seconds) {
        // The deadline is on the simulated clock and is checked between frames, so a run may end a
        // fraction of a frame late.
        const double until = engine::Time::RealtimeSinceStartup() + seconds;
        ASSERT_TRUE(gmtest::StepWithInstantNetwork(
            *world, [&] { return engine::Time::RealtimeSinceStartup() >= until; }));
    }

    void Settle() {
        int quiet = 0;
        ASSERT_TRUE(Pump([&] {
            // Four checks in a row must find no request in flight, because a routine may start its
            // next request some frames after the last one ended. Idle, idle, busy counts 1, 2, 0
            // and the wait begins anew.
            quiet = NoRequestInFlight() ? quiet + 1 : 0;
            return quiet > 3;
        }));
    }

    std::vector<gmservice::ReceivedRequest> RequestsTo(const std::string& endpoint) {
        // The requests are copied, so a result stays usable after the service's list is cleared.
        std::vector<gmservice::ReceivedRequest> found;
        for (const auto& request : service->Requests()) {
            if (request.endpoint == endpoint)
                found.push_back(request);
        }
        return found;
    }

    // The fields after the three common ones.
    static std::vector<Field> Own(const gmservice::ReceivedRequest& request) {
        // The request must hold at least three fields, or the start of the range would lie past
        // its end.
        return {request.fields.begin() + 3, request.fields.end()};
    }

    std::string Player() const { return std::to_string(TavGm::PlayerId()); }

    // The default count of 1 refuses a single request, so that a retry of it gets through.
    static gmservice::Fault Refuse(int count = 1) {
        gmservice::Fault fault;
        fault.kind = gmservice::FaultKind::Status;
        fault.status = 500;
        fault.count = count;
        return fault;
    }
};

TEST_F(ReportingTest, PaymentsSendTheirFieldsInOrderAndReportTheOutcome) {
    Start();
    std::vector<std::pair<bool, bool>> outcomes;  // success, answer present
    const auto record = [&](bool success, const std::optional<engine::Json>& answer) {
        outcomes.push_back({success, answer.has_value()});
    };
    // The third argument ends up as "userInitiated". Price and currency are left out of the
    // request when absent, not sent empty, and flags travel as 0 or 1.
    Reporting().Payment(false, "receipt-1", true, std::nullopt, std::nullopt, record);
    // By now the payment may be on its way or may only have logged its start; either is accepted.
    EXPECT_TRUE(Reporting().IsPaymentInProgress() || LogHas("Payment is started"));
    Settle();
    Reporting().Payment(true, "receipt-2", false, 4.99, std::string("EUR"), record);
    Settle();
    const auto payments = RequestsTo("payment");
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(Own(payments[0]), (std::vector<Field>{{"playerId", Player()},
                                                    {"isSubscription", "0"},
                                                    {"receipt", "receipt-1"},
                                                    {"userInitiated", "1"}}));
    EXPECT_EQ(Own(payments[1]), (std::vector<Field>{{"playerId", Player()},
                                                    {"isSubscription", "1"},
                                                    {"receipt", "receipt-2"},
                                                    {"price", "4.99"},
                                                    {"currency", "EUR"},
                                                    {"userInitiated", "0"}}));
    EXPECT_EQ(service->Database().Reports("payment").size(), 2u);
    EXPECT_TRUE(LogHas("Payment APPROVED!"));

    // An empty receipt is turned down before a request is made, yet its callback still hears
    // false. That is why five calls give five outcomes but only four requests.
    Reporting().Payment(false, "", true, std::nullopt, std::nullopt, record);
    EXPECT_TRUE(LogHas("Receipt is EMPTY!"));
    service->Faults().Set("payment", Refuse());
    Reporting().Payment(false, "receipt-3", true, std::nullopt, std::nullopt, record);
    Settle();
    EXPECT_TRUE(LogHas("Payment REJECTED! responseCode: 500 errorCode: "));
    // Here the service answers, but with return code 7 in the answer. The callback therefore gets
    // false together with an answer, whereas status 500 gives false and no answer.
    gmservice::Fault code;
    code.kind = gmservice::FaultKind::ReturnCode;
    code.returnCode = 7;
    code.count = 1;
    service->Faults().Set("payment", code);
    Reporting().Payment(false, "receipt-4", true, std::nullopt, std::nullopt, record);
    Settle();
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{
                            {true, true}, {true, true}, {false, false}, {false, false}, {false, true}}));
    // Other reports here retry after about ten seconds, so 15 s would be enough for a retry to
    // show.
    Run(15.0);
    EXPECT_EQ(RequestsTo("payment").size(), 4u);  // payments are never retried
}

TEST_F(ReportingTest, APaymentAskedForWhileOneIsOnItsWayIsRefusedAndItsCallerHearsIt) {
    Start();
    // Only a delay is set, so the payment still succeeds, but it stays on its way long enough for
    // a second call to meet it.
    gmservice::Fault slow;
    slow.delayMs = 300;
    slow.count = 1;
    service->Faults().Set("payment", slow);
    std::vector<std::pair<std::string, bool>> outcomes;
    const auto record = [&](const std::string& receipt) {
        // Each callback keeps its own copy of the receipt but refers to the shared list, which has
        // to outlive the requests.
        return [&outcomes, receipt](bool success, const std::optional<engine::Json>&) {
            outcomes.push_back({receipt, success});
        };
    };
    Reporting().Payment(false, "receipt-1", true, std::nullopt, std::nullopt, record("receipt-1"));
    ASSERT_TRUE(Reporting().IsPaymentInProgress());
    Reporting().Payment(false, "receipt-2", true, std::nullopt, std::nullopt, record("receipt-2"));
    EXPECT_TRUE(LogHas("Payment is ALREADY in progress!"));
    Settle();
    // The refused payment is heard first although it was asked for second: its callback does not
    // wait for the running one.
    EXPECT_EQ(outcomes,
              (std::vector<std::pair<std::string, bool>>{{"receipt-2", false}, {"receipt-1", true}}));
    EXPECT_EQ(RequestsTo("payment").size(), 1u);
}

TEST_F(ReportingTest, APaymentAskedForBeforeInitialisationWaitsForIt) {
    // There is no wait for initialisation here, unlike in Start, so the payment is asked for while
    // the client is still starting.
    StartService();
    CreateController(Deployment());
    bool approved = false;
    TavGm::Reporting()->Payment(
        false, "early", true, 0.5, std::nullopt,
        [&](bool success, const std::optional<engine::Json>&) { approved = success; });
    ASSERT_TRUE(Pump([&] { return approved; }));
    // Index 3 follows playerId, isSubscription and receipt. The price takes that place, and the
    // absent currency leaves no gap.
    EXPECT_EQ(Own(RequestsTo("payment")[0])[3], (Field{"price", "0.5"}));
}

TEST_F(ReportingTest, TheAdvertisingIdIsSentOncePerInstallationAndAgainAfterAuthorisation) {
    // This provider holds the identifier back until Deliver, so the client initialises without one
    // and has to send it in a request of its own.
    auto advertising = std::make_shared<gmtest::LateAdvertisingId>();
    engine::sdk::AdvertisingId::UseProvider(advertising);
    Start();
    ASSERT_TRUE(advertising->Waiting());
    advertising->Deliver("11111111-2222-3333-4444-555555555555");
    Settle();
    auto sent = RequestsTo("updatePlayerAdvertiserId");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Own(sent[0]), (std::vector<Field>{{"playerId", Player()},
                                                {"advertiserId", "11111111-2222-3333-4444-555555555555"}}));
    EXPECT_TRUE(LogHas("Player Advertising Id is updated successfully"));
    // This flag on the device is what makes a later run skip the update.
    EXPECT_EQ(DeviceSettings::GetInt("gmAdvertisingIdUpdated"), 1);
    EXPECT_EQ(service->Database().FindPlayer(gmtest::kGameId, TavGm::PlayerId())->advertiserId,
              "11111111-2222-3333-4444-555555555555");

    // A later run: not the first session, nothing is sent again.
    Restart();
    // Only the records of requests are dropped, so the empty list checked below speaks for the
    // second run alone.
    service->ClearRequests();
    Start();
    advertising->Deliver("11111111-2222-3333-4444-555555555555");
    Settle();
    EXPECT_TRUE(LogHas("Not First Session, Skip Advertiser Id Update"));
    EXPECT_TRUE(RequestsTo("updatePlayerAdvertiserId").empty());

    // The user grants tracking: the identifier goes out regardless of the flag.
    Restart();
    service->ClearRequests();
    auto prompt = std::make_shared<gmtest::ScriptedPrompt>();
    engine::sdk::TrackingStatus::UseProvider(prompt);
    Start();
    advertising->Deliver("11111111-2222-3333-4444-555555555555");
    // The prompt has to be on screen before a choice can be made, so the test pumps frames until
    // it shows.
    ASSERT_TRUE(Pump([&] { return prompt->Showing(); }));
    prompt->Choose(Tracking::Authorized);
    Settle();
    // The device flag is still set from the first run, so this one request is due to the
    // authorisation.
    EXPECT_EQ(RequestsTo("updatePlayerAdvertiserId").size(), 1u);
}

TEST_F(ReportingTest, AnIdentifierAlreadySentWithInitialisationIsSkippedAndFailuresAreRetried) {
    // This identifier is there from the start and travels with the initialize request, which makes
    // a separate update needless.
    engine::sdk::AdvertisingId::UseProvider(std::make_shared<gmtest::FixedAdvertisingId>("aaaa-bbbb"));
    Start();
    Settle();
    EXPECT_EQ(RequestsTo("initialize")[0].Field("advertiserId"), "aaaa-bbbb");
    EXPECT_TRUE(LogHas("Advertising Id is ALREADY Sent!"));
    EXPECT_TRUE(RequestsTo("updatePlayerAdvertiserId").empty());

    service->Faults().Set("updatePlayerAdvertiserId", Refuse());
    // Passing true sends the identifier even though it already went out with initialisation.
    Reporting().UpdatePlayerAdvertisingId(true);
    Settle();
    EXPECT_TRUE(LogHas("Player Advertising Id could NOT be updated! Retrying..."));
    EXPECT_EQ(RequestsTo("updatePlayerAdvertiserId").size(), 1u);
    // The two runs bracket the retry delay: after 9 s there is still one request, and after 9 + 2
    // = 11 s the second has gone out.
    Run(9.0);
    EXPECT_EQ(RequestsTo("updatePlayerAdvertiserId").size(), 1u);
    Run(2.0);
    Settle();
    EXPECT_EQ(RequestsTo("updatePlayerAdvertiserId").size(), 2u);
    EXPECT_TRUE(LogHas("Player Advertising Id is updated successfully"));

    // No usable identifier: nothing at all.
    service->ClearRequests();
    TavGm::Config()->SetAdvertisingId(std::string("00000000-0000-0000-0000-000000000000"));
    Reporting().UpdatePlayerAdvertisingId(true);
    Settle();
    EXPECT_TRUE(RequestsTo("updatePlayerAdvertiserId").empty());
}

TEST_F(ReportingTest, AttributionIsSentOnceStoresWhatTheServiceNamedAndRetriesFailures) {
    Start();
    const auto config = TavGm::Config();
    // With no conversion data nothing is sent, and the attempt does not count as done: the call
    // further down still goes out.
    Reporting().UpdatePlayerAttribution();
    Settle();
    EXPECT_TRUE(LogHas("Conversion Data is EMPTY!"));

    // Stored beforehand to show that a value the answer does not name is kept and not cleared.
    config->SetRefCampaign(std::string("stored-campaign"));
    const std::string conversion = R"({"af_status":"Non-organic","media_source":"net_a","adgroup":"g1"})";
    config->SetConversionData(conversion);
    service->Faults().Set("updatePlayerAppsFlyerAttributes", Refuse());
    Reporting().UpdatePlayerAttribution();
    Settle();
    EXPECT_TRUE(LogHas("UpdatePlayerAppsFlyerAttribution FAILED!\nresponseCode: 500"));
    // A refused update leaves the flag off. If it were set on sending, a failure would block later
    // attempts.
    EXPECT_FALSE(config->IsAttributionUpdated());
    Run(10.5);
    Settle();
    const auto sent = RequestsTo("updatePlayerAppsFlyerAttributes");
    // The refused request and its retry, which carries the same conversion text.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Own(sent[1]), (std::vector<Field>{{"playerId", Player()}, {"conversionData", conversion}}));
    EXPECT_TRUE(config->IsAttributionUpdated());
    // The source and the ad group come from "media_source" and "adgroup" of the conversion text,
    // by way of the service's answer.
    EXPECT_EQ(config->RefSource(), "net_a");
    EXPECT_EQ(config->RefAdGroup(), "g1");
    EXPECT_EQ(config->RefCampaign(), "stored-campaign");  // the answer had no "refCampaign"
    // The creative was neither stored before nor named by the answer, so it stays unset instead of
    // becoming an empty text.
    EXPECT_FALSE(config->RefCreative().has_value());
    EXPECT_EQ(engine::JsonGetString(TavGmReporting::_appsFlyerAttributionParameters, "refSource"), "net_a");
    EXPECT_TRUE(LogHas(
        "Player Attribution data is updated successfully:\nRefSource:net_a\nRefCampaign:stored-campaign"));

    Reporting().UpdatePlayerAttribution();
    Settle();
    EXPECT_TRUE(LogHas("Player Attribution data is ALREADY updated!"));
    EXPECT_EQ(RequestsTo("updatePlayerAppsFlyerAttributes").size(), 2u);
}

TEST_F(ReportingTest, APushTokenIsSentOnceAndRetriedUntilAccepted) {
    Start();
    Reporting().UpdatePushToken("");
    Settle();
    EXPECT_TRUE(LogHas("Push token can NOT be empty"));
    // One refusal, so the first attempt fails and the retry about ten seconds later is accepted.
    service->Faults().Set("updatePlayerPushAttributes", Refuse());
    Reporting().UpdatePushToken("push-token-1", std::string("signal-7"));
    Settle();
    EXPECT_TRUE(LogHas("Push Attributes Update FAILED!\nresponseCode: 500"));
    Run(10.5);
    Settle();
    const auto sent = RequestsTo("updatePlayerPushAttributes");
    ASSERT_EQ(sent.size(), 2u);
    // The retry carries the token alone; the second argument of the call is not among its fields.
    EXPECT_EQ(Own(sent[1]), (std::vector<Field>{{"playerId", Player()}, {"pushToken", "push-token-1"}}));
    EXPECT_TRUE(TavGm::Config()->IsPushTokenSent());
    EXPECT_TRUE(LogHas("Push Token is updated successfully"));
    // A different token is turned down as well: the check is whether any token was accepted, not
    // whether this one was.
    Reporting().UpdatePushToken("push-token-2");
    Settle();
    EXPECT_TRUE(LogHas("PushToken is ALREADY updated!"));
    EXPECT_EQ(RequestsTo("updatePlayerPushAttributes").size(), 2u);
}

TEST_F(ReportingTest, AbTestAttributesReportTheirOutcomeAndLeaveTheLocalAssignment) {
    Start();
    // Read before the updates, so the comparison at the end shows that reporting a group leaves
    // the client's own assignment alone.
    const int localGroup = TavGm::Config()->AbTestGroup();
    std::vector<bool> outcomes;
    Reporting().UpdateAbTestAttributes(21, 2, [&](bool ok) { outcomes.push_back(ok); });
    Settle();
    service->Faults().Set("updatePlayerAbTestAttributes", Refuse());
    // The refused update asks for group 3, so the group 2 found in the service's database further
    // down is that of the first call.
    Reporting().UpdateAbTestAttributes(21, 3, [&](bool ok) { outcomes.push_back(ok); });
    Settle();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(LogHas("AB Test Attributes is updated successfully"));
    EXPECT_TRUE(LogHas("AB Test update FAILED!"));
    EXPECT_EQ(Own(RequestsTo("updatePlayerAbTestAttributes")[0]),
              (std::vector<Field>{{"playerId", Player()}, {"abTestId", "21"}, {"abTestGroup", "2"}}));
    const auto player = service->Database().FindPlayer(gmtest::kGameId, TavGm::PlayerId());
    EXPECT_EQ(player->abTestId, 21);
    EXPECT_EQ(player->abTestGroup, 2);
    EXPECT_EQ(TavGm::Config()->AbTestGroup(), localGroup);
    // Longer than the retry delay of the other reports: a failed A/B update is told to its caller
    // and not repeated.
    Run(12.0);
    EXPECT_EQ(RequestsTo("updatePlayerAbTestAttributes").size(), 2u);
}

TEST_F(ReportingTest, ReportsBeforeInitialisationAreRefused) {
    // With this deployment and no service started, the client does not get initialised.
    CreateController(Deployment(0));
    world->Step();
    int called = 0;
    TavGm::Reporting()->UpdateAbTestAttributes(1, 1, [&](bool) { ++called; });
    TavGm::Reporting()->UpdatePlayerAttribution();
    world->Step(3);
    // The callback is not called at all, not even with false, so a caller that waits for it would
    // hear nothing.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(LogHas("[TavGm] [UpdateAbTestAttributesCoroutine]: Tavlo GM is NOT initialized yet!"));
    EXPECT_TRUE(LogHas("[TavGm] [UpdatePlayerAdjustAttributionRoutine]: Tavlo GM is NOT initialized yet!"));
}

}  // namespace
}  // namespace TavloGM
