// The shipped game's start-up (as `nomfare` runs it) played by the bot for two levels, then a
// second run on the same data folder; once against the service the game starts in-process with the
// shipped configuration, once against a standalone nomfare-gm-service with the same configuration
// over HTTPS. Afterwards the service's database, the SDK journal and the device's stored settings
// show what arrived.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/nomfare/GameApp.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "game/stats/PlayerStats.h"
#include "gm/service/ServiceConfig.h"
#include "tests/app/FreshGameData.h"
#include "tests/app/nomfare/RunRecords.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/gm/TestCertificates.h"

namespace {

namespace fs = std::filesystem;
using runrecords::JournalArgs;
using runrecords::Query;
using runrecords::Rows;
using runrecords::Seen;

const fs::path kShippedConfig = "content/gm-service.json";

std::vector<std::string> Strings(std::initializer_list<const char*> items) {
    return {items.begin(), items.end()};
}

// The service's session slices: key to seconds.
std::map<std::string, int> SessionsOf(const Rows& rows) {
    std::map<std::string, int> sessions;
    for (const auto& row : rows)
        sessions[row[0]] = std::stoi(row[1]);
    return sessions;
}

// The slices for a failure's message: "key=seconds" each.
std::string Describe(const std::map<std::string, int>& slices) {
    std::string text;
    for (const auto& [key, seconds] : slices)
        text += fmt::format("{}{}={}", text.empty() ? "" : ", ", key, seconds);
    return "{" + text + "}";
}

// The slices the service holds and those the device still queues, each once: a slice whose answer
// the quit cut off is in both, and the next start sends it again.
std::map<std::string, int> Together(std::map<std::string, int> arrived,
                                    const std::map<std::string, int>& queued) {
    arrived.insert(queued.begin(), queued.end());
    return arrived;
}

int Total(const std::map<std::string, int>& slices) {
    return std::accumulate(slices.begin(), slices.end(), 0,
                           [](int sum, const auto& slice) { return sum + slice.second; });
}

// The slices still queued on the device (kept until the service accepts them): key to seconds.
std::map<std::string, int> QueuedOnDevice(const fs::path& dataFolder) {
    std::map<std::string, int> queued;
    const auto queue = engine::ParseJson(runrecords::StoredSetting(dataFolder, "gmSentImpressionData"));
    if (const engine::Json* list = queue ? engine::JsonFind(*queue, "impressionDataList") : nullptr) {
        for (const engine::Json& slice : *list)
            queued[engine::JsonGetString(slice, "k")] = static_cast<int>(engine::JsonGetInt(slice, "d"));
    }
    return queued;
}

// The standalone service, started as a developer would: the shipped configuration, the secret in a
// file of its own, HTTPS with a certificate of a throwaway authority.
class StandaloneService {
public:
    StandaloneService(const fs::path& folder, const gmtest::TestCertificates& certificates,
                      const std::string& secret) {
        const fs::path secretFile = folder / "gm-secret";
        std::ofstream(secretFile) << secret << "\n";
        fs::permissions(secretFile, fs::perms::owner_read | fs::perms::owner_write);
        int out[2];
        if (::pipe(out) != 0)
            return;
        const std::vector<std::string> args = {NOMFARE_GM_SERVICE_EXE,
                                               "--port",
                                               "0",
                                               "--db",
                                               (folder / "gm-service.db").string(),
                                               "--config",
                                               kShippedConfig.string(),
                                               "--secret-file",
                                               secretFile.string(),
                                               "--tls-cert",
                                               certificates.CertFile(),
                                               "--tls-key",
                                               certificates.KeyFile()};
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Its first line names the address it serves: "nomfare-gm-service: serving https://...".
        FILE* stream = ::fdopen(out[0], "r");
        char line[512] = {};
        if (stream && std::fgets(line, sizeof line, stream)) {
            const std::string text(line);
            const std::size_t at = text.find("https://");
            if (at != std::string::npos)
                _url = text.substr(at, text.find_first_of("\r\n", at) - at);
        }
        if (stream)
            std::fclose(stream);
    }
    ~StandaloneService() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    StandaloneService(const StandaloneService&) = delete;
    StandaloneService& operator=(const StandaloneService&) = delete;

    const std::string& Url() const { return _url; }

private:
    pid_t _pid = -1;
    std::string _url;
};

class WhatARunSendsTest : public apptest::FreshGameData<> {
protected:
    void SetUp() override { config = runrecords::ReadJsonFile(kShippedConfig)["games"][0]; }

    nomfare::GameOptions Options(int levels) const {
        nomfare::GameOptions options;
        options.headless = true;
        options.autoplay = true;
        options.levels = levels;
        options.frames = 60000;  // a guard only: the level bound ends the run
        options.dataDir = data.Path().string();
        options.deploymentFile = deploymentFile;
        return options;
    }

    fs::path Database() const { return serviceFolder / "gm-service.db"; }

    // Both runs and what each of them must have left; `database` is the service's.
    void PlayTwoRunsAndCheckWhatArrived() {
        // The first run: two levels on a fresh device.
        Seen first;
        ASSERT_EQ(runrecords::RunAndWatch(Options(2), first), 0);
        ASSERT_FALSE(first.timedOut);
        const auto firstJournal = runrecords::Journal(data.Path());

        const Rows players =
            Query(Database(), "SELECT player_id, ab_test_id, ab_test_group, init_count FROM players");
        ASSERT_EQ(players.size(), 1u);
        const std::string playerId = players[0][0];
        EXPECT_EQ(players[0][3], "1") << "the client initialised once";
        EXPECT_EQ(first.playerIdText, playerId) << "the debug options show the player id";
        // The A/B test of the configuration: the service assigned a group and the client holds it.
        EXPECT_EQ(players[0][1], std::to_string(config["abTest"]["id"].get<int>()));
        EXPECT_EQ(first.abTestId, std::stoi(players[0][1]));
        EXPECT_EQ(first.abTestGroup, std::stoi(players[0][2]));
        // The remote settings the device keeps are the configuration's.
        EXPECT_EQ(engine::ParseJson(runrecords::StoredSetting(data.Path(), "settings")).value_or(nullptr),
                  config["settings"]);

        // Progress: the first start, then a step per full belly, numbered on across levels.
        ASSERT_GT(first.fullBellies, 0);
        std::vector<std::string> steps = {"GameStart|1|1"};
        for (int i = 1; i <= first.fullBellies; ++i)
            steps.push_back(fmt::format("L{:03}|1|1", i));
        const std::string progressQuery =
            "SELECT step_name || '|' || step_count || '|' || status FROM progress ORDER BY id";
        Rows rows = Query(Database(), progressQuery);
        std::vector<std::string> arrived;
        for (const auto& row : rows)
            arrived.push_back(row[0]);
        EXPECT_EQ(arrived, steps);

        // Sessions: the periodic slices arrived; the slice the quit ended is queued on the device
        // for the next start. Together they are the run's active time.
        const std::string sessionQuery = "SELECT session_key, duration, times_received FROM sessions";
        const auto firstSlices = SessionsOf(Query(Database(), sessionQuery));
        const auto firstQueued = QueuedOnDevice(data.Path());
        EXPECT_GE(Total(firstSlices), 30) << "at least one periodic slice";
        ASSERT_GE(first.gateOpenedAt, 0);
        // A slice still on its way when the run quit (a slow machine) makes the quit's seconds wait
        // in storage instead of in a queued slice; either way none is lost.
        const int waiting = runrecords::StoredInt(data.Path(), "gmSessionDuration", -1);
        EXPECT_GE(waiting, 0);
        EXPECT_LE(waiting, 30);
        EXPECT_NEAR(Total(Together(firstSlices, firstQueued)) + waiting, first.ActiveSeconds(), 1.0)
            << "arrived " << Describe(firstSlices) << ", queued " << Describe(firstQueued) << ", waiting "
            << waiting;

        // The attribution data, once; no live tune without frames drawn.
        const std::string attributionQuery =
            "SELECT fields FROM reports WHERE endpoint = 'updatePlayerAppsFlyerAttributes'";
        const Rows attribution = Query(Database(), attributionQuery);
        EXPECT_EQ(attribution.size(), 1u);
        if (!attribution.empty()) {
            const auto fields = engine::ParseJson(attribution[0][0]).value_or(nullptr);
            const auto conversion = engine::ParseJson(engine::JsonGetString(fields, "conversionData"));
            EXPECT_EQ(engine::JsonGetString(conversion.value_or(nullptr), "af_status"), "Organic");
        }
        const std::string performanceQuery = "SELECT fields FROM reports WHERE endpoint = 'performance'";
        EXPECT_TRUE(Query(Database(), performanceQuery).empty());
        EXPECT_EQ(runrecords::StoredSetting(data.Path(), "qualitySetting"), "");

        // The analytics SDKs, and the attribution service's own events.
        EXPECT_EQ(JournalArgs(firstJournal, "GameAnalytics", "SetCustomId", "customId"),
                  std::vector<std::string>{playerId});
        EXPECT_EQ(JournalArgs(firstJournal, "GameAnalytics", "Initialize", "customId"),
                  std::vector<std::string>{playerId});
        EXPECT_EQ(JournalArgs(firstJournal, "GameAnalytics", "NewDesignEvent", "eventId"),
                  Strings({"FirstOpen", "FirstLevelCompleted"}));
        EXPECT_EQ(JournalArgs(firstJournal, "EngineAnalytics", "CustomEvent", "eventName"),
                  Strings({"FirstOpen", "FirstLevelCompleted"}));
        EXPECT_EQ(JournalArgs(firstJournal, "Attribution", "SendEvent", "eventName"),
                  Strings({"FirstSession", "level_reached_2", "level_reached_3"}));

        // The second run on the same device: one level more, and only what is new.
        Seen second;
        ASSERT_EQ(runrecords::RunAndWatch(Options(1), second), 0);
        ASSERT_FALSE(second.timedOut);
        const auto journal = runrecords::Journal(data.Path());
        const std::vector<engine::Json> secondJournal(journal.begin() + firstJournal.size(), journal.end());

        const Rows again = Query(Database(), "SELECT player_id, init_count FROM players");
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0][0], playerId) << "the same player";
        EXPECT_EQ(again[0][1], "2") << "one more initialisation";
        EXPECT_EQ(second.playerIdText, playerId);

        for (int i = 1; i <= second.fullBellies; ++i)
            steps.push_back(fmt::format("L{:03}|1|1", first.fullBellies + i));
        arrived.clear();
        for (const auto& row : Query(Database(), progressQuery))
            arrived.push_back(row[0]);
        EXPECT_EQ(arrived, steps) << "the first run's steps once, then the new ones";

        const auto slices = SessionsOf(Query(Database(), sessionQuery));
        const auto secondQueued = QueuedOnDevice(data.Path());
        int firstRunSeconds = 0;
        int secondRunSeconds = 0;
        for (const auto& [key, seconds] : Together(slices, secondQueued)) {
            const bool ofFirstRun = firstSlices.count(key) || firstQueued.count(key);
            (ofFirstRun ? firstRunSeconds : secondRunSeconds) += seconds;
        }
        EXPECT_NEAR(firstRunSeconds + waiting, first.ActiveSeconds(), 1.0)
            << "the quit's slice arrived at the next start";
        // The seconds that waited in storage went out with the second run's first slice.
        const int waitingAgain = runrecords::StoredInt(data.Path(), "gmSessionDuration", -1);
        EXPECT_NEAR(secondRunSeconds - waiting + waitingAgain, second.ActiveSeconds(), 1.0)
            << "arrived " << Describe(slices) << ", queued " << Describe(secondQueued) << ", first run's "
            << Describe(firstSlices) << " and " << Describe(firstQueued) << ", waiting " << waiting
            << " then " << waitingAgain;
        for (const auto& row : Query(Database(), sessionQuery))
            // Once; twice only for a slice whose answer the quit cut off, which the next start sends
            // again (the service keeps it once, by its key).
            EXPECT_TRUE(row[2] == "1" || row[2] == "2")
                << "slice " << row[0] << " was sent " << row[2] << " times";

        EXPECT_EQ(Query(Database(), attributionQuery).size(), 1u) << "attribution is sent once per install";
        EXPECT_TRUE(Query(Database(), performanceQuery).empty());
        EXPECT_EQ(JournalArgs(secondJournal, "GameAnalytics", "Initialize", "customId"),
                  std::vector<std::string>{playerId});
        EXPECT_TRUE(JournalArgs(secondJournal, "GameAnalytics", "NewDesignEvent", "eventId").empty())
            << "the first open and the first level are reported once";
        EXPECT_EQ(JournalArgs(secondJournal, "Attribution", "SendEvent", "eventName"),
                  Strings({"level_reached_4"}));
    }

    engine::Json config;
    engine::testing::TempFolder data;
    fs::path serviceFolder = data.Path();
    std::string deploymentFile;
};

TEST_F(WhatARunSendsTest, TheBuiltInServiceGetsEachRunsProgressSessionsAndEvents) {
    PlayTwoRunsAndCheckWhatArrived();
}

TEST_F(WhatARunSendsTest, AStandaloneServiceOverHttpsWithTheShippedConfigurationGetsTheSame) {
    gmservice::ServiceConfig parsed;
    std::string error;
    EXPECT_FALSE(gmservice::ServiceConfig::FromFile(kShippedConfig.string(), parsed, error))
        << "the shipped configuration holds no secret key";

    gmtest::TestCertificates certificates;
    ASSERT_TRUE(certificates.Ok());
    engine::testing::TempFolder service;
    serviceFolder = service.Path();
    std::random_device device;
    const std::string secret = fmt::format("{:08x}{:08x}{:08x}", device(), device(), device());
    StandaloneService standalone(serviceFolder, certificates, secret);
    ASSERT_EQ(standalone.Url().rfind("https://127.0.0.1:", 0), 0u) << standalone.Url();

    engine::Json deployment = engine::Json::object();
    deployment["serviceUrl"] = standalone.Url();
    deployment["gameId"] = config["gameId"];
    deployment["secretKey"] = secret;
    deployment["extraCaFile"] = certificates.CaFile();
    deploymentFile = (service.Path() / "deployment.json").string();
    std::ofstream(deploymentFile) << engine::DumpJson(deployment);

    PlayTwoRunsAndCheckWhatArrived();
    EXPECT_FALSE(fs::exists(data.Path() / "gm-service.db")) << "no service was started in-process";
}

}  // namespace
