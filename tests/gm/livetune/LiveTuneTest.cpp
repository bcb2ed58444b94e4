/*
 * Runs the tuning of render quality against simulated frame times and a test service, and checks
 * the chosen quality, the screen size and the log lines. Client cases go through StartClient,
 * which brings up service and client and collects the tuning events in `applied` and `completed`,
 * and then Run, which lets simulated time pass. The judging cases need no client: TestLiveTune
 * writes two qualities and two frame rates straight into the tuning state and calls ApplyResult.
 * The last cases put TavGmLiveTuneSampling on top, which takes snapshots by itself while a level
 * is played.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "gm/livetune/TavGmFpsSampler.h"
#include "gm/livetune/TavGmLiveTune.h"
#include "gm/livetune/TavGmLiveTuneSampling.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/InstantNetwork.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;
using Source = TavGmLiveTune::LiveTuneSource;

// `qualitySetting` is raw JSON and lands in the config unchanged, so a caller who wants a JSON
// string passes the quotes too. An empty argument leaves the member out, which gives a service
// with no choice of its own.
std::string LiveTuneConfig(const std::string& qualitySetting = "") {
    std::string text = gmtest::ServiceConfigText(R"({"minClientVersion": 1.0, "liveTuneEnabled": true})");
    if (!qualitySetting.empty()) {
        const std::string marker = R"("abTest": {"id": 11, "groups": 3})";
        // The marker must match the text of ServiceConfigText to the character. Otherwise find
        // returns npos and replace throws std::out_of_range, so a test cannot run on with a config
        // that lacks the setting.
        text.replace(text.find(marker), marker.size(), marker + R"(, "qualitySetting": )" + qualitySetting);
    }
    return text;
}

// Opens the tuning state for judging tests.
class TestLiveTune : public TavGmLiveTune {
public:
    using TavGmLiveTune::SetQualitySetting;
    // Sets what ApplyResult judges: quality and frame rate before the last change, and those after
    // it. The waiting flag is raised too, because it marks a snapshot that is still to be judged.
    void Prepare(int previousQuality, int currentQuality, float previousFps, float lastFps) {
        _previousQualitySetting = previousQuality;
        _currentQualitySetting = currentQuality;
        _fpsOnPreviousSnapshot = previousFps;
        _fpsOnlastSnapshot = lastFps;
        _waitingForApplyResult = true;
    }
    void SetConfigApplied(bool value) { _isConfigApplied = value; }
    // Fills the table of measured qualities. ApplyResult settles on the best sample when its next
    // step would lead back to a quality in this table.
    void Record(int quality, float fps) { _previousSamples[quality] = fps; }
};

class LiveTuneTest : public GmTest {
protected:
    // The order matters. The frame time is set before the client exists, so the quick tune sees
    // that rate from its first frame. The listeners need LiveTune(), hence they come after
    // CreateController, but they must be in place before Pump, since a quality can be applied as
    // soon as the client is initialized. A failed ASSERT leaves just this helper; the calling test
    // goes on.
    void StartClient(const std::string& config, double frameSeconds) {
        StartService({}, config);
        world->SetFrameSeconds(frameSeconds);
        CreateController(Deployment());
        TavGm::LiveTune()->QualitySettingsApplied.Add([this](int quality) { applied.push_back(quality); });
        TavGm::LiveTune()->TuningCompleted.Add([this](int quality, int fps, Source source) {
            completed.push_back({quality, fps, source});
        });
        ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    }

    // Frames for `seconds` of simulated time, with requests completing on the way.
    void Run(double seconds) {
        const double until = engine::Time::RealtimeSinceStartup() + seconds;
        ASSERT_TRUE(gmtest::StepWithInstantNetwork(
            *world, [&] { return engine::Time::RealtimeSinceStartup() >= until; }));
    }

    struct Completed {
        int quality;
        int fps;
        Source source;
    };
    std::vector<int> applied;
    std::vector<Completed> completed;
};

// A stored quality leaves nothing to measure: the tuning counts as completed and the sampler is
// idle. TuningCompleted is still not raised, so `completed` stays empty while `applied` holds the
// 7.
TEST_F(LiveTuneTest, AStoredQualityIsAppliedAtStartAndScalesTheResolution) {
    DeviceSettings::SetInt("qualitySetting", 7);
    StartClient(LiveTuneConfig(), 1.0 / 60);
    Run(1.0);
    EXPECT_EQ(applied, (std::vector<int>{7}));
    EXPECT_TRUE(TavGm::LiveTune()->IsTuningCompleted());
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(LogHas("Local Config will be applied. QualitySetting: 7"));
    const engine::Screen& screen = engine::Screen::Current();
    EXPECT_EQ(TavGm::LiveTune()->InitialWidth(), engine::Screen::kDefaultWidth);
    EXPECT_EQ(screen.Width(), 450);   // 540 x 15/18
    EXPECT_EQ(screen.Height(), 800);  // 960 x 15/18
    EXPECT_EQ(screen.TargetFrameRate(), 60);
    EXPECT_EQ(screen.VSyncCount(), 0);
    EXPECT_FALSE(TavGm::LiveTune()->FpsSampler().IsSampling());
}

TEST_F(LiveTuneTest, QuickTuneAt24FpsAppliesQualityFiveAndAt46FpsNothing) {
    StartClient(LiveTuneConfig(), 1.0 / 24);
    Run(3.0);
    EXPECT_TRUE(LogHas("Server did NOT return any QualitySetting"));
    EXPECT_TRUE(LogHas("QuickTune is started. Taking sample"));
    EXPECT_TRUE(LogHas(", QualitySetting: 5"));
    EXPECT_EQ(applied, (std::vector<int>{5}));
    EXPECT_EQ(TavGm::LiveTune()->InitialFps(), 24);
    // Quality 5 gives 540 x 13/18 = 390, in line with the 15/18 of quality 7: two steps of quality
    // are 2/18 of the width.
    EXPECT_EQ(engine::Screen::Current().Width(), 390);
    // The quick tune picks a starting quality and leaves the tuning open, so later snapshots can
    // still move it.
    EXPECT_FALSE(TavGm::LiveTune()->IsTuningCompleted());

    Restart();
    // The fixture's list outlives the client, so the 5 from the first run has to go before the
    // second run can be judged.
    applied.clear();
    service.reset();
    StartClient(LiveTuneConfig(), 1.0 / 46);
    Run(3.0);
    EXPECT_TRUE(LogHas(", No need to QuickTune!"));
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(engine::Screen::Current().Width(), engine::Screen::kDefaultWidth);
}

TEST_F(LiveTuneTest, TheServiceChoiceIsAppliedAndAMalformedOneFallsBackToMeasuring) {
    StartClient(LiveTuneConfig("\"4\""), 1.0 / 60);
    Run(1.0);
    EXPECT_TRUE(LogHas("Received QualitySetting from Server. QualitySetting: 4"));
    EXPECT_EQ(applied, (std::vector<int>{4}));
    EXPECT_EQ(TavGm::LiveTune()->Source(), Source::Remote);

    Restart();
    applied.clear();
    service.reset();
    // This is valid JSON whose text is not a number. The config as a whole still parses, and just
    // this setting is turned down.
    StartClient(LiveTuneConfig("\"four\""), 1.0 / 60);
    Run(3.0);
    EXPECT_TRUE(LogHas("Server returned MALFORMED QualitySetting"));
    EXPECT_TRUE(LogHas("QuickTune is started. Taking sample"));
}

TEST_F(LiveTuneTest, NothingRunsUnlessTheServiceEnablesItAndTheLocalSwitchIsOn) {
    // At 24 fps the quick tune would apply quality 5, so an empty `applied` shows that tuning did
    // not run, not that it found nothing to do. The first half uses a config without the enabling
    // member; the second has it but sets the local switch to 0.
    StartClient(gmtest::ServiceConfigText(), 1.0 / 24);
    Run(3.0);
    EXPECT_FALSE(TavGm::LiveTune()->IsLiveTuneEnabled());
    EXPECT_TRUE(applied.empty());

    Restart();
    service.reset();
    DeviceSettings::SetInt("LiveTuneEnabled", 0);
    StartClient(LiveTuneConfig(), 1.0 / 24);
    Run(3.0);
    EXPECT_TRUE(applied.empty());
    TavGm::LiveTune()->SetIsLiveTuneEnabled(true);
    EXPECT_EQ(DeviceSettings::GetInt("LiveTuneEnabled"), 1);
    EXPECT_TRUE(TavGm::LiveTune()->IsLiveTuneEnabled());
}

TEST_F(LiveTuneTest, OutliersBeyondOneDeviationAreDroppedBeforeAveraging) {
    // The mean is 47.5 and the deviation about 21.7 (25 if computed as a sample deviation). The
    // 60s are 12.5 away and stay, while 10 is 37.5 away and goes.
    const std::vector<float> kept = TavGmFpsSampler::SkipOutliers({60, 60, 60, 10});
    EXPECT_EQ(kept, (std::vector<float>{60, 60, 60}));
    EXPECT_FLOAT_EQ(TavGmFpsSampler::Mean(kept), 60.0f);
    // A single value has no spread and must survive. For 20 and 40 the mean is 30 and the
    // population deviation 10, so both sit exactly on the border and have to be kept.
    EXPECT_EQ(TavGmFpsSampler::SkipOutliers({30}), (std::vector<float>{30}));
    EXPECT_EQ(TavGmFpsSampler::SkipOutliers({20, 40}), (std::vector<float>{20, 40}));

    // Through the sampler: three frames of 1/60 s are sampled, then one of 0.1 s.
    TavGmFpsSampler sampler;
    float average = -1;
    sampler.TakeSample(4, 10.0f, [&](float a) { average = a; });
    ASSERT_TRUE(world->StepUntil([&] { return sampler.Snapshots().size() == 3; }));
    world->SetFrameSeconds(0.1);
    ASSERT_TRUE(world->StepUntil([&] { return average >= 0; }));
    // Snapshots() still holds all four frames; the slow one is left out of the average alone.
    ASSERT_EQ(sampler.Snapshots().size(), 4u);
    EXPECT_NEAR(sampler.Snapshots()[3], 10.0f, 0.01f);
    EXPECT_NEAR(average, 60.0f, 0.01f);
}

TEST_F(LiveTuneTest, QualitySettingsAreClampedToOneToTen) {
    TestLiveTune liveTune;
    std::vector<int> seen;
    liveTune.QualitySettingsApplied.Add([&](int q) { seen.push_back(q); });
    // Clamping comes before both the event and the stored state: 0 is seen as 1 and 11 as 10. The
    // second call then moves that 1 into the previous quality.
    liveTune.SetQualitySetting(0);
    liveTune.SetQualitySetting(11);
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    EXPECT_EQ(liveTune.CurrentQualitySetting(), 10);
    EXPECT_EQ(liveTune.PreviousQualitySetting(), 1);
}

TEST_F(LiveTuneTest, ApplyResultJudgesTheLastSnapshot) {
    struct Case {
        const char* name;
        int previousQuality, currentQuality;
        float previousFps, lastFps;
        const char* message;
        int quality;  // after judging
        bool completed;
        int target;
    };
    // Each row gives the state before judging, then the expected message, next quality, completion
    // and target. A rate somewhat short of the target still counts as reached: 56 of 60 ends the
    // tuning. In the "halves to even" row the midpoint of 6 and 7 is 6.5, which becomes 6. The
    // target falls to 30 for 35 fps at quality 5 and for 18 fps at quality 8, but stays 60 for 25
    // fps at quality 9.
    const std::vector<Case> cases = {
        {"reached but jumped", 10, 8, 30, 58,
         "Target FPS is reached. But There was too big difference try higher value", 9, false, 60},
        {"reached", 10, 7, 50, 56, "Target FPS is reached", 7, true, 60},
        {"unchanged", 10, 8, 39, 40, "Nothing changed on last try, stay! targetFrameRate:40", 8, true, 60},
        {"too bad, halves to even", 6, 7, 45, 30, "Gone too bad, try lower value", 6, false, 60},
        {"a little bad", 8, 7, 48, 42, "Gone a little bad, go back and stay", 8, true, 60},
        {"better", 10, 8, 30, 45, "Got better", 7, false, 60},
        {"better, estimate below", 10, 9, 10, 25, "Got better", 5, false, 60},
        {"slow device at quality 5", 10, 5, 34, 35, "Target FPS is reached", 5, true, 30},
        {"very slow device", 10, 8, 5, 18, "Got better", 6, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages overlap between rows: the first one contains "Target FPS is reached", which the
        // second row looks for. Without clearing, a line left from an earlier row could satisfy a
        // later check.
        world->Logs().Clear();
        TestLiveTune liveTune;
        std::vector<int> finals;
        liveTune.TuningCompleted.Add([&](int q, int, Source) { finals.push_back(q); });
        liveTune.Prepare(c.previousQuality, c.currentQuality, c.previousFps, c.lastFps);
        liveTune.ApplyResult();
        EXPECT_TRUE(LogHas(c.message));
        EXPECT_TRUE(LogHas("FpsToTarget: "));
        EXPECT_EQ(liveTune.CurrentQualitySetting(), c.quality);
        EXPECT_EQ(liveTune.IsTuningCompleted(), c.completed);
        EXPECT_EQ(liveTune.TargetFps(), c.target);
        EXPECT_FALSE(liveTune.WaitingForApplyResult());
        EXPECT_EQ(finals.size(), c.completed ? 1u : 0u);
        if (c.completed) {
            EXPECT_EQ(DeviceSettings::GetInt("qualitySetting", -1), c.quality);
        }
        // A completed row stores its quality on the device. Removing it keeps the next row's check
        // from passing on an old value.
        DeviceSettings::DeleteKey("qualitySetting");
    }
}

TEST_F(LiveTuneTest, ApplyResultWaitsWhenThereIsNothingToJudge) {
    TestLiveTune liveTune;
    liveTune.ApplyResult();
    EXPECT_TRUE(LogHas("No Snapshot to Apply"));
    liveTune.SetConfigApplied(true);
    // A previous rate of -1 stands for no earlier snapshot. There is nothing to compare the 50 fps
    // with, so the result is put aside and the waiting flag cleared, which lets the next snapshot
    // be taken.
    liveTune.Prepare(10, 7, -1, 50);
    liveTune.ApplyResult();
    EXPECT_TRUE(LogHas("Config applied but previous snapshot is NOT available. Wait for next capture."));
    EXPECT_FALSE(liveTune.WaitingForApplyResult());
    EXPECT_FALSE(liveTune.IsTuningCompleted());
}

TEST_F(LiveTuneTest, ComingBackToAMeasuredQualitySettlesOnTheBestSampleOnce) {
    TestLiveTune liveTune;
    std::vector<std::pair<int, int>> finals;
    liveTune.TuningCompleted.Add([&](int q, int fps, Source) { finals.push_back({q, fps}); });
    liveTune.Record(10, 40);
    liveTune.Record(7, 52);
    liveTune.Record(8, 52);
    liveTune.Prepare(10, 8, 52, 47);  // a little worse than before: back to 10, which was measured
    liveTune.ApplyResult();
    EXPECT_TRUE(LogHas("We are in a loop, choose best sample and continue"));
    EXPECT_TRUE(LogHas("## BEST SAMPLE: QualitySetting: 7, FPS: 52"));
    // The 52 fps of quality 7 beat the 40 recorded for 10, the quality the step would have
    // returned to. The tuning ends there although 52 is short of 60, and the best rate becomes the
    // screen's target frame rate.
    EXPECT_EQ(finals, (std::vector<std::pair<int, int>>{{7, 52}}));
    EXPECT_EQ(liveTune.Source(), Source::Runtime);
    EXPECT_TRUE(LogHas("Best value for Quality Setting is: 7, best FPS available: 52"));
    EXPECT_EQ(engine::Screen::Current().TargetFrameRate(), 52);
    world->Logs().Clear();
    liveTune.ApplyResult();
    EXPECT_TRUE(LogHas("Tuning is already completed"));
    EXPECT_EQ(finals.size(), 1u);
}

TEST_F(LiveTuneTest, AMeasuredTuningEndsWithAPerformanceReportAndAStoredQuality) {
    StartClient(LiveTuneConfig(), 1.0 / 24);
    Run(3.0);  // quick tune: quality 5
    ASSERT_EQ(applied, (std::vector<int>{5}));
    TavGmLiveTune& liveTune = *TavGm::LiveTune();
    // Changing the rate after the quick tune makes the initial 24 and the final 40 differ, so the
    // report check would notice the two being swapped.
    world->SetFrameSeconds(1.0 / 40);
    liveTune.TakeSnapshot(1.0f);
    liveTune.TakeSnapshot(1.0f);  // the first one is still sampling: it starts again
    // Long enough for the one-second snapshot that was just restarted. Its result then waits for
    // ApplyResult, and until that call a further snapshot is refused.
    Run(1.5);
    EXPECT_TRUE(LogHas("## Average FPS: 40"));
    ASSERT_TRUE(liveTune.WaitingForApplyResult());
    liveTune.TakeSnapshot(1.0f);
    EXPECT_TRUE(LogHas("There is unapplied results. Snapshot will NOT be taken"));
    liveTune.ApplyResult();  // 40 fps at quality 5: the target drops to 30 and it is reached
    EXPECT_TRUE(liveTune.IsTuningCompleted());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].quality, 5);
    EXPECT_EQ(completed[0].fps, 40);
    EXPECT_EQ(completed[0].source, Source::Runtime);
    EXPECT_EQ(DeviceSettings::GetInt("qualitySetting"), 5);
    ASSERT_TRUE(Pump([&] { return service->RequestCount("performance") == 1 && NoRequestInFlight(); }));
    Run(0.5);
    EXPECT_TRUE(LogHas("Performance report is sent!"));
    gmservice::ReceivedRequest report;
    for (const auto& request : service->Requests()) {
        if (request.endpoint == "performance")
            report = request;
    }
    std::vector<std::string> names;
    for (const auto& [name, value] : report.fields)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "deviceModel",
                                               "deviceOs", "qualitySetting", "initialFps", "finalFps"}));
    EXPECT_EQ(report.Field("qualitySetting"), "5");
    EXPECT_EQ(report.Field("initialFps"), "24");
    EXPECT_EQ(report.Field("finalFps"), "40");
    EXPECT_EQ(report.Field("deviceModel"), TavGm::Config()->DeviceModel());
    EXPECT_TRUE(report.transferEncoding.empty());
}

TEST_F(LiveTuneTest, APerformanceReportThatIsNeverAnsweredGivesUp) {
    StartClient(gmtest::ServiceConfigText(), 1.0 / 60);
    // The timeout is static and shared by later tests in the same process, so the old value is put
    // back below.
    const float saved = TavGmLiveTune::PerformanceReportTimeoutSeconds;
    TavGmLiveTune::PerformanceReportTimeoutSeconds = 0.5f;
    gmservice::Fault hang;
    // The answer is held for 5000 ms against a timeout of 500 ms, so the client gives up first and
    // logs response code 0 for want of an HTTP status.
    hang.delayMs = 5000;
    service->Faults().Set("performance", hang);
    TavGm::LiveTune()->ReportPerformance(6, 30, 45);
    ASSERT_TRUE(Pump([&] { return LogHas("Performance report REJECTED! responseCode: 0"); }));
    TavGmLiveTune::PerformanceReportTimeoutSeconds = saved;
    service->Faults().ClearAll();

    Restart();
    CreateController(Deployment(0));  // a client that never starts
    ASSERT_NE(TavGm::LiveTune(), nullptr);
    TavGm::LiveTune()->ReportPerformance(6, 30, 45);
    world->Step(2);
    EXPECT_TRUE(LogHas("TavGm is NOT Initialized yet!"));
}

}  // namespace
}  // namespace TavloGM

namespace TavloGM {
namespace {

// Adds no members; it gives these cases a suite name of their own while keeping StartClient, Run
// and the event lists.
class LiveTuneSamplingTest : public LiveTuneTest {};

TEST_F(LiveTuneSamplingTest, PlayingALevelMeasuresAfterItSettlesUntilTheTuningCompletes) {
    StartClient(LiveTuneConfig(), 1.0 / 24);
    TavGmLiveTuneSampling sampling(*TavGm::LiveTune());
    sampling.OnLevelStarted();  // the quick tune is still measuring: it is let finish
    Run(3.0);
    ASSERT_EQ(applied, (std::vector<int>{5}));
    world->SetFrameSeconds(1.0 / 40);
    Run(1.5);
    EXPECT_EQ(sampling.Rounds(), 0);  // still settling
    // By now 9.5 simulated seconds have passed since the level started. That covers the quick
    // tune, the settling time and one snapshot, and 40 fps at quality 5 is enough to complete the
    // tuning in a single round.
    Run(5.0);
    EXPECT_EQ(sampling.Rounds(), 1);
    EXPECT_TRUE(TavGm::LiveTune()->IsTuningCompleted());
    EXPECT_FALSE(sampling.IsMeasuring());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].quality, 5);
    EXPECT_EQ(completed[0].fps, 40);
    ASSERT_TRUE(Pump([&] { return service->RequestCount("performance") == 1; }));
    sampling.OnLevelStarted();  // a later level measures nothing
    EXPECT_FALSE(sampling.IsMeasuring());
}

TEST_F(LiveTuneSamplingTest, ALevelEndingMidSnapshotDropsIt) {
    StartClient(LiveTuneConfig(), 1.0 / 24);
    Run(3.0);
    TavGmLiveTuneSampling sampling(*TavGm::LiveTune());
    sampling.OnLevelStarted();
    // Six seconds get past settling and into a snapshot, which the ASSERT confirms; otherwise the
    // level's end would have nothing to drop.
    Run(6.0);
    ASSERT_TRUE(TavGm::LiveTune()->FpsSampler().IsSampling());
    sampling.OnLevelEnded();
    // Ten seconds after the level's start, a round would have had time to finish, as in the test
    // above. With no result waiting, the cut-off snapshot was dropped rather than delivered late.
    Run(4.0);
    EXPECT_FALSE(TavGm::LiveTune()->FpsSampler().IsSampling());
    EXPECT_FALSE(TavGm::LiveTune()->WaitingForApplyResult());
    EXPECT_FALSE(TavGm::LiveTune()->IsTuningCompleted());
    EXPECT_FALSE(sampling.IsMeasuring());
}

}  // namespace
}  // namespace TavloGM
