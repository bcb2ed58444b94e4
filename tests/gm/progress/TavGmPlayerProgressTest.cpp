/*
 * Follows the timing of game steps from start to stored row: a step runs, finishes with a status,
 * is sent, and on failure is kept on the device and sent again. The tests drive
 * TavGmPlayerProgress through a real client and a test service whose faults they set, and move the
 * clock by hand to get known durations. Online starts the client, Delivered waits until sending is
 * over, and Row reads what the service stored. The split tests at the end use the same path with a
 * small body limit, so a large backlog has to go out in several requests.
 */
#include <gtest/gtest.h>

#include "gm/progress/TavGmPlayerProgress.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;

class TavGmPlayerProgressTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        StartService();
    }

    // The reference belongs to the running client, so a test that calls Restart has to fetch a new
    // one. EXPECT is used because the ASSERT macros need a function returning void.
    TavGmPlayerProgress& Online(GameSettings game = {}) {
        CreateController(Deployment(), game);
        EXPECT_TRUE(Pump([] { return TavGm::IsInitialized() && TavGmControllerBase::IsInitialized(); }));
        return *TavGm::PlayerProgress();
    }

    // Waits until nothing is being sent and the service has stored `rows` progress rows.
    bool Delivered(std::size_t rows) {
        // The row count alone is not enough: the service can have stored a row before the client
        // has handled the answer, and the finished steps and device settings would then still be
        // in flux. Rows are counted for the current player and include "GameStart" once that has
        // been sent.
        return Pump([&] {
            return NoRequestInFlight() &&
                   !TavloCoroutine::CoroutineController::IsCoroutineRunning(
                       TavGmPlayerProgress::SendCoroutineKey) &&
                   service->Database().Progress(TavGm::PlayerId()).size() >= rows;
        });
    }

    gmservice::ProgressRecord Row(const std::string& name, int status) {
        for (const auto& row : service->Database().Progress(TavGm::PlayerId())) {
            if (row.stepName == name && row.status == status)
                return row;
        }
        // ADD_FAILURE marks the test as failed but lets it go on with an empty record, so the
        // comparisons that follow may fail as well.
        ADD_FAILURE() << "no row " << name << status;
        return {};
    }

    // Tests that want the fault to end clear it at the service or, as for the refused step at the
    // end, set a count.
    static gmservice::Fault Always(gmservice::FaultKind kind) {
        gmservice::Fault fault;
        fault.kind = kind;
        return fault;
    }
};

TEST_F(TavGmPlayerProgressTest, FirstRunTimesGameStartThenTheFirstLevel) {
    TavGmPlayerProgress& progress = Online();
    // "GameStart" is already running once the client is up. The first StartProgress() finishes it,
    // records that on the device and starts level 1, so one call leads to one row sent and one
    // step running.
    ASSERT_TRUE(progress.Running().ContainsKey("GameStart"));
    world->AdvanceRealtime(4);
    progress.StartProgress();
    EXPECT_EQ(DeviceSettings::GetInt("gmProgressGameStart"), 1);
    EXPECT_TRUE(progress.Running().ContainsKey("L001"));
    ASSERT_TRUE(Delivered(1));
    world->AdvanceRealtime(30);
    progress.StopProgress(1);
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(progress.CurrentLevel(), 2);
    EXPECT_EQ(Row("GameStart", 1).stepCount, 1);
    // A lower bound, because the step has been running since the client came up and may include
    // time before the 4 seconds.
    EXPECT_GE(Row("GameStart", 1).stepDuration, 4);
    EXPECT_EQ(Row("L001", 1).stepDuration, 30);
    EXPECT_TRUE(progress.Finished().Count() == 0);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));

    // The "progress" field is the bare array, each step with exactly these members in this order.
    std::size_t checked = 0;
    for (const auto& request : service->Requests()) {
        if (request.endpoint != "updatePlayerProgress")
            continue;
        EXPECT_EQ(request.Field("playerId"), std::to_string(TavGm::PlayerId()));
        const std::string text = request.Field("progress");
        ASSERT_EQ(text.front(), '[') << text;
        const engine::Json steps = engine::ParseJson(text).value();
        ASSERT_TRUE(steps.is_array());
        for (const engine::Json& step : steps) {
            std::vector<std::string> members;
            for (const auto& [name, value] : step.items())
                members.push_back(name);
            EXPECT_EQ(members, (std::vector<std::string>{"stepName", "stepCount", "stepDuration", "status"}));
        }
        ++checked;
    }
    // One request for "GameStart" and one for L001. The count also keeps the loop from passing
    // without having looked at a single request.
    EXPECT_EQ(checked, 2u);
}

TEST_F(TavGmPlayerProgressTest, StatusesDecideTheStoredResultAndTheLevelCounter) {
    TavGmPlayerProgress& progress = Online();
    progress.StartProgress();  // L001
    // With one number, StopProgress takes it as the status of the current level. Status 2 is
    // stored as 0, like a failure, yet the counter moves on to level 2; status 0 is stored the
    // same way and leaves the counter where it is.
    progress.StopProgress(2);
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(Row("L001", 0).stepCount, 1);
    EXPECT_EQ(progress.CurrentLevel(), 2);
    progress.StartProgress();  // L002
    progress.StopProgress(0);
    ASSERT_TRUE(Delivered(3));
    EXPECT_EQ(progress.CurrentLevel(), 2);
    progress.StartProgress();
    EXPECT_TRUE(progress.Running().ContainsKey("L002"));
    world->Logs().Clear();
    progress.StopProgress(3);
    EXPECT_TRUE(LogHas(
        "Please send one of the following options as status parameter:\n- 0: Player failed the level."));
    EXPECT_TRUE(progress.Running().ContainsKey("L002"));
    EXPECT_EQ(progress.CurrentLevel(), 2);

    progress.StartProgress(0);
    // With two numbers the first is the level and the second the status. Both calls name level 0
    // and are refused, hence two errors below.
    progress.StopProgress(0, 1);
    EXPECT_EQ(world->Logs().Count(engine::LogType::Error, "Level can NOT be lower than 1!"), 2u);
    progress.StopProgress("Nowhere", 1);
    EXPECT_TRUE(LogHas("Player progress with key Nowhere does NOT exist!"));
    // L002 is still running, since the stop with status 3 was turned down and changed nothing.
    progress.StartProgress("L002");
    EXPECT_TRUE(LogHas("Same progress with key: L002is ALREADY being tracked!"));
    // Level numbers are padded to three digits; from 1000 on they are written in full.
    EXPECT_EQ(TavGmPlayerProgress::LevelStepName(42), "L042");
    EXPECT_EQ(TavGmPlayerProgress::LevelStepName(1000), "L1000");
}

TEST_F(TavGmPlayerProgressTest, FailuresMeetInTheFinishedDictionaryAndAreRetried) {
    TavGmPlayerProgress& progress = Online();
    progress.StartProgress();
    ASSERT_TRUE(Delivered(1));
    // Dropped after a real-time pause, so the second step surely finishes while the first is out.
    gmservice::Fault drop = Always(gmservice::FaultKind::Drop);
    drop.delayMs = 1500;
    service->Faults().Set("updatePlayerProgress", drop);
    progress.StartProgress(3);
    world->AdvanceRealtime(3);
    progress.StopProgress(3, 0);
    progress.StartProgress(3);
    world->AdvanceRealtime(2);
    progress.StopProgress(3, 0);  // the first is being sent: this one waits
    EXPECT_EQ(progress.Waiting().size(), 1u);
    ASSERT_TRUE(Pump([&] { return progress.Waiting().empty(); }));
    // The key is the step name followed by the status: L003 with status 0. Both failed attempts
    // share it, so they merge into one entry with count 2 and 3 + 2 = 5 seconds.
    ASSERT_TRUE(progress.Finished().ContainsKey("L0030"));
    EXPECT_EQ(progress.Finished().At("L0030").stepCount, 2);
    EXPECT_NEAR(progress.Finished().At("L0030").stepDuration, 5, 1);
    EXPECT_TRUE(LogHas("UpdatePlayerProgress REJECTED! responseCode: 0"));
    const engine::Json stored = engine::ParseJson(DeviceSettings::GetString("gmPlayerProgress")).value();
    // The device copy keeps keys and values in two parallel arrays. The step name inside the value
    // stays L003, without the status that the key carries.
    EXPECT_EQ(stored["m_keys"], engine::Json::array({"L0030"}));
    EXPECT_EQ(stored["m_values"][0]["stepName"], "L003");

    service->Faults().ClearAll();
    // Moves the clock past the wait before the next attempt, so the kept steps go out again with
    // no further call from the test.
    world->AdvanceRealtime(10.5);
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(Row("L003", 0).stepCount, 2);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));
}

TEST_F(TavGmPlayerProgressTest, PausedSecondsDoNotCount) {
    TavGmPlayerProgress& progress = Online();
    progress.StartProgress("Boss");
    world->AdvanceRealtime(5);
    progress.PauseProgress("Boss");
    world->AdvanceRealtime(20);
    progress.ResumeProgress("Boss");
    world->AdvanceRealtime(3);
    // The application's pause pauses every running step too.
    world->GetWorld().SendApplicationPause(true);
    world->AdvanceRealtime(20);
    world->GetWorld().SendApplicationPause(false);
    world->AdvanceRealtime(2);
    progress.StopProgress("Boss", 1);
    ASSERT_TRUE(Delivered(1));
    // 5 + 3 + 2 = 10 seconds. The two stretches of 20 fall into the step's own pause and the
    // application's pause, and neither counts.
    EXPECT_EQ(Row("Boss", 1).stepDuration, 10);
}

TEST_F(TavGmPlayerProgressTest, ProgressSurvivesARestartWhileTheServiceIsDownAndIsAcceptedLater) {
    // The player and rows must outlive the service object, so the database is a file here. The
    // process id in its name keeps test processes running side by side apart.
    const auto database = std::filesystem::temp_directory_path() /
                          ("nomfare-gm-progress-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(database);
    gmservice::ServiceOptions options;
    options.databasePath = database.string();
    StartService(options);
    TavGmPlayerProgress& progress = Online();
    const std::int64_t player = TavGm::PlayerId();
    const int port = service->Port();
    service->Faults().Set("updatePlayerProgress", Always(gmservice::FaultKind::Malformed));
    progress.StartProgress();
    world->AdvanceRealtime(7);
    progress.StopProgress(1);
    // Waits for the device copy and not for rows: the answer is unreadable to the client, so the
    // steps have to stay stored for a later run.
    ASSERT_TRUE(Pump([this] {
        return NoRequestInFlight() &&
               DeviceSettings::GetString("gmPlayerProgress").find("L001") != std::string::npos;
    }));
    EXPECT_TRUE(LogHas("Response CAN NOT be parsed: <html>"));

    // The program ends and the service goes down; the next run starts while it is unreachable.
    service.reset();
    Restart();
    TavGmDeploymentSettings deployment = Deployment();
    // The address is fixed to the old port while nothing listens there. The service comes back on
    // that same port below, so the client can reach it without being set up again.
    deployment.serviceUrl = "http://127.0.0.1:" + std::to_string(port);
    CreateController(deployment);
    ASSERT_TRUE(Pump([] { return TavGm::Status() == InitializationStatus::Failed; }));
    EXPECT_TRUE(DeviceSettings::HasKey("gmPlayerProgress"));
    EXPECT_TRUE(LogHas("TavGm is NOT Initialized yet!"));

    options.port = port;
    StartService(options);
    // The test makes no call between the service's return and this wait: the client gets from
    // Failed to initialized by itself and then sends what the earlier run left behind.
    ASSERT_TRUE(Pump([] { return TavGm::IsInitialized(); }));
    EXPECT_EQ(TavGm::PlayerId(), player);
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(Row("L001", 1).stepDuration, 7);
    EXPECT_EQ(Row("GameStart", 1).stepCount, 1);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));
    // The service is closed before its files are removed. SQLite may keep "-wal" and "-shm" files
    // beside the database, so those names are removed too; a missing file is no error for remove.
    service.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(database.string() + suffix);
}

TEST_F(TavGmPlayerProgressTest, ProgressSwitchedOffAtTheServiceDiscardsEverything) {
    StartService({}, gmtest::ServiceConfigText(R"({"minClientVersion": 1.0})"));
    TavGmPlayerProgress& progress = Online();
    EXPECT_FALSE(progress.IsTrackProgressActive());
    progress.StartProgress();
    ASSERT_TRUE(
        Pump([] { return !TavloCoroutine::CoroutineController::IsCoroutineRunning("gmSendProgress"); }));
    world->Step();
    EXPECT_TRUE(LogHas("Player Progress is disabled in GM. Please enable it."));
    // Both lists must be empty: the running step is discarded as well as the finished one, and no
    // request was made for either.
    EXPECT_EQ(progress.Finished().Count(), 0u);
    EXPECT_EQ(progress.Running().Count(), 0u);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));
    EXPECT_EQ(service->RequestCount("updatePlayerProgress"), 0u);
}

TEST_F(TavGmPlayerProgressTest, PersistentModeKeepsRunningStepsAcrossRuns) {
    GameSettings game;
    game.PersistentProgressEnabled = true;
    TavGmPlayerProgress& progress = Online(game);
    progress.StartProgress();
    ASSERT_TRUE(Delivered(1));
    world->AdvanceRealtime(7);
    // The application's pause is the moment at which running steps are written out, with the 7
    // seconds they have so far. They have a key of their own, apart from the finished steps.
    world->GetWorld().SendApplicationPause(true);
    const engine::Json stored =
        engine::ParseJson(DeviceSettings::GetString("gmNonFinalizedPlayerProgress")).value();
    EXPECT_EQ(stored["m_keys"], engine::Json::array({"L001"}));
    EXPECT_EQ(stored["m_values"][0]["stepDuration"], 7);

    Restart();
    TavGmPlayerProgress& again = Online(game);
    ASSERT_TRUE(again.Running().ContainsKey("L001"));
    world->Logs().Clear();
    again.StartProgress();  // resumes the restored step
    EXPECT_FALSE(LogHas("ALREADY being tracked"));
    world->AdvanceRealtime(3);
    again.StopProgress(1);
    ASSERT_TRUE(Delivered(2));
    // 7 seconds from the first run and 3 from the second. The time between the runs is not
    // counted, and the restored step arrives as one row.
    EXPECT_EQ(Row("L001", 1).stepDuration, 10);
}

// Progress sent to a service that turns requests down for their size. The limit is set small here,
// so the test holds whatever limit a deployment has.
class TavGmPlayerProgressSplitTest : public TavGmPlayerProgressTest {
protected:
    static constexpr std::size_t kBodyLimit = 2048;

    void SetUp() override {
        // Calls the base fixture directly, passing over TavGmPlayerProgressTest::SetUp, which
        // would start a service without the small limit.
        GmTest::SetUp();
        gmservice::ServiceOptions options;
        options.maxBodyBytes = kBodyLimit;
        StartService(options);
    }

    // How many steps the accepted progress requests carried, in all.
    std::size_t StepsReceived() {
        std::size_t steps = 0;
        for (const auto& request : service->Requests()) {
            if (request.endpoint == "updatePlayerProgress")
                steps += engine::ParseJson(request.Field("progress")).value().size();
        }
        return steps;
    }
};

TEST_F(TavGmPlayerProgressSplitTest, AHundredAndFiftyLevelsPlayedOfflineAllReachTheService) {
    TavGmPlayerProgress& progress = Online();
    progress.StartProgress();  // finishes "GameStart" and starts L001
    ASSERT_TRUE(Delivered(1));
    // Offline: no send gets an answer, so the steps pile up on the device.
    service->Faults().Set("updatePlayerProgress", Always(gmservice::FaultKind::Drop));
    constexpr int kLevels = 150;
    for (int level = 1; level <= kLevels; ++level) {
        // Level 1 is already running from the call above. After that, each stop with status 1
        // raises the counter, so StartProgress() without a number goes through all 150 levels in
        // turn.
        if (level > 1)
            progress.StartProgress();
        world->AdvanceRealtime(2);
        progress.StopProgress(1);
        world->Step();
    }
    ASSERT_TRUE(Pump([&] {
        return NoRequestInFlight() &&
               !TavloCoroutine::CoroutineController::IsCoroutineRunning(
                   TavGmPlayerProgress::SendCoroutineKey) &&
               progress.Waiting().empty();
    }));
    ASSERT_EQ(progress.Finished().Count(), static_cast<std::size_t>(kLevels));

    // Back online: all of it is more than one request may carry.
    service->Faults().ClearAll();
    // Forgets the request that carried "GameStart", so StepsReceived counts the 150 levels alone.
    service->ClearRequests();
    world->AdvanceRealtime(10.5);
    // Written compactly, a step such as L001 takes 61 bytes, so 150 of them come to about 9300
    // bytes against a limit of 2048. The full backlog is refused with 413 and has to be divided
    // until the parts fit. The extra row is "GameStart".
    ASSERT_TRUE(Delivered(kLevels + 1));
    EXPECT_TRUE(LogHas("UpdatePlayerProgress REJECTED! responseCode: 413"));
    EXPECT_GT(service->RequestCount("updatePlayerProgress"), 1u);
    EXPECT_EQ(StepsReceived(), static_cast<std::size_t>(kLevels)) << "each step arrives once";
    for (int level = 1; level <= kLevels; ++level) {
        const auto row = Row(TavGmPlayerProgress::LevelStepName(level), 1);
        EXPECT_EQ(row.stepCount, 1) << level;
        EXPECT_EQ(row.stepDuration, 2) << level;
    }
    EXPECT_EQ(progress.Finished().Count(), 0u);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));
}

// An answer that cannot read the request drops nothing either. A step still refused on its own is
// kept on the device for the next run and does not hold back the others.
TEST_F(TavGmPlayerProgressSplitTest, AStepRefusedOnItsOwnWaitsForTheNextRunWithoutBlockingOthers) {
    TavGmPlayerProgress& progress = Online();
    gmservice::Fault unreadable = Always(gmservice::FaultKind::ReturnCode);
    unreadable.returnCode = 4;
    // One refusal only: it hits the first request, which carries "Bonus", and the request with
    // "Boss" behind it gets a normal answer.
    unreadable.count = 1;
    service->Faults().Set("updatePlayerProgress", unreadable);
    progress.StartProgress("Boss");
    progress.StartProgress("Bonus");
    world->AdvanceRealtime(3);
    progress.StopProgress("Bonus", 1);  // sent alone, refused alone
    progress.StopProgress("Boss", 0);   // waits behind it, then goes on
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(Row("Boss", 0).stepCount, 1);
    EXPECT_TRUE(LogHas("Progress Bonus1 is refused on its own; it is kept for a later run"));
    EXPECT_EQ(progress.Finished().Keys(), std::vector<std::string>{"Bonus1"});
    EXPECT_NE(DeviceSettings::GetString("gmPlayerProgress").find("Bonus"), std::string::npos);

    Restart();
    TavGmPlayerProgress& again = Online();
    // The next run reads the kept step from the device and sends it without any call from the
    // test; with "Boss" from the first run that makes two rows.
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(Row("Bonus", 1).stepCount, 1);
    EXPECT_EQ(again.Finished().Count(), 0u);
    EXPECT_FALSE(DeviceSettings::HasKey("gmPlayerProgress"));
}

}  // namespace
}  // namespace TavloGM
