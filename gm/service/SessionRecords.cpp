#include "gm/service/SessionRecords.h"

#include "gm/service/Sqlite.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "engine/json/Json.h"
#include "engine/log/Log.h"

namespace gmservice {
namespace {

constexpr std::size_t kMaxKeyLength = 128;

using sqlite::Statement;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    game_id         INTEGER NOT NULL,
    player_id       INTEGER NOT NULL,
    session_key     TEXT NOT NULL,
    duration        INTEGER NOT NULL,
    impression_text TEXT NOT NULL,
    times_received  INTEGER NOT NULL DEFAULT 1,
    confirmations   INTEGER NOT NULL DEFAULT 0,
    received_at     INTEGER NOT NULL,
    UNIQUE (game_id, session_key)
);
CREATE TABLE IF NOT EXISTS impressions (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    game_id        INTEGER NOT NULL,
    player_id      INTEGER NOT NULL,
    session_key    TEXT NOT NULL,
    ad_group_type  TEXT NOT NULL,
    ad_network     TEXT NOT NULL,
    ad_unit_format TEXT NOT NULL,
    watch_count    INTEGER NOT NULL,
    ad_revenue     REAL NOT NULL
);
)sql";

struct Slice {
    std::string key;
    std::int64_t duration = 0;
    std::string impressionText;
    std::vector<ImpressionRecord> impressions;
};

std::string StringOf(const engine::Json& object, const char* name) {
    const engine::Json* member = engine::JsonFind(object, name);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// Reads the request's slices; false with the reason when any does not fit.
bool ReadSlices(const std::string& text, std::vector<Slice>& slices, std::string& error) {
    const auto json = engine::ParseJson(text);
    if (!json || (!json->is_object() && !json->is_array())) {
        error = "\"sessionData\" must be a JSON object";
        return false;
    }
    // The queue object, or its bare list of slices.
    const engine::Json* list = json->is_array() ? &*json : engine::JsonFind(*json, "impressionDataList");
    if (list == nullptr)
        return true;
    if (!list->is_array()) {
        error = "\"impressionDataList\" must be an array";
        return false;
    }
    for (const engine::Json& item : *list) {
        const engine::Json* key = item.is_object() ? engine::JsonFind(item, "k") : nullptr;
        const engine::Json* duration = item.is_object() ? engine::JsonFind(item, "d") : nullptr;
        const engine::Json* impressions = item.is_object() ? engine::JsonFind(item, "i") : nullptr;
        if (!key || !key->is_string() || key->get<std::string>().empty() ||
            key->get<std::string>().size() > kMaxKeyLength || !duration || !duration->is_number_integer() ||
            duration->get<std::int64_t>() < 0 || !impressions || !impressions->is_string()) {
            error =
                "every slice needs \"k\" (1 to 128 characters), \"d\" (seconds, 0 or more) and \"i\" (text)";
            return false;
        }
        Slice slice{
            key->get<std::string>(), duration->get<std::int64_t>(), impressions->get<std::string>(), {}};
        const auto container = engine::ParseJson(slice.impressionText);
        if (!container || !container->is_object()) {
            error = "\"i\" of slice " + slice.key + " is not a JSON object";
            return false;
        }
        if (const engine::Json* records = engine::JsonFind(*container, "impressionDataList")) {
            if (!records->is_array()) {
                error = "\"i\" of slice " + slice.key + " has no list of impressions";
                return false;
            }
            for (const engine::Json& record : *records) {
                if (!record.is_object()) {
                    error = "an impression of slice " + slice.key + " is not an object";
                    return false;
                }
                ImpressionRecord impression;
                impression.sessionKey = slice.key;
                impression.adGroupType = StringOf(record, "g");
                impression.adNetwork = StringOf(record, "n");
                impression.adUnitFormat = StringOf(record, "f");
                impression.watchCount = engine::JsonGetInt(record, "c", 0);
                impression.adRevenue = engine::JsonGetFloat(record, "r", 0.0);
                slice.impressions.push_back(std::move(impression));
            }
        }
        slices.push_back(std::move(slice));
    }
    return true;
}

}  // namespace

SessionRecords::~SessionRecords() {
    if (_db)
        sqlite3_close(_db);
}

bool SessionRecords::Exec(const char* sql, std::string& error) {
    return sqlite::Exec(_db, sql, error);
}

bool SessionRecords::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(_mutex);
    return sqlite::Open(_db, path, kSchema, "the session records", error);
}

SessionRecords::Result SessionRecords::AddSessionData(std::int32_t gameId, std::int64_t playerId,
                                                      const std::string& sessionData, std::int64_t now,
                                                      std::string& error) {
    std::vector<Slice> slices;
    if (!ReadSlices(sessionData, slices, error))
        return Result::Invalid;
    std::lock_guard lock(_mutex);
    if (!_db) {
        error = "the session records are not open";
        return Result::Failed;
    }
    if (!Exec("BEGIN IMMEDIATE", error))
        return Result::Failed;
    const auto fail = [&] {
        error = sqlite3_errmsg(_db);
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return Result::Failed;
    };
    for (const Slice& slice : slices) {
        Statement insert(_db,
                         "INSERT INTO sessions (game_id, player_id, session_key, duration, impression_text, "
                         "received_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (game_id, session_key) DO "
                         "UPDATE SET times_received = times_received + 1");
        insert.Bind(1, static_cast<std::int64_t>(gameId))
            .Bind(2, playerId)
            .Bind(3, slice.key)
            .Bind(4, slice.duration)
            .Bind(5, slice.impressionText)
            .Bind(6, now);
        if (insert.Step() != SQLITE_DONE)
            return fail();
        Statement received(_db,
                           "SELECT times_received FROM sessions WHERE game_id = ?1 AND session_key = ?2");
        received.Bind(1, static_cast<std::int64_t>(gameId)).Bind(2, slice.key);
        if (received.Step() != SQLITE_ROW)
            return fail();
        if (received.Int(0) > 1)
            continue;  // a repeat: its impressions are already stored
        for (const ImpressionRecord& impression : slice.impressions) {
            Statement add(
                _db,
                "INSERT INTO impressions (game_id, player_id, session_key, ad_group_type, ad_network, "
                "ad_unit_format, watch_count, ad_revenue) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            add.Bind(1, static_cast<std::int64_t>(gameId))
                .Bind(2, playerId)
                .Bind(3, slice.key)
                .Bind(4, impression.adGroupType)
                .Bind(5, impression.adNetwork)
                .Bind(6, impression.adUnitFormat)
                .Bind(7, impression.watchCount)
                .Bind(8, impression.adRevenue);
            if (add.Step() != SQLITE_DONE)
                return fail();
        }
    }
    if (!Exec("COMMIT", error))
        return fail();
    return Result::Stored;
}

SessionRecords::Result SessionRecords::Confirm(std::int32_t gameId, const std::string& keys, std::int64_t now,
                                               std::string& error) {
    (void)now;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= keys.size()) {
        std::size_t end = keys.find(',', start);
        if (end == std::string::npos)
            end = keys.size();
        if (end > start)
            names.push_back(keys.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) {
        error = "\"keys\" must name at least one key";
        return Result::Invalid;
    }
    std::lock_guard lock(_mutex);
    if (!_db) {
        error = "the session records are not open";
        return Result::Failed;
    }
    for (const std::string& name : names) {
        Statement update(_db,
                         "UPDATE sessions SET confirmations = confirmations + 1 WHERE game_id = ?1 AND "
                         "session_key = ?2");
        update.Bind(1, static_cast<std::int64_t>(gameId)).Bind(2, name);
        if (update.Step() != SQLITE_DONE) {
            error = sqlite3_errmsg(_db);
            return Result::Failed;
        }
    }
    return Result::Stored;
}

std::vector<SessionRecord> SessionRecords::Sessions() {
    std::lock_guard lock(_mutex);
    std::vector<SessionRecord> rows;
    if (!_db)
        return rows;
    Statement select(_db,
                     "SELECT game_id, player_id, session_key, duration, impression_text, times_received, "
                     "confirmations FROM sessions ORDER BY id");
    while (select.Step() == SQLITE_ROW) {
        rows.push_back(SessionRecord{static_cast<std::int32_t>(select.Int(0)), select.Int(1), select.Text(2),
                                     select.Int(3), select.Text(4), select.Int(5), select.Int(6)});
    }
    return rows;
}

std::vector<ImpressionRecord> SessionRecords::Impressions() {
    std::lock_guard lock(_mutex);
    std::vector<ImpressionRecord> rows;
    if (!_db)
        return rows;
    Statement select(_db,
                     "SELECT game_id, player_id, session_key, ad_group_type, ad_network, ad_unit_format, "
                     "watch_count, ad_revenue FROM impressions ORDER BY id");
    while (select.Step() == SQLITE_ROW) {
        rows.push_back(ImpressionRecord{static_cast<std::int32_t>(select.Int(0)), select.Int(1),
                                        select.Text(2), select.Text(3), select.Text(4), select.Text(5),
                                        select.Int(6), select.Real(7)});
    }
    return rows;
}

std::int64_t SessionRecords::TotalDuration(std::int64_t playerId) {
    std::lock_guard lock(_mutex);
    if (!_db)
        return 0;
    Statement sum(_db, "SELECT COALESCE(SUM(duration), 0) FROM sessions WHERE player_id = ?1");
    sum.Bind(1, playerId);
    return sum.Step() == SQLITE_ROW ? sum.Int(0) : 0;
}

}  // namespace gmservice
