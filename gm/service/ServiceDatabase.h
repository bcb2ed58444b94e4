#pragma once
// The service's records of players (a stable id per game and device, with their A/B group), the
// progress steps they reported and every other report as the fields it carried, in the service's
// SQL database (SQLite or PostgreSQL). Every value is bound; nothing from a request is ever spliced
// into SQL text. Safe to use from many threads and from several processes on one database: a
// device gets one player id however many initialise it at once (a unique key, not a read followed
// by a write).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gm/service/SqlDatabase.h"

namespace gmservice {

struct PlayerRecord {
    std::int64_t playerId = 0;
    std::int32_t gameId = 0;
    std::string deviceId;
    std::int32_t abTestId = 0;
    std::int32_t abTestGroup = 0;
    std::string advertiserId;
    std::int64_t initCount = 0;
};

struct ProgressRecord {
    std::int64_t playerId = 0;
    std::string stepName;
    std::int64_t stepCount = 0;
    std::int64_t stepDuration = 0;
    std::int64_t status = 0;
};

struct ReportRecord {
    std::int32_t gameId = 0;
    std::string endpoint;
    std::int64_t playerId = 0;
    std::string fieldsJson;  // the request's fields (without the secret key) as a JSON object
    // A report that names itself (a payment's receipt) is stored once per game, endpoint and key;
    // empty stores every report.
    std::string key;
};

class ServiceDatabase {
public:
    ServiceDatabase() = default;
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    // Opens `target` (a SQLite file, memory when empty, or a PostgreSQL URL) with its schema.
    bool Open(const std::string& target, std::string& error);
    // Keeps the records in a database already opened and prepared.
    void Attach(std::shared_ptr<SqlDatabase> database) { _db = std::move(database); }
    bool IsOpen() const { return _db != nullptr; }

    // The player of this device in this game, created on its first visit with the given A/B
    // assignment (a group is chosen from the new player's id when `abTestGroups` > 0).
    std::optional<PlayerRecord> FindOrCreatePlayer(std::int32_t gameId, const std::string& deviceId,
                                                   std::int32_t abTestId, std::int32_t abTestGroups,
                                                   std::int64_t now);
    std::optional<PlayerRecord> FindPlayer(std::int32_t gameId, std::int64_t playerId);
    bool SetAdvertiserId(std::int64_t playerId, const std::string& advertiserId);
    bool SetAbTest(std::int64_t playerId, std::int32_t abTestId, std::int32_t abTestGroup);

    bool AddProgress(const std::vector<ProgressRecord>& steps, std::int64_t now);
    // True when stored, or when a report with the same key already was.
    bool AddReport(const ReportRecord& report, std::int64_t now);

    std::vector<ProgressRecord> Progress(std::int64_t playerId);
    std::vector<ReportRecord> Reports(const std::string& endpoint);
    std::int64_t PlayerCount();

private:
    std::shared_ptr<SqlDatabase> _db;
};

}  // namespace gmservice
