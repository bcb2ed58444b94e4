#pragma once
// The local service's records in one SQLite database: players (a stable id per game and device,
// with their A/B group), the progress steps they reported and every other report as the fields it
// carried. Every statement is prepared with bound parameters; nothing from a request is ever
// spliced into SQL text. Thread-safe: one connection behind a mutex.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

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
};

class ServiceDatabase {
public:
    // An empty path keeps everything in memory.
    ServiceDatabase() = default;
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const;

    // The player of this device in this game, created on its first visit with the given A/B
    // assignment (a group is chosen from the new player's id when `abTestGroups` > 0).
    std::optional<PlayerRecord> FindOrCreatePlayer(std::int32_t gameId, const std::string& deviceId,
                                                   std::int32_t abTestId, std::int32_t abTestGroups,
                                                   std::int64_t now);
    std::optional<PlayerRecord> FindPlayer(std::int32_t gameId, std::int64_t playerId);
    bool SetAdvertiserId(std::int64_t playerId, const std::string& advertiserId);
    bool SetAbTest(std::int64_t playerId, std::int32_t abTestId, std::int32_t abTestGroup);

    bool AddProgress(const std::vector<ProgressRecord>& steps, std::int64_t now);
    bool AddReport(const ReportRecord& report, std::int64_t now);

    std::vector<ProgressRecord> Progress(std::int64_t playerId);
    std::vector<ReportRecord> Reports(const std::string& endpoint);
    std::int64_t PlayerCount();

private:
    bool Exec(const char* sql, std::string& error);

    mutable std::mutex _mutex;
    sqlite3* _db = nullptr;
};

}  // namespace gmservice
