// bench_service: simulated players against service processes on SQLite or PostgreSQL.
//
//   bench_service --backend postgres --processes 2 --players 10000 --seconds 180
//   bench_service --backend sqlite --players 2000 --seconds 60
//   bench_service --backend postgres --processes 2 --kill-at 30   # kill -9 one process, restart it
//
// With --backend postgres and no --db, a throwaway cluster is started in a temporary folder.
// Prints the requests per second held, the median and 99th percentile answer time, the service
// processes' CPU time per request, and what the database holds against what was acknowledged.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "gm/service/Schema.h"
#include "gm/service/load/LoadGenerator.h"
#include "gm/service/load/ServiceProcess.h"
#include "tests/gm/service/PostgresCluster.h"

// Sets up a database, starts the service processes on it, runs the load, then checks the stored
// data. The exit code is 0 only when the check passes and no player id mismatched, so a script can
// rely on it.
int main(int argc, char** argv) {
    CLI::App app{"Load and fault runs against the game-management service"};
    std::string backend = "postgres";
    std::string db;
    int processes = 1;
    int pool = 8;
    double killAt = 0;
    gmservice::load::LoadOptions options;
    options.secretKey = "bench-secret";
    // The process id keeps the run id and the temporary folder apart from those of another run
    // going on at the same time.
    options.runId = fmt::format("b{}", ::getpid());
    app.add_option("--backend", backend, "sqlite or postgres")->check(CLI::IsMember({"sqlite", "postgres"}));
    app.add_option("--db", db, "an existing database (a PostgreSQL URL or a SQLite file)");
    app.add_option("--processes", processes, "service processes")->check(CLI::Range(1, 64));
    app.add_option("--db-pool", pool, "connections per process to PostgreSQL")->check(CLI::Range(1, 200));
    app.add_option("--players", options.players, "simulated players")->capture_default_str();
    app.add_option("--seconds", options.seconds, "length of the run")->capture_default_str();
    app.add_option("--interval", options.reportIntervalSeconds, "seconds between a player's reports")
        ->capture_default_str();
    app.add_option("--threads", options.threads, "client threads")->capture_default_str();
    app.add_option("--kill-at", killAt,
                   "kill -9 the first process this many seconds in, restart it 2 s later");
    // Returns from main on a bad option or on --help, before any folder or process has been
    // created.
    CLI11_PARSE(app, argc, argv);

    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nomfare-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    // Declared before the services so that it is destroyed after them: on every return path the
    // processes go first and the cluster they use goes last.
    std::unique_ptr<gmtest::PostgresCluster> cluster;
    // An explicit --db wins over both branches; --backend then only labels the printed result.
    // Without it, PostgreSQL gets a fresh cluster and SQLite a file in the temporary folder.
    if (db.empty() && backend == "postgres") {
        cluster = std::make_unique<gmtest::PostgresCluster>();
        if (!cluster->Ok()) {
            std::fprintf(stderr, "bench_service: %s\n", cluster->Reason().c_str());
            return 1;
        }
        db = cluster->CreateDatabase();
    } else if (db.empty()) {
        db = (folder / "bench.db").string();
    }
    const std::string config = (folder / "config.json").string();
    // Doubled braces are literal braces to fmt. The stream is a temporary, so the file is flushed
    // and closed at the end of this statement, before any service reads it.
    std::ofstream(config) << fmt::format(R"({{"games":[{{"gameId":{},"secretKey":"{}"}}]}})", options.gameId,
                                         options.secretKey);

    std::vector<std::unique_ptr<gmservice::load::ServiceProcess>> services;
    std::vector<gmservice::load::Endpoint> endpoints;
    for (int i = 0; i < processes; ++i) {
        // All processes get the same database and config, so they act as several front ends to one
        // store.
        services.push_back(std::make_unique<gmservice::load::ServiceProcess>(
            NOMFARE_GM_SERVICE,
            std::vector<std::string>{"--db", db, "--config", config, "--rate-limit", "0", "--no-access-log",
                                     "--workers", "512", "--db-pool", std::to_string(pool)}));
        std::string error;
        if (!services.back()->Start(error)) {
            std::fprintf(stderr, "bench_service: %s\n", error.c_str());
            return 1;
        }
        // The port is asked for only after Start has succeeded. Endpoints keep the order of the
        // services.
        endpoints.push_back({"127.0.0.1", services.back()->Port()});
    }
    // CPU time used up to here is subtracted later, so starting the processes is not charged to
    // the requests.
    double cpuBefore = 0;
    for (const auto& service : services)
        cpuBefore += service->CpuSeconds();

    gmservice::load::LoadGenerator generator(options, endpoints);
    bool killed = false;
    bool restarted = false;
    const auto report = generator.Run([&](double elapsed) {
        // The flags make each event happen once, at the first callback past its time: --kill-at 30
        // kills at about 30 s and restarts at about 32 s. A failed restart leaves the flag false,
        // so the next callback tries again. The default of 0 disables both.
        if (killAt > 0 && !killed && elapsed >= killAt) {
            services[0]->Kill();
            killed = true;
            std::printf("killed process 1 at %.1f s\n", elapsed);
        }
        if (killed && !restarted && elapsed >= killAt + 2) {
            std::string error;
            restarted = services[0]->Start(error);
            std::printf("restarted process 1 at %.1f s%s\n", elapsed,
                        restarted ? "" : (" FAILED: " + error).c_str());
        }
        return true;
    });
    double cpuAfter = 0;
    for (const auto& service : services)
        cpuAfter += service->CpuSeconds();

    std::printf("%s, %d process(es), %d players, interval %.1f s\n", backend.c_str(), processes,
                options.players, options.reportIntervalSeconds);
    std::printf("%s\n", report.Summary().c_str());
    // Left out after a kill, because the readings before and after would come from different
    // processes. As an example, 12 CPU seconds over 60,000 requests print as 200 us.
    if (!killed && report.requests > 0) {
        std::printf("service CPU per request: %.1f us (%.2f CPU seconds)\n",
                    (cpuAfter - cpuBefore) * 1e6 / static_cast<double>(report.requests),
                    cpuAfter - cpuBefore);
    }
    std::string error;
    // Opened directly, not through a service, so the check sees what was really stored.
    auto database = gmservice::OpenSqlDatabase(db, 2, error);
    if (!database) {
        std::fprintf(stderr, "bench_service: %s\n", error.c_str());
        return 1;
    }
    const auto verified = generator.Verify(*database);
    std::printf("%s\n", verified.Summary().c_str());
    // Processes and database handle are let go before the folder is deleted, since the config and
    // the default SQLite file live in it.
    services.clear();
    database.reset();
    std::filesystem::remove_all(folder);
    return verified.Ok() && report.playerIdMismatches == 0 ? 0 : 1;
}
