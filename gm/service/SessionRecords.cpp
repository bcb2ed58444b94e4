/*
 * Turns the JSON of a session request into slices, stores them with their ad impressions, and
 * counts the confirmations that follow. Parsing and checking finish before the database is
 * touched, so a malformed request never opens a transaction. Inside the transaction the session
 * row's `times_received` decides whether a slice is new, and only a new one has its impressions
 * written. Confirm works on the rows stored that way, matching them by game and key. The reading
 * methods return stored rows by id, or the summed duration of one player.
 */
#include "gm/service/SessionRecords.h"

#include "gm/service/Schema.h"

#include <fmt/format.h>

#include "engine/json/Json.h"
#include "engine/log/Log.h"

namespace gmservice {
namespace {

// Longest accepted slice key, as std::string::size counts it: 128 passes, 129 rejects the whole
// request. The error text in ReadSlices spells the number out, so change both together.
constexpr std::size_t kMaxKeyLength = 128;

// One checked slice, held between parsing and storing. `impressionText` keeps the text as it
// arrived for the session row, while `impressions` holds the same content parsed for rows of its
// own.
struct Slice {
    std::string key;
    std::int64_t duration = 0;
    std::string impressionText;
    std::vector<ImpressionRecord> impressions;
};

// A missing member and one that is not a string both give an empty string, so optional labels
// never fail a request.
std::string StringOf(const engine::Json& object, const char* name) {
    const engine::Json* member = engine::JsonFind(object, name);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// Reads the request's slices; false with the reason when any does not fit.
bool ReadSlices(const std::string& text, std::vector<Slice>& slices, std::string& error) {
    // `list` and the member pointers below point into this value, so it has to stay alive until
    // the loop ends.
    const auto json = engine::ParseJson(text);
    if (!json || (!json->is_object() && !json->is_array())) {
        error = "\"sessionData\" must be a JSON object";
        return false;
    }
    // The queue object, or its bare list of slices.
    const engine::Json* list = json->is_array() ? &*json : engine::JsonFind(*json, "impressionDataList");
    // A request without the list is valid and simply carries no slices.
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
        // The order matters: each pointer is tested before it is read. An item that is not an
        // object leaves all three null and fails at the first test. A duration of 0 passes; -1 or
        // 1.5 does not.
        if (!key || !key->is_string() || key->get<std::string>().empty() ||
            key->get<std::string>().size() > kMaxKeyLength || !duration || !duration->is_number_integer() ||
            duration->get<std::int64_t>() < 0 || !impressions || !impressions->is_string()) {
            error =
                "every slice needs \"k\" (1 to 128 characters), \"d\" (seconds, 0 or more) and \"i\" (text)";
            return false;
        }
        Slice slice{
            key->get<std::string>(), duration->get<std::int64_t>(), impressions->get<std::string>(), {}};
        // "i" is JSON inside a JSON string, so it needs a second parse. An object without
        // "impressionDataList" is accepted as a slice with no impressions.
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
                // `gameId` and `playerId` stay 0 here because the request text does not supply
                // them; AddSessionData binds its own arguments instead. A missing count or revenue
                // falls back to 0.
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

// As long as opening or schema preparation fails, `_db` keeps its earlier value.
bool SessionRecords::Open(const std::string& target, std::string& error) {
    auto database = OpenSqlDatabase(target, 4, error);
    if (!database || !PrepareSchema(*database, error))
        return false;
    _db = std::move(database);
    return true;
}

// The text is checked before the handle, so a bad request gives Invalid even when the records are
// not open. Failed is left for a closed or failing database. Stored also covers repeats and a
// request with no slices.
SessionRecords::Result SessionRecords::AddSessionData(std::int32_t gameId, std::int64_t playerId,
                                                      const std::string& sessionData, std::int64_t now,
                                                      std::string& error) {
    std::vector<Slice> slices;
    if (!ReadSlices(sessionData, slices, error))
        return Result::Invalid;
    if (!_db) {
        error = "the session records are not open";
        return Result::Failed;
    }
    // The callback only reads `slices`, so it can run again from the start after a conflict.
    const bool stored = _db->Transaction(
        [&](SqlSession& session, std::string& why) {
            for (const Slice& slice : slices) {
                SqlResult received;
                // A repeat only raises the counter: the player, duration and text of the first
                // arrival stay. The first arrival returns 1, the next 2. The `sessions.` prefix is
                // needed because PostgreSQL finds a bare column name ambiguous in DO UPDATE. A key
                // listed twice in one request also counts as a repeat the second time.
                if (!session.Run(
                        "INSERT INTO sessions (game_id, player_id, session_key, duration, impression_text, "
                        "received_at) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (game_id, session_key) "
                        "DO UPDATE SET times_received = sessions.times_received + 1 RETURNING "
                        "times_received",
                        {std::int64_t{gameId}, playerId, slice.key, slice.duration, slice.impressionText,
                         now},
                        received, why)) {
                    return false;
                }
                if (received.rows.empty() || received.rows[0].Int(0) > 1)
                    continue;  // a repeat: its impressions are already stored
                // The index is stored as the position and is part of the unique key, so two
                // identical impressions in one slice both stay, at 0 and 1.
                for (std::size_t i = 0; i < slice.impressions.size(); ++i) {
                    const ImpressionRecord& impression = slice.impressions[i];
                    if (!session.Run(
                            "INSERT INTO impressions (game_id, player_id, session_key, position, "
                            "ad_group_type, ad_network, ad_unit_format, watch_count, ad_revenue) VALUES "
                            "($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (game_id, session_key, "
                            "position) DO NOTHING",
                            {std::int64_t{gameId}, playerId, slice.key, static_cast<std::int64_t>(i),
                             impression.adGroupType, impression.adNetwork, impression.adUnitFormat,
                             impression.watchCount, impression.adRevenue},
                            why)) {
                        return false;
                    }
                }
            }
            return true;
        },
        error);
    return stored ? Result::Stored : Result::Failed;
}

SessionRecords::Result SessionRecords::Confirm(std::int32_t gameId, const std::string& keys, std::int64_t now,
                                               std::string& error) {
    (void)now;
    std::vector<std::string> names;
    std::size_t start = 0;
    // Splits on commas and skips empty parts. "a,,b" gives "a" at 0, nothing at 2 and "b" at 3;
    // then `start` becomes 5, past the size of 4, and the loop ends. Spaces are kept as part of a
    // key.
    while (start <= keys.size()) {
        std::size_t end = keys.find(',', start);
        if (end == std::string::npos)
            end = keys.size();
        if (end > start)
            names.push_back(keys.substr(start, end - start));
        start = end + 1;
    }
    // Reached for an empty string and for one made of commas alone.
    if (names.empty()) {
        error = "\"keys\" must name at least one key";
        return Result::Invalid;
    }
    if (!_db) {
        error = "the session records are not open";
        return Result::Failed;
    }
    // A key without a session row updates nothing and still counts as success. A key named twice
    // in the request is confirmed twice.
    for (const std::string& name : names) {
        if (!_db->Run("UPDATE sessions SET confirmations = confirmations + 1 WHERE game_id = $1 AND "
                      "session_key = $2",
                      {std::int64_t{gameId}, name}, error)) {
            return Result::Failed;
        }
    }
    return Result::Stored;
}

// A repeat updates its row in place, so a session keeps the position of its first arrival. The
// columns are selected in the field order of SessionRecord.
std::vector<SessionRecord> SessionRecords::Sessions() {
    std::vector<SessionRecord> rows;
    SqlResult result;
    std::string error;
    if (!_db ||
        !_db->Run("SELECT game_id, player_id, session_key, duration, impression_text, times_received, "
                  "confirmations FROM sessions ORDER BY id",
                  {}, result, error)) {
        return rows;
    }
    for (const SqlRow& row : result.rows) {
        rows.push_back(SessionRecord{static_cast<std::int32_t>(row.Int(0)), row.Int(1), row.Text(2),
                                     row.Int(3), row.Text(4), row.Int(5), row.Int(6)});
    }
    return rows;
}

std::vector<ImpressionRecord> SessionRecords::Impressions() {
    std::vector<ImpressionRecord> rows;
    SqlResult result;
    std::string error;
    if (!_db ||
        !_db->Run("SELECT game_id, player_id, session_key, ad_group_type, ad_network, ad_unit_format, "
                  "watch_count, ad_revenue FROM impressions ORDER BY id",
                  {}, result, error)) {
        return rows;
    }
    for (const SqlRow& row : result.rows) {
        // Revenue is read with Real because Int would cut off the fraction.
        rows.push_back(ImpressionRecord{static_cast<std::int32_t>(row.Int(0)), row.Int(1), row.Text(2),
                                        row.Text(3), row.Text(4), row.Text(5), row.Int(6), row.Real(7)});
    }
    return rows;
}

// Sums over all games of the player. A slice of 60 seconds received three times adds 60, since
// repeats leave `duration` alone. SUM over no rows is NULL, which COALESCE turns into 0.
std::int64_t SessionRecords::TotalDuration(std::int64_t playerId) {
    SqlResult result;
    std::string error;
    if (!_db ||
        !_db->Run("SELECT COALESCE(SUM(duration), 0) FROM sessions WHERE player_id = $1", {playerId}, result,
                  error) ||
        result.rows.empty()) {
        return 0;
    }
    return result.rows[0].Int(0);
}

}  // namespace gmservice
