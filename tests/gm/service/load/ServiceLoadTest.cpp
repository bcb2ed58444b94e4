// Two service processes on one PostgreSQL database under a few hundred simulated players, one of
// them killed outright in the middle and started again: the players carry on against the other,
// and the database holds everything the service acknowledged, once.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "gm/service/load/LoadGenerator.h"
#include "gm/service/load/ServiceProcess.h"
#include "tests/gm/service/PostgresCluster.h"

namespace gmservice::load {
namespace {

TEST(ServiceLoadTest, PlayersKeepEverythingAcknowledgedWhenOneOfTwoProcessesIsKilled) {
    gmtest::PostgresCluster cluster;
    if (!cluster.Ok())
        GTEST_SKIP() << cluster.Reason();
    const std::string db = cluster.CreateDatabase();
    ASSERT_FALSE(db.empty());
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nomfare-load-{}", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string config = (folder / "config.json").string();
    std::ofstream(config) << R"({"games":[{"gameId":1001,"secretKey":"load-secret"}]})";

    std::vector<std::unique_ptr<ServiceProcess>> services;
    std::vector<Endpoint> endpoints;
    for (int i = 0; i < 2; ++i) {
        services.push_back(std::make_unique<ServiceProcess>(
            NOMFARE_GM_SERVICE, std::vector<std::string>{"--db", db, "--config", config, "--rate-limit", "0",
                                                         "--no-access-log", "--db-pool", "4"}));
        std::string error;
        ASSERT_TRUE(services.back()->Start(error)) << error;
        endpoints.push_back({"127.0.0.1", services.back()->Port()});
    }

    LoadOptions options;
    options.players = 300;
    options.seconds = 16;
    options.reportIntervalSeconds = 2;
    options.threads = 8;
    options.secretKey = "load-secret";
    options.runId = "ci";
    LoadGenerator generator(options, endpoints);
    // The kill and the restart follow the run's clock, which only decides when they happen: what
    // is checked afterwards holds whenever they fall.
    bool killed = false;
    bool restarted = false;
    std::string restartError;
    const LoadReport report = generator.Run([&](double elapsed) {
        if (!killed && elapsed >= 5) {
            services[0]->Kill();
            killed = true;
        }
        if (killed && !restarted && elapsed >= 8)
            restarted = services[0]->Start(restartError);
        return !restarted;
    });
    EXPECT_TRUE(killed);
    EXPECT_TRUE(restarted) << restartError;
    SCOPED_TRACE(report.Summary());
    EXPECT_EQ(report.playersInitialised, options.players);
    EXPECT_GT(report.slicesAcknowledged, options.players);
    EXPECT_EQ(report.gaveUp, 0);
    EXPECT_EQ(report.playerIdMismatches, 0);
    // No answer at all from the killed process, and otherwise success: never an error answer.
    for (const auto& [status, count] : report.statuses)
        EXPECT_TRUE(status == 200 || status == 0) << status << " x" << count;

    // The restarted process serves again.
    EXPECT_EQ(services[0]->Stop(), 0);
    EXPECT_EQ(services[1]->Stop(), 0);
    std::string error;
    auto database = OpenSqlDatabase(db, 1, error);
    ASSERT_TRUE(database) << error;
    const VerifyReport verified = generator.Verify(*database);
    std::printf("%s\n%s\n", report.Summary().c_str(), verified.Summary().c_str());
    EXPECT_TRUE(verified.Ok()) << verified.Summary();
    EXPECT_GE(verified.progressRows, report.progressAcknowledged);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gmservice::load
