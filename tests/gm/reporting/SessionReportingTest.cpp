/*
 * Follows played seconds and ad impressions from the client to the service and back. A report
 * turns what is stored into a keyed slice in a queue on the device, the queue is sent to
 * updateSessionData, and the accepted keys wait in a second list until updateSessionDataSuccess
 * confirms them. The cases break this path with faults, pauses, restarts and quits, and then check
 * that the service has counted the time once. Legacy mode takes another route, with plain counters
 * sent to updateSession.
 */
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "gm/reporting/TavGmReporting.h"
#include "gm/reporting/TavGmSessionReporting.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/InstantNetwork.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;
using Models::UpdateSession::ImpressionData;
using Models::UpdateSession::SentSessionDataContainer;
using TavloUtils::Models::AdFormat;

// An hour ahead of the test world's own epoch, so a key built from the device's clock would be
// told apart.
constexpr std::int64_t kServiceNow = engine::testing::TestWorld::kEpochSeconds + 3600;

std::string LegacyConfig() {
    return gmtest::ServiceConfigText(R"({"minClientVersion": 1.0, "legacyMarketingEnabled": true})");
}

class SessionReportingTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        // Frames of a tenth of a second let a run of 65 s pass in about 650 steps. Slices end on
        // frame boundaries, so their durations are compared with a tolerance.
        world->SetFrameSeconds(0.1);
    }

    void Start(const std::string& config = gmtest::ServiceConfigText()) {
        gmservice::ServiceOptions options;
        // The service names the same instant however long a test runs. The 30 seconds that the
        // first periodic slice's key lies after it were therefore counted by the client.
        options.now = [] { return kServiceNow; };
        StartService(options, config);
        CreateController(Deployment());
        ASSERT_TRUE(Pump([] { return TavGm::IsInitialized() && TavGmControllerBase::IsInitialized(); }));
    }

    TavGmSessionReporting& Sessions() { return TavGm::Reporting()->SessionReporting(); }

    // Runs the frame loop for `seconds` of simulated time, letting requests complete on the way.
    void Run(double seconds) {
        const double until = engine::Time::RealtimeSinceStartup() + seconds;
        ASSERT_TRUE(gmtest::StepWithInstantNetwork(
            *world, [&] { return engine::Time::RealtimeSinceStartup() >= until; }));
    }

    // Lets every request finish, also those that routines start on the next frames.
    void Settle() {
        int quiet = 0;
        ASSERT_TRUE(Pump([&] {
            // A single idle check proves little, because a confirmation starts only after the
            // answer to its report. Any request seen in flight sets the count back to 0.
            quiet = NoRequestInFlight() ? quiet + 1 : 0;
            return quiet > 3;
        }));
    }

    std::vector<std::int64_t> StoredDurations() {
        std::vector<std::int64_t> durations;
        // The service's own order is kept, and cases compare it directly, so they also check the
        // order in which slices arrived.
        for (const auto& session : service->Sessions().Sessions())
            durations.push_back(session.duration);
        return durations;
    }

    std::vector<gmservice::ReceivedRequest> RequestsTo(const std::string& endpoint) {
        std::vector<gmservice::ReceivedRequest> found;
        for (const auto& request : service->Requests()) {
            if (request.endpoint == endpoint)
                found.push_back(request);
        }
        return found;
    }

    static std::vector<std::string> KeysOf(const std::string& queueText) {
        std::vector<std::string> keys;
        const auto queue = SentSessionDataContainer::FromJsonText(queueText);
        // Unreadable text is recorded as a failure and gives no keys, so the caller goes on with
        // an empty list.
        EXPECT_TRUE(queue.has_value()) << queueText;
        if (queue) {
            for (const auto& slice : queue->impressionDataList)
                keys.push_back(slice.k);
        }
        return keys;
    }
};

TEST_F(SessionReportingTest, ASixtyFiveSecondSessionEndingWithAPauseArrivesAsThreeConfirmedSlices) {
    Start();
    // The run passes the periodic report at 30 s and again at 60 s; the pause then sends the
    // remaining 5 s.
    Run(65.0);
    world->GetWorld().SendApplicationPause(true);
    Settle();
    Run(1.0);
    Settle();

    const std::vector<std::int64_t> durations = StoredDurations();
    ASSERT_EQ(durations.size(), 3u);
    EXPECT_NEAR(durations[0], 30, 1);
    EXPECT_NEAR(durations[1], 30, 1);
    EXPECT_NEAR(durations[2], 5, 1);
    EXPECT_TRUE(LogHas("Interval arrived. Send Session Data!"));

    const std::string prefix = std::to_string(TavGm::PlayerId()) + "_";
    std::vector<std::string> keys;
    for (const auto& session : service->Sessions().Sessions()) {
        EXPECT_EQ(session.key.rfind(prefix, 0), 0u) << session.key;
        // Received once and confirmed once: on a working connection neither step is repeated.
        EXPECT_EQ(session.timesReceived, 1);
        EXPECT_EQ(session.confirmations, 1) << session.key;
        EXPECT_EQ(session.impressionText, "{}");
        keys.push_back(session.key);
    }
    // Keys carry the service clock's Unix seconds.
    EXPECT_EQ(keys[0], prefix + std::to_string(kServiceNow + 30));
    // An empty queue is kept as "{}", while the list of keys awaiting confirmation is simply an
    // empty text.
    EXPECT_EQ(Sessions().SentSessionData(), "{}");
    EXPECT_EQ(Sessions().UpdatedSessionDataKeyString(), "");
    EXPECT_EQ(Sessions().Duration(), 0);

    // The wire form: "playerId" and "sessionData" after the common fields; the queue's members.
    const auto sent = RequestsTo("updateSessionData");
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> names;
    for (const auto& [name, value] : sent[0].fields)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId",
                                               "sessionData"}));
    EXPECT_EQ(sent[0].Field("sessionData"), R"({"impressionDataList":[{"k":")" + keys[0] + R"(","d":)" +
                                                std::to_string(durations[0]) + R"(,"i":"{}"}]})");
    const auto confirmations = RequestsTo("updateSessionDataSuccess");
    // Each report is confirmed by a request of its own; the last one names only the last key.
    ASSERT_EQ(confirmations.size(), 3u);
    EXPECT_EQ(confirmations[2].Field("keys"), keys[2]);
}

TEST_F(SessionReportingTest, OfflineForAMinuteThenOneRequestCarriesEverySliceAndTheKeysWaitForConfirmation) {
    Start();
    gmservice::Fault offline;
    offline.kind = gmservice::FaultKind::Drop;
    // No count is given, so requests keep being dropped until the fault is cleared below.
    service->Faults().Set("updateSessionData", offline);
    Run(30.5);  // the first tick's slice cannot be delivered
    world->GetWorld().SendApplicationFocus(false);
    Run(2.0);
    world->GetWorld().SendApplicationFocus(true);
    Run(15.0);
    world->GetWorld().SendApplicationPause(true);
    Run(1.0);
    world->GetWorld().SendApplicationPause(false);
    Run(12.0);
    Settle();
    EXPECT_TRUE(LogHas("ReportSessionForNewMarketing FAILED!"));
    const std::vector<std::string> queued = KeysOf(Sessions().SentSessionData());
    // One slice each from the periodic report, the focus loss and the pause. A failed delivery
    // does not keep later slices from joining the queue.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_TRUE(service->Sessions().Sessions().empty());

    // Back online; the first confirmation fails, so the keys stay stored until its retry.
    service->Faults().Clear("updateSessionData");
    gmservice::Fault refused;
    refused.kind = gmservice::FaultKind::Status;
    refused.count = 1;
    service->Faults().Set("updateSessionDataSuccess", refused);
    service->ClearRequests();
    // No report is asked for here: the client's own retry sends the queue. The wait ends at the
    // first confirmation, before its retry can clear the keys checked below.
    ASSERT_TRUE(Pump([&] { return !RequestsTo("updateSessionDataSuccess").empty() && NoRequestInFlight(); }));
    const auto sent = RequestsTo("updateSessionData");
    ASSERT_EQ(sent.size(), 1u);
    // One request carries all three slices in the order they were queued, with the keys they were
    // first given.
    EXPECT_EQ(KeysOf(sent[0].Field("sessionData")), queued);
    // Acceptance empties the queue and moves the keys to the pending list, joined by commas. If
    // only the confirmation fails, the slices are thus not sent again.
    EXPECT_EQ(Sessions().SentSessionData(), "{}");
    EXPECT_EQ(Sessions().UpdatedSessionDataKeyString(), queued[0] + "," + queued[1] + "," + queued[2]);
    EXPECT_TRUE(LogHas("NotifyServer FAILED!"));

    // Passes the retry delay of about ten seconds, and the fault was good for one refusal only.
    Run(11.0);
    Settle();
    EXPECT_EQ(Sessions().UpdatedSessionDataKeyString(), "");
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), 3u);
    std::int64_t total = 0;
    for (const auto& session : stored) {
        EXPECT_EQ(session.confirmations, 1) << session.key;
        total += session.duration;
    }
    // 30 s to the tick, 2 s until focus was lost, 15 s until the pause; the seconds since the
    // resume are still on the stopwatch.
    EXPECT_NEAR(total, 30 + 2 + 15, 2);
}

TEST_F(SessionReportingTest, AReportWhileOneIsRunningIsRefusedAndItsSecondsWaitInStorage) {
    Start();
    gmservice::Fault slow;
    slow.kind = gmservice::FaultKind::None;
    // Holds the first request on its way so that the second report meets it.
    slow.delayMs = 300;
    slow.count = 1;
    service->Faults().Set("updateSessionData", slow);
    Sessions().ReportSession(5, true);
    EXPECT_TRUE(Sessions().IsSessionDataUpdateInProgress());
    // The seconds are added to the stored duration before the running task turns the report down,
    // so the 3 s are kept for later.
    Sessions().ReportSession(3, true);
    EXPECT_TRUE(LogHas("Task Is Already Running!"));
    EXPECT_EQ(Sessions().Duration(), 3);
    Settle();
    EXPECT_FALSE(Sessions().IsSessionDataUpdateInProgress());
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{5}));
    // Brings no new seconds; what goes out are the 3 s stored by the refused call.
    Sessions().ReportSession(0, false);
    Settle();
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{5, 3}));
}

TEST_F(SessionReportingTest, AReportWithNothingStoredSendsNothingEvenWithSlicesQueued) {
    Start();
    const std::string queued = R"({"impressionDataList":[{"k":"7_100","d":4,"i":"{}"}]})";
    Sessions().SetSentSessionData(queued);
    // With true, a stored duration below one second ends the report at once, before the queue is
    // looked at, so the slice already there stays unsent.
    Sessions().ReportSession(0, true);
    EXPECT_TRUE(LogHas("Duration can NOT be lower than 1!"));
    EXPECT_FALSE(Sessions().IsSessionDataUpdateInProgress());
    EXPECT_EQ(Sessions().SentSessionData(), queued);
    // The start-up form sends what is queued without adding a slice.
    Sessions().ReportSession(0, false);
    Settle();
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(Sessions().SentSessionData(), "{}");
}

TEST_F(SessionReportingTest, ASliceSentAgainAfterALostAnswerIsCountedOnce) {
    Start();
    Sessions().ReportSession(7, true);
    Settle();
    const auto first = service->Sessions().Sessions();
    ASSERT_EQ(first.size(), 1u);
    // The answer was lost on the way back: the client still holds the slice and sends it again.
    Sessions().SetSentSessionData(R"({"impressionDataList":[{"k":")" + first[0].key +
                                  R"(","d":7,"i":"{}"}]})");
    Sessions().ReportSession(0, false);
    Settle();
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), 1u);
    // The key shows the service that it already has this slice. It notes a second receipt but adds
    // no time, so the total is 7 and not 14.
    EXPECT_EQ(stored[0].timesReceived, 2);
    EXPECT_EQ(service->Sessions().TotalDuration(TavGm::PlayerId()), 7);
}

TEST_F(SessionReportingTest, SlicesQueuedWithinOneSecondGetKeysOfTheirOwn) {
    Start();
    // Much shorter frames than usual, so that the few spent settling between the two reports stay
    // within one second.
    world->SetFrameSeconds(0.01);
    gmservice::Fault refused;
    refused.kind = gmservice::FaultKind::Status;
    // Refuses without a count, so both slices are still queued when their keys are compared.
    service->Faults().Set("updateSessionData", refused);
    Sessions().ReportSession(3, true);
    Settle();
    Sessions().ReportSession(2, true);
    Settle();
    const std::vector<std::string> keys = KeysOf(Sessions().SentSessionData());
    ASSERT_EQ(keys.size(), 2u);
    // Keys are built from whole seconds, so two slices of the same second would share one unless
    // the client moved on. With equal keys the service would take the second slice for a repeat
    // and its 2 s would be lost.
    EXPECT_NE(keys[0], keys[1]);
    service->Faults().ClearAll();
    Sessions().ReportSession(0, false);
    Settle();
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{3, 2}));
}

TEST_F(SessionReportingTest, KeysAcceptedWhileAConfirmationIsOnItsWayAreConfirmedOnceAfterIt) {
    Start();
    gmservice::Fault slow;
    slow.delayMs = 300;
    slow.count = 1;
    service->Faults().Set("updateSessionDataSuccess", slow);
    Sessions().ReportSession(3, true);
    // Waits until the confirmation has reached the service but not for its answer, so the second
    // report is accepted while the first key is still pending.
    ASSERT_TRUE(Pump([&] { return service->RequestCount("updateSessionDataSuccess") == 1; }));
    Sessions().ReportSession(2, true);
    Settle();
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), 2u);
    const auto confirmations = RequestsTo("updateSessionDataSuccess");
    // The second key neither joins the request already sent nor gets dropped by its answer; it is
    // confirmed alone afterwards.
    ASSERT_EQ(confirmations.size(), 2u);
    EXPECT_EQ(confirmations[0].Field("keys"), stored[0].key);
    EXPECT_EQ(confirmations[1].Field("keys"), stored[1].key);
    EXPECT_EQ(stored[0].confirmations, 1);
    EXPECT_EQ(stored[1].confirmations, 1);
    EXPECT_EQ(Sessions().UpdatedSessionDataKeyString(), "");
}

TEST_F(SessionReportingTest, AKillWhileSlicesAreOnTheirWayLosesAndDoublesNothing) {
    Start();
    gmservice::Fault dropped;
    dropped.kind = gmservice::FaultKind::Drop;
    // One dropped request is enough to leave the 8 s slice waiting on the device.
    dropped.count = 1;
    service->Faults().Set("updateSessionData", dropped);
    Sessions().ReportSession(8, true);
    Settle();
    ASSERT_EQ(KeysOf(Sessions().SentSessionData()).size(), 1u);
    // The next report reaches the service, which stores it, but the process dies before the answer.
    gmservice::Fault slow;
    slow.delayMs = 300;
    slow.count = 1;
    service->Faults().Set("updateSessionData", slow);
    Sessions().ReportSession(4, true);
    // The dropped request is the first of the two counted; the second is the one that carries both
    // slices.
    ASSERT_TRUE(Pump([&] { return service->RequestCount("updateSessionData") == 2; }));
    Restart();
    // The service finishes its work although the client is gone, and now holds both slices without
    // the client knowing.
    ASSERT_TRUE(Pump([&] { return service->Sessions().Sessions().size() == 2; }));
    EXPECT_EQ(KeysOf(DeviceSettings::GetString("gmSentImpressionData")).size(), 2u);  // still on the device

    CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    Settle();
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), 2u);
    // The new run sends the queue again and the service recognises the key. The total below is 8 +
    // 4 = 12, not 24.
    EXPECT_EQ(stored[0].timesReceived, 2);
    EXPECT_EQ(service->Sessions().TotalDuration(TavGm::PlayerId()), 12);
    EXPECT_EQ(Sessions().SentSessionData(), "{}");
    EXPECT_EQ(Sessions().UpdatedSessionDataKeyString(), "");
}

TEST_F(SessionReportingTest, ImpressionsTravelWithTheirSliceAndAggregateByNetworkAndFormat) {
    Start();
    // Counting by format alone gives a banner the network "NaN" and no group; the second call
    // raises the count of the same record.
    Sessions().SaveAdWatched(AdFormat::Banner);
    Sessions().SaveAdWatched(AdFormat::Banner);
    EXPECT_EQ(Sessions().RawImpressionData(),
              R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":2,"r":0.0}]})");
    EXPECT_TRUE(LogHas("Ad Watch is count"));
    ImpressionData video;
    video.SetAdGroupType("bidding");
    video.SetAdNetwork("NetworkA");
    video.SetAdUnitFormat("REWARDED");
    video.SetWatchCount(1);
    video.SetAdRevenue(0.25);
    Sessions().SaveAdWatched(video);
    // Another ad group does not open a new record: network and format decide, and the first group
    // type stays. The counts add up to 2 and the revenues to 0.25 + 0.25 = 0.5.
    video.SetAdGroupType("other");
    Sessions().SaveAdWatched(video);
    EXPECT_EQ(Sessions().RawImpressionData(),
              R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":2,"r":0.0},)"
              R"({"g":"bidding","n":"NetworkA","f":"REWARDED","c":2,"r":0.5}]})");
    // This format is not counted, and the impression list stays as it was, as the two records
    // received below show.
    Sessions().SaveAdWatched(AdFormat::Native);
    EXPECT_TRUE(LogHas("Enter a valid AdFormat! Current AdFormat: Native"));
    Sessions().UpdateEstimatedAdRevenue(1.0, AdFormat::Banner);
    EXPECT_TRUE(LogHas("Can not update estimated ad revenues because legacy marketing is not enabled!"));
    EXPECT_DOUBLE_EQ(Sessions().EstimatedBannerRevenue(), 0.0);

    // Impressions alone make a slice, with a duration of 0.
    Sessions().ReportSession(0, false);
    Settle();
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].duration, 0);
    const auto impressions = service->Sessions().Impressions();
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0].adNetwork, "NaN");
    EXPECT_EQ(impressions[0].watchCount, 2);
    EXPECT_EQ(impressions[1].adGroupType, "bidding");
    EXPECT_DOUBLE_EQ(impressions[1].adRevenue, 0.5);
    // The impressions moved into the slice, so the raw list starts empty and the next slice cannot
    // carry them again.
    EXPECT_EQ(Sessions().RawImpressionData(), "{}");
}

TEST_F(SessionReportingTest, LegacyModeSendsCountsAndTruncatedRevenuesAndNothingForZeroSeconds) {
    Start(LegacyConfig());
    ASSERT_TRUE(TavGm::GameSettings().LegacyMarketingEnabled());
    // Legacy mode has no periodic reports.
    EXPECT_FALSE(Sessions().IsPeriodicRoutineRunning());
    Sessions().ReportSession(0, true);
    EXPECT_TRUE(LogHas("Duration can NOT be lower than 1!"));
    Sessions().SaveAdWatched(AdFormat::Banner);
    Sessions().SaveAdWatched(AdFormat::Banner);
    Sessions().SaveAdWatched(AdFormat::RewardedVideo);
    // Revenues are summed as fractions but sent as whole numbers cut towards zero, so 1.9 goes out
    // as 1 and 2.5 as 2.
    Sessions().UpdateEstimatedAdRevenue(1.9, AdFormat::Banner);
    Sessions().UpdateEstimatedAdRevenue(2.5, AdFormat::RewardedVideo);
    // A native ad has no field in this request, so its 9.0 turns up in none of the values below.
    Sessions().UpdateEstimatedAdRevenue(9.0, AdFormat::Native);
    EXPECT_TRUE(LogHas("Updated estimated ad revenue for Banner by 1.9"));
    Run(1.0);
    // Confirms that the report of zero seconds sent nothing, so the single request awaited next is
    // that of the 12 s report.
    EXPECT_EQ(service->RequestCount("updateSession"), 0u);

    Sessions().ReportSession(12, true);
    ASSERT_TRUE(Pump([&] { return service->RequestCount("updateSession") == 1; }));
    const auto sent = RequestsTo("updateSession");
    std::vector<std::pair<std::string, std::string>> fields(sent[0].fields.begin() + 3, sent[0].fields.end());
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"playerId", std::to_string(TavGm::PlayerId())},
                          {"duration", "12"},
                          {"rewardedWatched", "1"},
                          {"interstitialWatched", "0"},
                          {"bannerWatched", "2"},
                          {"estBannerRevenue", "1"},
                          {"estInterstitialRevenue", "0"},
                          {"estRewardedRevenue", "2"}}));
    // Counts, revenues and seconds are already back to zero when the service has seen the request,
    // so the next report starts from nothing.
    EXPECT_EQ(Sessions().BannerCount(), 0);
    EXPECT_DOUBLE_EQ(Sessions().EstimatedRewardedRevenue(), 0.0);
    EXPECT_EQ(Sessions().Duration(), 0);
    EXPECT_EQ(Sessions().RawImpressionData(), "{}");
    EXPECT_EQ(service->RequestCount("updateSessionData"), 0u);
}

TEST_F(SessionReportingTest, TimingStopsForTheStartPromptAndATickWhileAwayCountsNothingTwice) {
    Start();
    // The prompt stops the stopwatch, and a change of the authorisation status starts it again,
    // even when tracking is denied.
    TavGmIDFAController::IDFANativeUiAuthorizationInitiated.Raise(true, true, 1);
    EXPECT_FALSE(Sessions().SessionStopwatch().IsRunning());
    TavGmIDFAController::AuthorizationStatusChanged.Raise(Models::IDFAAuthorizationStatus::Denied);
    EXPECT_TRUE(Sessions().SessionStopwatch().IsRunning());

    Run(10.0);
    world->GetWorld().SendApplicationFocus(false);  // 10 s go out with the focus loss
    Settle();
    // The stopwatch stands still without focus, so the periodic report finds no seconds to send.
    Run(35.0);  // the 30-second tick comes while the game is in the background
    Settle();
    EXPECT_FALSE(Sessions().SessionStopwatch().IsRunning());
    world->GetWorld().SendApplicationFocus(true);
    Run(3.0);
    world->GetWorld().SendApplicationPause(true);
    Settle();
    // 10 s before the focus loss and 3 s after the return; the 35 s in the background are not
    // counted.
    EXPECT_EQ(service->Sessions().TotalDuration(TavGm::PlayerId()), 13);
}

TEST_F(SessionReportingTest, ARetryOvertakenByASuccessfulReportLeavesThePeriodicReportsRunning) {
    Start();
    gmservice::Fault refused;
    refused.kind = gmservice::FaultKind::Status;
    refused.count = 1;
    service->Faults().Set("updateSessionData", refused);
    Sessions().ReportSession(3, true);
    Settle();
    // After a failed delivery the periodic reports stand still while the retry is pending.
    EXPECT_FALSE(Sessions().IsPeriodicRoutineRunning());
    Sessions().ReportSession(2, true);  // goes out with the refused slice before the retry comes
    Settle();
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{3, 2}));
    // The retry has to start the periodic reports again even with an empty queue. If it just
    // returned, no further report would go out by itself.
    Run(11.0);  // the retry finds nothing to send
    Settle();
    EXPECT_TRUE(Sessions().IsPeriodicRoutineRunning());
    Run(20.0);
    Settle();
    // The third slice comes from a periodic report, since no report was asked for after the
    // second.
    EXPECT_EQ(StoredDurations().size(), 3u);
}

TEST_F(SessionReportingTest, ImpressionsOfRunsThatNeverReportedAddUpAndGoOutWithTheFirstReport) {
    for (int run = 0; run < 2; ++run) {  // two runs whose client never starts
        // The client is not initialised in these runs, but a watched ad is saved to the device all
        // the same.
        CreateController(Deployment(0));
        world->Step();
        Sessions().SaveAdWatched(AdFormat::Banner);
        Restart();
    }
    // Each run adds to the list the previous one left on the device, so 1 + 1 banners make a count
    // of 2 in one record.
    EXPECT_EQ(DeviceSettings::GetString("gmRawImpressionData"),
              R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":2,"r":0.0}]})");
    Start();
    Settle();
    const auto impressions = service->Sessions().Impressions();
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].adNetwork, "NaN");
    EXPECT_EQ(impressions[0].watchCount, 2);
}

// A desktop window closed: the game quits without pausing, and the process ends before any
// request can go out.
TEST_F(SessionReportingTest, AQuitWithoutAPauseQueuesTheSliceAndTheNextStartSendsIt) {
    Start();
    // The periodic report at 30 s takes its share, which leaves about 12 s on the stopwatch.
    Run(42.0);
    Settle();
    ASSERT_EQ(StoredDurations().size(), 1u);
    // No frame follows the quit, so the slice has to be in the stored queue when this call
    // returns; a routine started here would not get to run.
    world->GetWorld().SendApplicationQuit();
    const auto queue = SentSessionDataContainer::FromJsonText(Sessions().SentSessionData());
    ASSERT_TRUE(queue && queue->impressionDataList.size() == 1u) << Sessions().SentSessionData();
    EXPECT_NEAR(queue->impressionDataList[0].d, 12, 1) << "the seconds since the periodic report";
    Restart();

    CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    Settle();
    const std::vector<std::int64_t> durations = StoredDurations();
    // The slice of the periodic report and the one queued at the quit. The second was sent by the
    // new run's start, without a report asked for here.
    ASSERT_EQ(durations.size(), 2u);
    EXPECT_NEAR(durations[0] + durations[1], 42, 1) << "every second of the session, once";
    EXPECT_EQ(DeviceSettings::GetString("gmSentImpressionData"), "{}");
}

// A game closed and opened again within the second its last slice was queued: the new run's first
// slice is not taken for a repeat of that one, and neither is lost.
TEST_F(SessionReportingTest, ARunStartedWithinTheSecondOfTheLastSliceGivesItsSliceAKeyOfItsOwn) {
    Start();
    Sessions().ReportSession(7, true);
    Settle();
    ASSERT_EQ(StoredDurations(), (std::vector<std::int64_t>{7}));
    // The service's clock stands still in these tests, so the next run is given the same time as
    // this one and would tend towards the same key.
    Restart();

    CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    Settle();
    Sessions().ReportSession(3, true);
    Settle();
    // If the second key matched the first, the service would count a repeat of the 7 s slice and
    // the 3 s would be missing.
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{7, 3}));
}

TEST_F(SessionReportingTest, SlicesInWholeSecondsAddUpToTheTimePlayed) {
    Start();
    for (int i = 0; i < 5; ++i) {
        // Slices carry whole seconds, so the 0.4 s left over in each round has to pass to the next
        // one.
        Run(10.4);
        world->GetWorld().SendApplicationPause(true);
        Settle();
        world->GetWorld().SendApplicationPause(false);
    }
    const std::vector<std::int64_t> durations = StoredDurations();
    ASSERT_EQ(durations.size(), 5u);
    // 5 x 10.4 = 52. Cutting each slice to 10 s would give 50, outside the tolerance of 0.5, while
    // a single slice may well be 10 or 11.
    EXPECT_NEAR(std::accumulate(durations.begin(), durations.end(), std::int64_t{0}), 52, 0.5)
        << "five slices of 10.4 s";
    for (std::int64_t seconds : durations)
        EXPECT_NEAR(seconds, 10.4, 1.0);
}

TEST_F(SessionReportingTest, StoredQueueAndSecondsOfAnEarlierRunGoOutAtStart) {
    // Written before the start, as an earlier run would have left them: one slice already queued
    // and 4 s not yet made into a slice.
    DeviceSettings::SetString("gmSentImpressionData",
                              R"({"impressionDataList":[{"k":"1_5","d":9,"i":"{}"}]})");
    DeviceSettings::SetInt("gmSessionDuration", 4);
    Start();
    Settle();
    // The stored seconds become a new slice behind the queued one, so the older 9 s come first.
    EXPECT_EQ(StoredDurations(), (std::vector<std::int64_t>{9, 4}));
    EXPECT_EQ(DeviceSettings::GetString("gmSentImpressionData"), "{}");
}

// A device that was offline for long has more slices queued, and more keys to confirm, than one
// request may carry. The service's body limit is set small here, so the test holds whatever limit
// a deployment has: the slices and keys go in requests that fit, and each arrives once.
TEST_F(SessionReportingTest, AQueueLargerThanTheServiceTakesInOneRequestArrivesInPartsAndOnce) {
    constexpr int kSlices = 150;
    // A slice takes about 37 characters in the queue, so 150 of them come to roughly 5,500 and
    // cannot fit in one body of 2048 bytes.
    constexpr std::size_t kBodyLimit = 2048;
    SentSessionDataContainer queue;
    std::int64_t total = 0;
    for (int i = 1; i <= kSlices; ++i) {
        Models::UpdateSession::SentSessionData slice;
        slice.k = "1_" + std::to_string(1765990000 + i);
        // Durations run from 20 to 29, so a lost or doubled slice changes the sum compared at the
        // end.
        slice.d = 20 + i % 10;
        slice.i = "{}";
        total += slice.d;
        queue.impressionDataList.push_back(slice);
    }
    DeviceSettings::SetString("gmSentImpressionData", queue.ToJsonText());
    gmservice::ServiceOptions options;
    options.now = [] { return kServiceNow; };
    options.maxBodyBytes = kBodyLimit;
    StartService(options);
    // The confirmations fail at first, so the accepted keys pile up as well.
    gmservice::Fault refused;
    refused.kind = gmservice::FaultKind::Status;
    // Refused without a count, so no key is confirmed before the faults are cleared.
    service->Faults().Set("updateSessionDataSuccess", refused);
    CreateController(Deployment());
    // The wait looks at the client's own state: the queue must be empty and no update running,
    // however many requests that takes.
    ASSERT_TRUE(Pump([&] {
        return TavGm::IsInitialized() && Sessions().SentSessionData() == "{}" &&
               !Sessions().IsSessionDataUpdateInProgress() && NoRequestInFlight();
    }));
    // The slices above were given keys that begin with "1_", which suits only a player whose id is
    // 1.
    ASSERT_EQ(TavGm::PlayerId(), 1);
    const std::string pending = Sessions().UpdatedSessionDataKeyString();
    // 150 keys joined by commas hold 149 of them, so each slice was accepted and its key is
    // waiting.
    EXPECT_EQ(std::count(pending.begin(), pending.end(), ','), kSlices - 1);

    service->Faults().ClearAll();
    ASSERT_TRUE(
        Pump([&] { return Sessions().UpdatedSessionDataKeyString().empty() && NoRequestInFlight(); }));
    // 413 is the HTTP status for a body that is too large. Finding it for both endpoints shows
    // that the limit was really hit and that the client went on with smaller parts.
    EXPECT_TRUE(LogHas("ReportSessionForNewMarketing FAILED!\nresponseCode: 413"));
    EXPECT_TRUE(LogHas("NotifyServer FAILED!\nresponseCode: 413"));
    EXPECT_GT(RequestsTo("updateSessionData").size(), 1u);
    EXPECT_GT(RequestsTo("updateSessionDataSuccess").size(), 1u);
    const auto stored = service->Sessions().Sessions();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kSlices));
    std::int64_t received = 0;
    for (const auto& session : stored) {
        // Nothing of a refused oversized request was stored, so sending its slices again in parts
        // still counts as the first receipt.
        EXPECT_EQ(session.timesReceived, 1) << session.key;
        EXPECT_EQ(session.confirmations, 1) << session.key;
        received += session.duration;
    }
    EXPECT_EQ(received, total);
    // The failures on the way must not leave the periodic reports stopped once everything has been
    // delivered.
    EXPECT_TRUE(Sessions().IsPeriodicRoutineRunning());
}

}  // namespace
}  // namespace TavloGM
