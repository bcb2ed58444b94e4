#include "gm/service/ServiceDatabase.h"

#include "gm/service/Sqlite.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace gmservice {
namespace {

using sqlite::Statement;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    player_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    game_id       INTEGER NOT NULL,
    device_id     TEXT NOT NULL,
    ab_test_id    INTEGER NOT NULL DEFAULT 0,
    ab_test_group INTEGER NOT NULL DEFAULT 0,
    advertiser_id TEXT NOT NULL DEFAULT '',
    created_at    INTEGER NOT NULL,
    last_seen_at  INTEGER NOT NULL,
    init_count    INTEGER NOT NULL DEFAULT 0,
    UNIQUE (game_id, device_id)
);
CREATE TABLE IF NOT EXISTS progress (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id     INTEGER NOT NULL,
    step_name     TEXT NOT NULL,
    step_count    INTEGER NOT NULL,
    step_duration INTEGER NOT NULL,
    status        INTEGER NOT NULL,
    received_at   INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS reports (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    game_id     INTEGER NOT NULL,
    endpoint    TEXT NOT NULL,
    player_id   INTEGER NOT NULL DEFAULT 0,
    fields      TEXT NOT NULL,
    received_at INTEGER NOT NULL
);
)sql";

PlayerRecord ReadPlayer(const Statement& row) {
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

const std::string kSetupText = std::string("PRAGMA journal_mode=WAL;\n") + kSchema;
const char* const kSetup = kSetupText.c_str();

constexpr const char* kPlayerColumns =
    "player_id, game_id, device_id, ab_test_id, ab_test_group, advertiser_id, init_count";

}  // namespace

ServiceDatabase::~ServiceDatabase() {
    if (_db)
        sqlite3_close(_db);
}

bool ServiceDatabase::Exec(const char* sql, std::string& error) {
    return sqlite::Exec(_db, sql, error);
}

bool ServiceDatabase::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(_mutex);
    return sqlite::Open(_db, path, kSetup, "the database", error);
}

bool ServiceDatabase::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _db != nullptr;
}

std::optional<PlayerRecord> ServiceDatabase::FindOrCreatePlayer(std::int32_t gameId,
                                                                const std::string& deviceId,
                                                                std::int32_t abTestId,
                                                                std::int32_t abTestGroups, std::int64_t now) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return std::nullopt;
    {
        Statement insert(
            _db,
            "INSERT INTO players (game_id, device_id, created_at, last_seen_at) VALUES (?1, ?2, ?3, "
            "?3) ON CONFLICT (game_id, device_id) DO NOTHING");
        insert.Bind(1, gameId).Bind(2, deviceId).Bind(3, now);
        if (insert.Step() != SQLITE_DONE)
            return std::nullopt;
        if (sqlite3_changes(_db) > 0 && abTestId != 0 && abTestGroups > 0) {
            const std::int64_t id = sqlite3_last_insert_rowid(_db);
            Statement assign(_db,
                             "UPDATE players SET ab_test_id = ?1, ab_test_group = ?2 WHERE player_id = ?3");
            assign.Bind(1, abTestId).Bind(2, id % abTestGroups).Bind(3, id);
            if (assign.Step() != SQLITE_DONE)
                return std::nullopt;
        }
    }
    Statement touch(
        _db,
        "UPDATE players SET last_seen_at = ?1, init_count = init_count + 1 WHERE game_id = ?2 AND "
        "device_id = ?3");
    touch.Bind(1, now).Bind(2, gameId).Bind(3, deviceId);
    if (touch.Step() != SQLITE_DONE)
        return std::nullopt;
    Statement select(
        _db,
        fmt::format("SELECT {} FROM players WHERE game_id = ?1 AND device_id = ?2", kPlayerColumns).c_str());
    select.Bind(1, gameId).Bind(2, deviceId);
    if (select.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadPlayer(select);
}

std::optional<PlayerRecord> ServiceDatabase::FindPlayer(std::int32_t gameId, std::int64_t playerId) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return std::nullopt;
    Statement select(
        _db,
        fmt::format("SELECT {} FROM players WHERE game_id = ?1 AND player_id = ?2", kPlayerColumns).c_str());
    select.Bind(1, gameId).Bind(2, playerId);
    if (select.Step() != SQLITE_ROW)
        return std::nullopt;
    return ReadPlayer(select);
}

bool ServiceDatabase::SetAdvertiserId(std::int64_t playerId, const std::string& advertiserId) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return false;
    Statement update(_db, "UPDATE players SET advertiser_id = ?1 WHERE player_id = ?2");
    update.Bind(1, advertiserId).Bind(2, playerId);
    return update.Step() == SQLITE_DONE;
}

bool ServiceDatabase::SetAbTest(std::int64_t playerId, std::int32_t abTestId, std::int32_t abTestGroup) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return false;
    Statement update(_db, "UPDATE players SET ab_test_id = ?1, ab_test_group = ?2 WHERE player_id = ?3");
    update.Bind(1, abTestId).Bind(2, abTestGroup).Bind(3, playerId);
    return update.Step() == SQLITE_DONE;
}

bool ServiceDatabase::AddProgress(const std::vector<ProgressRecord>& steps, std::int64_t now) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return false;
    std::string error;
    if (!Exec("BEGIN IMMEDIATE", error))
        return false;
    for (const ProgressRecord& step : steps) {
        Statement insert(_db,
                         "INSERT INTO progress (player_id, step_name, step_count, step_duration, status, "
                         "received_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.Bind(1, step.playerId)
            .Bind(2, step.stepName)
            .Bind(3, step.stepCount)
            .Bind(4, step.stepDuration)
            .Bind(5, step.status)
            .Bind(6, now);
        if (insert.Step() != SQLITE_DONE) {
            Exec("ROLLBACK", error);
            return false;
        }
    }
    return Exec("COMMIT", error);
}

bool ServiceDatabase::AddReport(const ReportRecord& report, std::int64_t now) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return false;
    Statement insert(
        _db,
        "INSERT INTO reports (game_id, endpoint, player_id, fields, received_at) VALUES (?1, ?2, ?3, "
        "?4, ?5)");
    insert.Bind(1, report.gameId)
        .Bind(2, report.endpoint)
        .Bind(3, report.playerId)
        .Bind(4, report.fieldsJson)
        .Bind(5, now);
    return insert.Step() == SQLITE_DONE;
}

std::vector<ProgressRecord> ServiceDatabase::Progress(std::int64_t playerId) {
    std::lock_guard lock(_mutex);
    std::vector<ProgressRecord> rows;
    if (!_db)
        return rows;
    Statement select(_db,
                     "SELECT player_id, step_name, step_count, step_duration, status FROM progress WHERE "
                     "player_id = ?1 ORDER BY id");
    select.Bind(1, playerId);
    while (select.Step() == SQLITE_ROW) {
        rows.push_back(
            ProgressRecord{select.Int(0), select.Text(1), select.Int(2), select.Int(3), select.Int(4)});
    }
    return rows;
}

std::vector<ReportRecord> ServiceDatabase::Reports(const std::string& endpoint) {
    std::lock_guard lock(_mutex);
    std::vector<ReportRecord> rows;
    if (!_db)
        return rows;
    Statement select(
        _db, "SELECT game_id, endpoint, player_id, fields FROM reports WHERE endpoint = ?1 ORDER BY id");
    select.Bind(1, endpoint);
    while (select.Step() == SQLITE_ROW) {
        rows.push_back(ReportRecord{static_cast<std::int32_t>(select.Int(0)), select.Text(1), select.Int(2),
                                    select.Text(3)});
    }
    return rows;
}

std::int64_t ServiceDatabase::PlayerCount() {
    std::lock_guard lock(_mutex);
    if (!_db)
        return 0;
    Statement count(_db, "SELECT COUNT(*) FROM players");
    return count.Step() == SQLITE_ROW ? count.Int(0) : 0;
}

}  // namespace gmservice
