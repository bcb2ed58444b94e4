#pragma once
// The local service's record of session slices and the ad impressions they carried. A slice is
// stored once per game and key: the same slice arriving again (a client retrying after a lost
// answer) is counted as a repeat, not as more play time. Confirmations of accepted keys are
// counted per key. Kept in the service's SQL database with every value bound; a slice arriving at
// two service processes at once is still stored once (its unique key decides, not a read followed
// by a write), and so are its impressions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gm/service/SqlDatabase.h"

namespace gmservice {

struct SessionRecord {
    std::int32_t gameId = 0;
    std::int64_t playerId = 0;
    std::string key;
    std::int64_t duration = 0;
    std::string impressionText;      // the slice's "i" as it arrived
    std::int64_t timesReceived = 0;  // 1 + the repeats
    std::int64_t confirmations = 0;  // "updateSessionDataSuccess" requests that named the key
};

struct ImpressionRecord {
    std::int32_t gameId = 0;
    std::int64_t playerId = 0;
    std::string sessionKey;
    std::string adGroupType;
    std::string adNetwork;
    std::string adUnitFormat;
    std::int64_t watchCount = 0;
    double adRevenue = 0.0;
};

class SessionRecords {
public:
    enum class Result { Stored, Invalid, Failed };

    SessionRecords() = default;
    SessionRecords(const SessionRecords&) = delete;
    SessionRecords& operator=(const SessionRecords&) = delete;

    // Opens `target` (a SQLite file, memory when empty, or a PostgreSQL URL) with its schema.
    bool Open(const std::string& target, std::string& error);
    // Keeps the records in a database already opened and prepared.
    void Attach(std::shared_ptr<SqlDatabase> database) { _db = std::move(database); }

    // The slices of one "updateSessionData" request: a JSON object whose "impressionDataList"
    // holds {"k": key, "d": seconds, "i": impressions JSON text}, or that list alone. All or nothing: a
    // request with one bad slice stores none and says why in `error`.
    Result AddSessionData(std::int32_t gameId, std::int64_t playerId, const std::string& sessionData,
                          std::int64_t now, std::string& error);
    // The keys of one "updateSessionDataSuccess" request, joined with ",".
    Result Confirm(std::int32_t gameId, const std::string& keys, std::int64_t now, std::string& error);

    // In order of first arrival.
    std::vector<SessionRecord> Sessions();
    std::vector<ImpressionRecord> Impressions();
    // Sum of the stored slices' seconds for a player.
    std::int64_t TotalDuration(std::int64_t playerId);

private:
    std::shared_ptr<SqlDatabase> _db;
};

}  // namespace gmservice
