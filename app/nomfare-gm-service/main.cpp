// nomfare-gm-service --port P --db FILE|postgresql://… --config FILE [--secret-file S]
//                    [--tls-cert C --tls-key K] [--host H] [--web DIR] [limits and pool sizes, see --help]
// Runs the game-management service until SIGINT or SIGTERM, then finishes the requests in flight
// and exits. On a PostgreSQL database several processes may serve side by side. A configuration
// that lists a game without its secret key (as the game's shipped content/gm-service.json does)
// takes the secret from --secret-file, so the secret never has to be written into a file that is
// shared. With --web DIR it also serves a folder of web files (the browser build of the game) at /
// beside the API.

#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/base/ReadFile.h"
#include "engine/base/Version.h"
#include "engine/log/Log.h"
#include "gm/service/GmService.h"

namespace {

// The secret key kept in `path`: its first line, without trailing white space.
bool ReadSecret(const std::string& path, std::string& secret, std::string& error) {
    const std::optional<std::string> text = engine::ReadFile(path, 4096);
    if (!text) {
        error = "cannot read the secret key file '" + path + "'";
        return false;
    }
    secret = text->substr(0, text->find('\n'));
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
    app.set_version_flag("--version", engine::VersionLine("nomfare-gm-service"),
                         "Print the program's version and exit");
    gmservice::ServiceOptions options;
    std::string configFile;
    std::string secretFile;
    app.add_option("--port", options.port, "port to listen on (0 picks a free one)")->required();
    app.add_option("--db", options.databasePath,
                   "SQLite database file, or a PostgreSQL URL (postgresql://user@host:port/database)")
        ->required();
    app.add_option("--db-pool", options.databasePoolSize, "connections to a PostgreSQL database")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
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
    app.add_option("--workers", options.workers, "connections served at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    app.add_option("--read-timeout", options.readTimeoutSeconds,
                   "seconds a client may pause in the middle of a request")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--idle-timeout", options.idleTimeoutSeconds,
                   "seconds a kept-alive connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--keep-alive-max", options.keepAliveMaxRequests, "requests served on one connection")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    options.rateLimitPerSecond = 50;
    options.rateLimitBurst = 200;
    app.add_option("--rate-limit", options.rateLimitPerSecond,
                   "requests per second from one client address (0: unlimited)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--rate-burst", options.rateLimitBurst, "requests one client address may send at once")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    bool quiet = false;
    app.add_flag("--no-access-log", quiet, "leave out the line per request");
    app.add_option("--web", options.webFolder,
                   "folder of the browser game's files, served at / beside the API")
        ->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);
    options.accessLog = !quiet;
    // Nothing reads the request record in a deployed service.
    options.requestLogBytes = 0;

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
