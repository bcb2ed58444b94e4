// nomfare-gm-service --port P --db FILE --config FILE [--tls-cert C --tls-key K] [--host H] [--web DIR]
// Runs the local game-management service until SIGINT or SIGTERM.

#include <signal.h>

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/log/Log.h"
#include "gm/service/GmService.h"

int main(int argc, char** argv) {
    CLI::App app{"Local game-management service for development and tests"};
    gmservice::ServiceOptions options;
    std::string configFile;
    app.add_option("--port", options.port, "port to listen on (0 picks a free one)")->required();
    app.add_option("--db", options.databasePath, "SQLite database file")->required();
    app.add_option("--config", configFile, "JSON file with the games served")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--tls-cert", options.tlsCertFile, "PEM certificate for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--tls-key", options.tlsKeyFile, "PEM private key for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--max-body", options.maxBodyBytes, "largest request body accepted, in bytes")
        ->capture_default_str();
    app.add_option("--web", options.webFolder,
                   "folder of the browser game's files, served at / beside the API")
        ->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);

    gmservice::ServiceConfig config;
    std::string error;
    if (!gmservice::ServiceConfig::FromFile(configFile, config, error)) {
        std::fprintf(stderr, "nomfare-gm-service: %s\n", error.c_str());
        return 2;
    }

    // Wait for the stop signal on this thread; the server's threads must not receive it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    gmservice::GmService service(options, std::move(config));
    if (!service.Start(error)) {
        std::fprintf(stderr, "nomfare-gm-service: %s\n", error.c_str());
        return 1;
    }
    std::printf("nomfare-gm-service: serving %s\n", service.BaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    service.Stop();
    return 0;
}
