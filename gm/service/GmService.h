#pragma once
// The game-management service: a real HTTP(S) server that answers every endpoint the client posts
// to, keeps players and reports in SQLite (embedded, development and tests) or PostgreSQL (several
// stateless processes on one database), takes its games from a ServiceConfig and can misbehave on
// purpose (FaultInjection). Requests are untrusted: the body size and the rate per client address
// are bounded, every field is checked, the game id and secret key must match a configured game,
// and a bad request gets a clear JSON error answer.
//
// Answers are JSON objects with "ServerReturnCode": 0 success, 2 unknown game or wrong secret key,
// 3 unknown player, 4 a missing or invalid field, 5 the service could not store the request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gm/service/FaultInjection.h"
#include "gm/service/ServiceConfig.h"
#include "gm/service/ServiceDatabase.h"
#include "gm/service/SessionRecords.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace gmservice {

// True when a Content-Type names the form media type, in any case, with or without parameters.
bool IsFormContentType(std::string_view contentType);

enum ReturnCode : int {
    Success = 0,
    NotAuthorised = 2,
    UnknownPlayer = 3,
    InvalidRequest = 4,
    StorageFailed = 5,
};

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free port
    // The records: a SQLite file (memory when empty) or a PostgreSQL URL ("postgresql://…"),
    // which several service processes may share.
    std::string databasePath;
    int databasePoolSize = 8;  // connections per process to a PostgreSQL database
    std::string tlsCertFile;   // both set: HTTPS; both empty: plain HTTP
    std::string tlsKeyFile;
    std::size_t maxBodyBytes = 256 * 1024;
    // Connections served at once (one worker thread each, started as needed); more wait in turn.
    int workers = 64;
    // A connection is closed when its client sends nothing for `readTimeoutSeconds` in the middle
    // of a request, or nothing for `idleTimeoutSeconds` between requests, and after
    // `keepAliveMaxRequests` requests.
    int readTimeoutSeconds = 5;
    int idleTimeoutSeconds = 2;
    int keepAliveMaxRequests = 100;
    // The decoded requests kept for Requests(), newest first to stay: at most this many bytes of
    // fields. 0 keeps none (what a deployed service does).
    std::size_t requestLogBytes = 8 * 1024 * 1024;
    // One line per request (endpoint, status, duration, client address; never a form value).
    bool accessLog = false;
    // Requests per second allowed from one client address, with bursts up to `rateLimitBurst`;
    // more get 429. 0 leaves the rate unlimited.
    double rateLimitPerSecond = 0;
    double rateLimitBurst = 0;
    std::string webFolder;  // a folder of web files served at "/" beside the API (empty: none)
    // Seconds since 1970-01-01 UTC, for "serverTime" and the records; the system clock by default.
    std::function<std::int64_t()> now;
};

// One request as the service decoded it, kept in memory for tests and diagnostics.
struct ReceivedRequest {
    std::string endpoint;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string contentType;
    std::string transferEncoding;
    bool hadExpect = false;
    // What the request takes in the log.
    std::size_t LogBytes() const;
    std::string Field(const std::string& name) const;
    bool HasField(const std::string& name) const;
};

class GmService {
public:
    GmService(ServiceOptions options, ServiceConfig config);
    ~GmService();
    GmService(const GmService&) = delete;
    GmService& operator=(const GmService&) = delete;

    // Opens the database, binds and starts answering on a background thread.
    bool Start(std::string& error);
    void Stop();
    bool Running() const;

    int Port() const { return _port; }
    // "http://host:port" or "https://host:port"; the client appends "/" + endpoint.
    std::string BaseUrl() const;

    FaultInjection& Faults() { return _faults; }
    ServiceDatabase& Database() { return _database; }
    // Session slices by key and the impressions they carried.
    SessionRecords& Sessions() { return _sessions; }
    // Replaces the games served (the faults of the new configuration are added).
    void SetConfig(ServiceConfig config);

    // The latest requests within `requestLogBytes`, oldest first.
    std::vector<ReceivedRequest> Requests() const;
    std::size_t RequestCount(const std::string& endpoint) const;
    void ClearRequests();

    static const std::vector<std::string>& Endpoints();

private:
    struct Answer {
        int status = 200;
        std::string body;
    };
    void Handle(const std::string& endpoint, const httplib::Request& req, httplib::Response& res,
                const std::string& body);
    void Log(const ReceivedRequest& request);
    Answer Dispatch(const std::string& endpoint, const ReceivedRequest& request);
    Answer Initialize(const GameEntry& game, const ReceivedRequest& request);
    Answer UpdatePlayerProgress(const GameEntry& game, const ReceivedRequest& request);
    Answer Report(const GameEntry& game, const std::string& endpoint, const ReceivedRequest& request);
    // False when the client at `address` has used up its rate.
    bool Admit(const std::string& address);
    // Waits the fault's delay unless the service stops first.
    void Delay(int milliseconds);
    std::int64_t Now() const;

    ServiceOptions _options;
    mutable std::mutex _configMutex;
    ServiceConfig _config;
    std::shared_ptr<SqlDatabase> _store;
    ServiceDatabase _database;
    SessionRecords _sessions;
    FaultInjection _faults;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    bool _tls = false;

    mutable std::mutex _requestsMutex;
    std::deque<ReceivedRequest> _requests;
    std::size_t _requestBytes = 0;

    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point updated;
    };
    std::mutex _rateMutex;
    std::map<std::string, Bucket> _buckets;

    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    std::atomic<bool> _stopping{false};
};

}  // namespace gmservice
