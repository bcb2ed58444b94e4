// nomfare-gm-service --port P --db FILE --config FILE [--secret-file S] [--tls-cert C --tls-key K]
// [--host H]
// Runs the local game-management service until SIGINT or SIGTERM. A configuration that lists a
// game without its secret key (as the game's shipped content/gm-service.json does) takes the secret
// from --secret-file, so the secret never has to be written into a file that is shared.

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/log/Log.h"
#include "gm/service/GmService.h"

namespace {

// The secret key kept in `path`: its first line, without trailing white space.
bool ReadSecret(const std::string& path, std::string& secret, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::getline(in, secret)) {
        error = "cannot read the secret key file '" + path + "'";
        return false;
    }
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ' || secret.back() == '\t'))
        secret.pop_back();
    if (secret.empty()) {
        error = "the secret key file '" + path + "' is empty";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Local game-management service for development and tests"};
    gmservice::ServiceOptions options;
    std::string configFile;
    std::string secretFile;
    app.add_option("--port", options.port, "port to listen on (0 picks a free one)")->required();
    app.add_option("--db", options.databasePath, "SQLite database file")->required();
    app.add_option("--config", configFile, "JSON file with the games served")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--secret-file", secretFile,
                   "file holding the secret key of the games the configuration lists without one")
        ->check(CLI::ExistingFile);
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--tls-cert", options.tlsCertFile, "PEM certificate for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--tls-key", options.tlsKeyFile, "PEM private key for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--max-body", options.maxBodyBytes, "largest request body accepted, in bytes")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    gmservice::ServiceConfig config;
    std::string error;
    std::string secret;
    if (!secretFile.empty() && !ReadSecret(secretFile, secret, error)) {
        std::fprintf(stderr, "nomfare-gm-service: %s\n", error.c_str());
        return 2;
    }
    if (!gmservice::ServiceConfig::FromFile(configFile, config, error, secret)) {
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
