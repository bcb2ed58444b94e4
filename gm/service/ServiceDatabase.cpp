/*
 * Stores and reads back players, progress steps and reports through one shared `_db` handle, which
 * stays null until Open or Attach fills it. The methods that touch records check it first. Writes
 * of several statements run in a transaction whose callback may run again after a conflict, so
 * nothing may pile up outside the database between runs. Reads map cells to fields by position, so
 * the SQL column lists and the reading code have to agree. Trouble reaches the caller as false,
 * nullopt, an empty list or 0.
 */
#include "gm/service/ServiceDatabase.h"

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "gm/service/Schema.h"

namespace gmservice {
namespace {

// ReadPlayer takes these by position, 0 to 6, so a column added or moved here has to change there
// too. The lookup and the RETURNING clause share the list and so yield the same layout.
constexpr const char* kPlayerColumns =
    "player_id, game_id, device_id, ab_test_id, ab_test_group, advertiser_id, init_count";

PlayerRecord ReadPlayer(const SqlRow& row) {
    PlayerRecord player;
    player.playerId = row.Int(0);
    player.gameId = static_cast<std::int32_t>(row.Int(1));
    player.deviceId = row.Text(2);
    player.abTestId = static_cast<std::int32_t>(row.Int(3));
    player.abTestGroup = static_cast<std::int32_t>(row.Int(4));
    player.advertiserId = row.Text(5);
    player.initCount = row.Int(6);
    return player;
}

// `what` completes "Cannot ...", so callers pass a verb phrase such as "look up a player". Those
// callers return no reason themselves, which leaves the log as the place to find it.
void LogFailure(const char* what, const std::string& error) {
    engine::Log::Errorf("[GmService] Cannot {}: {}", what, error);
}

}  // namespace

// The new database reaches `_db` only once its schema is ready, so a failed Open leaves a handle
// held before untouched. The 4 limits a PostgreSQL pool; the SQLite path does not use it.
bool ServiceDatabase::Open(const std::string& target, std::string& error) {
    auto database = OpenSqlDatabase(target, 4, error);
    if (!database || !PrepareSchema(*database, error))
        return false;
    _db = std::move(database);
    return true;
}

// Insert, optional A/B assignment and visit count share one transaction, so other connections
// never see a new player still waiting for its group. A returning device keeps the group it has,
// even when a different `abTestId` is passed.
std::optional<PlayerRecord> ServiceDatabase::FindOrCreatePlayer(std::int32_t gameId,
                                                                const std::string& deviceId,
                                                                std::int32_t abTestId,
                                                                std::int32_t abTestGroups, std::int64_t now) {
    if (!_db)
        return std::nullopt;
    // Filled from inside the callback. A rerun overwrites it, and when the commit fails the `ok`
    // check below discards it.
    std::optional<PlayerRecord> player;
    std::string error;
    const bool ok = _db->Transaction(
        [&](SqlSession& session, std::string& why) {
            // The unique key decides: of two initialisations at once, one inserts and the other
            // finds the row (waiting for the first to commit when it has to).
            SqlResult inserted;
            if (!session.Run("INSERT INTO players (game_id, device_id, created_at, last_seen_at) VALUES ($1, "
                             "$2, $3, $3) ON CONFLICT (game_id, device_id) DO NOTHING RETURNING player_id",
                             {std::int64_t{gameId}, deviceId, now}, inserted, why)) {
                return false;
            }
            // DO NOTHING returns no row on a conflict, so a row here means this call created the
            // player. An `abTestId` of 0 means no assignment, and the group check also keeps the
            // modulo below from dividing by zero.
            if (!inserted.rows.empty() && abTestId != 0 && abTestGroups > 0) {
                const std::int64_t id = inserted.rows[0].Int(0);
                // The group is the id modulo the group count: player 17 with 4 groups lands in
                // group 1, and positive ids give groups 0 to 3.
                if (!session.Run(
                        "UPDATE players SET ab_test_id = $1, ab_test_group = $2 WHERE player_id = $3",
                        {std::int64_t{abTestId}, id % abTestGroups, id}, why)) {
                    return false;
                }
            }
            SqlResult touched;
            // Runs for new and known players alike, so the first visit is counted too. RETURNING
            // gives the row as it stands after both updates, without a separate read.
            if (!session.Run(fmt::format("UPDATE players SET last_seen_at = $1, init_count = init_count + 1 "
                                         "WHERE game_id = $2 AND device_id = $3 RETURNING {}",
                                         kPlayerColumns),
                             {now, std::int64_t{gameId}, deviceId}, touched, why)) {
                return false;
            }
            if (touched.rows.empty()) {
                why = "the player row is missing";
                return false;
            }
            player = ReadPlayer(touched.rows[0]);
            return true;
        },
        error);
    if (!ok) {
        LogFailure("store a player", error);
        return std::nullopt;
    }
    return player;
}

// The game must match as well as the id, so a player of another game is not found. Nullopt covers
// a closed database, a failed query and no match; the failed query is logged.
std::optional<PlayerRecord> ServiceDatabase::FindPlayer(std::int32_t gameId, std::int64_t playerId) {
    if (!_db)
        return std::nullopt;
    SqlResult result;
    std::string error;
    if (!_db->Run(fmt::format("SELECT {} FROM players WHERE game_id = $1 AND player_id = $2", kPlayerColumns),
                  {std::int64_t{gameId}, playerId}, result, error)) {
        LogFailure("look up a player", error);
        return std::nullopt;
    }
    if (result.rows.empty())
        return std::nullopt;
    return ReadPlayer(result.rows[0]);
}

// An id that matches no player updates nothing and still returns true, since the statement itself
// succeeded.
bool ServiceDatabase::SetAdvertiserId(std::int64_t playerId, const std::string& advertiserId) {
    std::string error;
    return _db && _db->Run("UPDATE players SET advertiser_id = $1 WHERE player_id = $2",
                           {advertiserId, playerId}, error);
}

// Replaces whatever assignment the player had and stores the group as given, unlike
// FindOrCreatePlayer, which derives it from the id.
bool ServiceDatabase::SetAbTest(std::int64_t playerId, std::int32_t abTestId, std::int32_t abTestGroup) {
    std::string error;
    return _db && _db->Run("UPDATE players SET ab_test_id = $1, ab_test_group = $2 WHERE player_id = $3",
                           {std::int64_t{abTestId}, std::int64_t{abTestGroup}, playerId}, error);
}

// All steps are stored or none, each stamped with the same `now`. An empty list commits an empty
// transaction and returns true.
bool ServiceDatabase::AddProgress(const std::vector<ProgressRecord>& steps, std::int64_t now) {
    if (!_db)
        return false;
    std::string error;
    const bool ok = _db->Transaction(
        [&](SqlSession& session, std::string& why) {
            for (const ProgressRecord& step : steps) {
                if (!session.Run(
                        "INSERT INTO progress (player_id, step_name, step_count, step_duration, status, "
                        "received_at) VALUES ($1, $2, $3, $4, $5, $6)",
                        {step.playerId, step.stepName, step.stepCount, step.stepDuration, step.status, now},
                        why)) {
                    return false;
                }
            }
            return true;
        },
        error);
    if (!ok)
        LogFailure("store progress", error);
    return ok;
}

bool ServiceDatabase::AddReport(const ReportRecord& report, std::int64_t now) {
    if (!_db)
        return false;
    std::string error;
    // A keyed report that repeats hits DO NOTHING, which counts as success and keeps the fields
    // stored first. An empty key takes the plain insert, which has no conflict clause.
    const bool ok =
        report.key.empty()
            ? _db->Run(
                  "INSERT INTO reports (game_id, endpoint, player_id, fields, received_at) VALUES ($1, $2, "
                  "$3, "
                  "$4, $5)",
                  {std::int64_t{report.gameId}, report.endpoint, report.playerId, report.fieldsJson, now},
                  error)
            : _db->Run(
                  "INSERT INTO reports (game_id, endpoint, player_id, fields, received_at, report_key) "
                  "VALUES "
                  "($1, $2, $3, $4, $5, $6) ON CONFLICT (game_id, endpoint, report_key) DO NOTHING",
                  {std::int64_t{report.gameId}, report.endpoint, report.playerId, report.fieldsJson, now,
                   report.key},
                  error);
    if (!ok)
        LogFailure("store a report", error);
    return ok;
}

// Steps come back in the order of their row ids. The selected columns follow the field order of
// ProgressRecord, which the brace initialisation relies on. An empty list can also mean a closed
// database or a failed query.
std::vector<ProgressRecord> ServiceDatabase::Progress(std::int64_t playerId) {
    std::vector<ProgressRecord> rows;
    SqlResult result;
    std::string error;
    if (!_db ||
        !_db->Run("SELECT player_id, step_name, step_count, step_duration, status FROM progress WHERE "
                  "player_id = $1 ORDER BY id",
                  {playerId}, result, error)) {
        return rows;
    }
    for (const SqlRow& row : result.rows)
        rows.push_back(ProgressRecord{row.Int(0), row.Text(1), row.Int(2), row.Int(3), row.Int(4)});
    return rows;
}

std::vector<ReportRecord> ServiceDatabase::Reports(const std::string& endpoint) {
    std::vector<ReportRecord> rows;
    SqlResult result;
    std::string error;
    if (!_db ||
        !_db->Run("SELECT game_id, endpoint, player_id, fields, report_key FROM reports WHERE endpoint = $1 "
                  "ORDER BY id",
                  {endpoint}, result, error)) {
        return rows;
    }
    for (const SqlRow& row : result.rows) {
        // Text turns a NULL `report_key` into an empty string, the same value that marks a report
        // without a key.
        rows.push_back(ReportRecord{static_cast<std::int32_t>(row.Int(0)), row.Text(1), row.Int(2),
                                    row.Text(3), row.Text(4)});
    }
    return rows;
}

// Zero stands for an empty table as well as for a closed database or a failed query.
std::int64_t ServiceDatabase::PlayerCount() {
    SqlResult result;
    std::string error;
    if (!_db || !_db->Run("SELECT COUNT(*) FROM players", {}, result, error) || result.rows.empty())
        return 0;
    return result.rows[0].Int(0);
}

}  // namespace gmservice
