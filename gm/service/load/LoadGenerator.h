#pragma once
// Simulated players against one or more service processes: each player initialises with its own
// device id, then every few seconds reports a progress step and a session slice (with an ad
// impression now and then). A request that fails (no connection, no answer, a 5xx) is retried
// against the next process, as a client behind a load balancer would; what the service
// acknowledged is remembered so that Verify can check the database afterwards: every
// acknowledged slice stored exactly once with its impressions, every device one player id.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gm/service/SqlDatabase.h"

namespace gmservice::load {

struct Endpoint {
    std::string host;
    int port = 0;
};

struct LoadOptions {
    int players = 100;
    double seconds = 30;               // how long the players play
    double reportIntervalSeconds = 5;  // between one player's reports
    int threads = 16;
    std::int32_t gameId = 1001;
    std::string secretKey;
    std::string runId = "run";  // part of every device id and session key of this run
    double impressionChance = 0.2;
};

struct LoadReport {
    std::int64_t requests = 0;
    std::int64_t retries = 0;
    std::map<int, std::int64_t> statuses;  // HTTP status (0: no answer) of every attempt
    double seconds = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    std::int64_t playersInitialised = 0;
    std::int64_t slicesAcknowledged = 0;
    std::int64_t impressionsAcknowledged = 0;
    std::int64_t progressAcknowledged = 0;
    std::int64_t gaveUp = 0;              // requests that failed on every process
    std::int64_t playerIdMismatches = 0;  // a device answered with two different ids
    double RequestsPerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
    std::string Summary() const;
};

struct VerifyReport {
    std::int64_t devicesWithoutOneId = 0;    // acknowledged devices not exactly once in the database
    std::int64_t slicesMissing = 0;          // acknowledged slices not in the database
    std::int64_t impressionsMismatched = 0;  // acknowledged slices with another number of impressions
    std::int64_t sliceDuplicates = 0;        // rows beyond one per key (must be 0)
    std::int64_t progressRows = 0;           // progress rows of this run's players
    bool Ok() const {
        return devicesWithoutOneId == 0 && slicesMissing == 0 && impressionsMismatched == 0 &&
               sliceDuplicates == 0;
    }
    std::string Summary() const;
};

class LoadGenerator {
public:
    LoadGenerator(LoadOptions options, std::vector<Endpoint> endpoints);

    // Plays until the time is up; `during` runs on its own thread meanwhile (a kill and restart),
    // given the seconds elapsed, called about ten times a second until it returns false.
    LoadReport Run(const std::function<bool(double)>& during = {});
    // Checks what Run acknowledged against the database.
    VerifyReport Verify(SqlDatabase& database) const;

private:
    struct Player;
    struct Outcome;
    Outcome Send(Player& player, const std::string& endpoint, const std::string& body, std::string& answer);

    LoadOptions _options;
    std::vector<Endpoint> _endpoints;
    mutable std::mutex _mutex;
    std::map<std::string, std::int64_t> _playerIds;      // device → player id
    std::map<std::string, std::int64_t> _slices;         // acknowledged slice key → impressions
    std::map<std::int64_t, std::int64_t> _progressSent;  // player id → acknowledged progress steps
};

}  // namespace gmservice::load
