/*
 * Keeps each setting as one row of a SQLite table, reached through prepared statements that live
 * with the connection. Opening a file checks its layout and content, moves an unusable one aside
 * and tries once more; if that fails too, the store turns to memory. Setters go through Write and
 * getters through Read, which take the lock, run one statement and pass errors to HandleFailure,
 * where a file found damaged is replaced the same way. With no connection at all, getters give
 * their defaults and writes do nothing.
 */
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/storage/PersistentFiles.h"

namespace engine {
namespace {

// The value column has no declared type on purpose of the typed getters: SQLite then keeps each
// value in the type it was bound with. Were it REAL, an int 3 would be stored as 3.0 and GetInt
// would give its default.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)";

// How long a statement waits for another connection's lock before failing.
constexpr int kBusyTimeoutMs = 2000;

// Failures that mean the file itself cannot serve as a settings database.
bool IsDamage(int code) {
    // Extended result codes carry the primary code in their low byte, and connections here have
    // them switched on. For example 779, a corrupt index, gives 779 & 0xff = 11, which is
    // SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN;
}

// Uses UTC so that the name does not depend on the time zone. It is exact to one second only, so
// names built from it can still collide.
std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

struct OpenFailure {
    int code = SQLITE_OK;
    std::string message;
    // The file is a database, but its settings table is not laid out as this store needs.
    bool misfit = false;
};

}  // namespace

// Owns the database handle and its four statements. Open() may fail halfway, so the members start
// as null and the destructor cleans up whatever was reached.
struct SettingsStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    // Statements go before the handle they belong to. Finalizing a null statement does nothing, so
    // a partly opened connection needs no special case.
    ~Connection() {
        for (sqlite3_stmt* statement : {select, upsert, remove, removeAll})
            sqlite3_finalize(statement);
        if (db)
            sqlite3_close_v2(db);
    }

    // Runs SQL that returns at most one row, handing its first column to `row` if given.
    int Exec(const char* sql, std::string* firstColumn = nullptr) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW && firstColumn) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            *firstColumn = text ? text : "";
        }
        // Steps through the remaining rows so the statement runs to its end; a late error is then
        // returned rather than missed.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Opens and checks the database; on failure fills `failure` and leaves a closed connection.
    bool Open(const std::string& name, bool memory, OpenFailure& failure) {
        // NOMUTEX leaves out SQLite's own lock on the connection, so every use of it must happen
        // under the store's mutex, or before the connection is handed to the store.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        // Returns false so that a failing step can report and leave in one statement. The general
        // text is added only when it differs from the connection's own: a file that cannot be
        // opened gives "open: unable to open database file", not the same words twice.
        auto fail = [&](int code, const char* step) {
            failure.code = code;
            const std::string detail = db ? sqlite3_errmsg(db) : "";
            const std::string generic = sqlite3_errstr(code);
            failure.message = detail.empty() || detail == generic
                                  ? fmt::format("{}: {}", step, generic)
                                  : fmt::format("{}: {} ({})", step, detail, generic);
            return false;
        };
        // A failed open usually still yields a handle, which holds the error text and has to be
        // closed; the destructor does that.
        int rc = sqlite3_open_v2(memory ? ":memory:" : name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // A database in memory cannot use a write-ahead log and has nothing to sync.
        if (!memory) {
            std::string mode;
            if ((rc = Exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
                return fail(rc, "journal mode");
            // With a write-ahead log, NORMAL keeps every commit across a process crash; Save() syncs.
            if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK)
                return fail(rc, "synchronous mode");
        }
        if ((rc = Exec(kSchema)) != SQLITE_OK)
            return fail(rc, "schema");
        // A table of that name laid out otherwise (from another program or an older layout) is
        // kept by the statement above; the store cannot read or write it.
        for (const char* column : {"key", "value"}) {
            std::string found;
            const std::string sql =
                fmt::format("SELECT name FROM pragma_table_info('settings') WHERE name = '{}'", column);
            if ((rc = Exec(sql.c_str(), &found)) != SQLITE_OK)
                return fail(rc, "schema");
            if (found != column) {
                // No SQLite call has failed here, so the code stays SQLITE_OK and this flag alone
                // tells OpenFile to move the file aside.
                failure.misfit = true;
                failure.message = fmt::format("schema: the settings table has no '{}' column", column);
                return false;
            }
        }
        // Scans the database, so opening takes longer as it grows. A sound one gives the single
        // row "ok"; otherwise each row describes a problem, and Exec keeps the first for the
        // message.
        std::string check;
        if ((rc = Exec("PRAGMA quick_check", &check)) != SQLITE_OK)
            return fail(rc, "integrity check");
        if (check != "ok") {
            // The check itself ran without error, so the code is set by hand to make IsDamage
            // recognise the file.
            failure.code = SQLITE_CORRUPT;
            failure.message = "integrity check: " + check;
            return false;
        }
        struct Prepared {
            sqlite3_stmt** target;
            const char* sql;
        };
        // Each target points at a member, so if a later statement fails, those already prepared
        // are finalized by the destructor.
        for (const Prepared& p : {
                 Prepared{&select, "SELECT value FROM settings WHERE key = ?1"},
                 Prepared{&upsert,
                          "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
                 Prepared{&remove, "DELETE FROM settings WHERE key = ?1"},
                 Prepared{&removeAll, "DELETE FROM settings"},
             }) {
            if ((rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.target, nullptr)) !=
                SQLITE_OK) {
                // The statements are fixed, so an SQL error means the table does not fit them (a
                // key that is not unique, say).
                failure.misfit = (rc & 0xff) == SQLITE_ERROR;
                return fail(rc, "prepare");
            }
        }
        return true;
    }
};

// Resets a prepared statement and its bindings when leaving scope, so it is ready for the next use.
class SettingsStore::Statement {
public:
    // Borrows the statement, which the connection owns. This object must therefore be gone before
    // the connection is replaced, or its destructor would reset a finalized statement.
    explicit Statement(sqlite3_stmt* statement) : _statement(statement) {}
    ~Statement() {
        // Read stops at the first row, and without the reset its SELECT would stay active and keep
        // its read transaction open.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return _statement; }

    bool BindKey(std::string_view key) {
        // SQLite takes the length as an int. Without this test a key of 4294967297 bytes would be
        // cast to a length of 1 and match a different key.
        if (key.size() > static_cast<std::size_t>(INT_MAX))
            return false;
        return sqlite3_bind_text(_statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }

private:
    sqlite3_stmt* _statement;
};

SettingsStore::SettingsStore() : _memory(true) {
    OpenMemory();
}

// After a fallback to memory the path stays set, so only IsInMemory() tells whether values reach
// the file.
SettingsStore::SettingsStore(std::filesystem::path file) : _path(std::move(file)) {
    if (!OpenFile()) {
        Log::Errorf("[SettingsStore] Cannot use '{}'; settings are kept in memory for this run",
                    _path.string());
        OpenMemory();
    }
}

// Defined here because destroying the connection pointer needs the full Connection type, which the
// header only declares.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::IsInMemory() const {
    // Needed even for a plain flag, since a failing access on another thread can switch the store
    // to memory.
    std::lock_guard lock(_mutex);
    return _memory;
}

bool SettingsStore::OpenMemory() const {
    auto connection = std::make_unique<Connection>();
    OpenFailure failure;
    if (!connection->Open({}, true, failure)) {
        Log::Errorf("[SettingsStore] Cannot open an in-memory database: {}", failure.message);
        // Drops any previous connection, so that later calls see none and return early.
        _connection.reset();
        return false;
    }
    _connection = std::move(connection);
    _memory = true;
    return true;
}

// Replaces the connection only on success. The constructor and HandleFailure both call it and turn
// to memory when it returns false.
bool SettingsStore::OpenFile() const {
    std::error_code error;
    if (_path.has_parent_path())
        std::filesystem::create_directories(_path.parent_path(), error);
    if (error) {
        // Not fatal by itself: the attempt to open the file decides.
        Log::Errorf("[SettingsStore] Cannot create the folder of '{}': {}", _path.string(), error.message());
    }
    // The second pass runs only after a file was found unusable in the first. It never moves
    // anything, so one call sets aside at most one file and cannot loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto connection = std::make_unique<Connection>();
        OpenFailure failure;
        if (connection->Open(_path.string(), false, failure)) {
            _connection = std::move(connection);
            _memory = false;
            return true;
        }
        // Closes the database before its files are renamed.
        connection.reset();
        // Looks at the entry itself without following a link, so a link to a missing target counts
        // as present and can be moved. When nothing is there, as with a missing folder, there is
        // nothing to move and the open simply fails.
        const bool somethingThere = std::filesystem::exists(std::filesystem::symlink_status(_path, error));
        if (attempt == 0 && (IsDamage(failure.code) || failure.misfit) && somethingThere) {
            MoveDamagedFileAside(failure.message);
            continue;
        }
        Log::Errorf("[SettingsStore] Cannot open the settings database '{}': {}", _path.string(),
                    failure.message);
        return false;
    }
    return false;
}

// Expects the connection to the file to be closed already. Failure is only logged, and the caller
// finds out when it opens the path again.
void SettingsStore::MoveDamagedFileAside(const std::string& reason) const {
    const std::string base = _path.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code error;
    // Finds a free name so that an earlier copy is not overwritten: the plain stamp first, then
    // the same with "-1", "-2" and so on.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, error)); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(_path, target, error);
    if (error) {
        Log::Errorf(
            "[SettingsStore] The settings database '{}' is damaged ({}) and could not be moved aside: {}",
            _path.string(), reason, error.message());
        // Leaves the log files in place too, so they stay beside the database they belong to.
        return;
    }
    // The write-ahead log and its index belong to the damaged file; a fresh database must not replay them.
    for (const char* suffix : {"-wal", "-shm"}) {
        // The suffix goes after the complete new name, where SQLite looks for a database's log, so
        // the set-aside copy keeps its log.
        const std::filesystem::path sibling = _path.string() + suffix;
        if (std::filesystem::exists(sibling, error))
            std::filesystem::rename(sibling, target + suffix, error);
    }
    Log::Errorf(
        "[SettingsStore] The settings database '{}' is damaged ({}); it was moved to '{}' and a fresh "
        "one is used",
        _path.string(), reason, target);
}

// Call with the mutex held and no Statement alive, since the connection may be destroyed here. The
// failed operation is not repeated: a write is lost and a read gives its default. Errors such as a
// busy database are logged and leave the connection as it is.
void SettingsStore::HandleFailure(int code, const char* operation, std::string_view key) const {
    // The message belongs to the connection, so it has to be read before the reset below.
    Log::Errorf("[SettingsStore] {} of key '{}' failed: {}", operation, key,
                _connection ? sqlite3_errmsg(_connection->db) : sqlite3_errstr(code));
    if (_memory || !IsDamage(code))
        return;
    // The file went bad under us: start over with a fresh one rather than failing on every access.
    _connection.reset();
    MoveDamagedFileAside(sqlite3_errstr(code));
    if (!OpenFile()) {
        Log::Errorf("[SettingsStore] Cannot reopen '{}'; settings are kept in memory for this run",
                    _path.string());
        OpenMemory();
    }
}

// Runs the upsert with the key as parameter 1, while `bind` supplies the value as parameter 2 and
// returns SQLite's result code.
template <typename Bind>
void SettingsStore::Write(std::string_view key, const char* operation, Bind&& bind) {
    std::lock_guard lock(_mutex);
    if (!_connection)
        return;
    // Stays in place when binding fails, so that an unbound statement is never run and the failure
    // is still reported.
    int rc = SQLITE_MISUSE;
    {
        // The inner scope ends the statement before HandleFailure can replace the connection that
        // owns it.
        Statement statement(_connection->upsert);
        if (statement.BindKey(key) && bind(statement.get()) == SQLITE_OK)
            rc = sqlite3_step(statement.get());
    }
    if (rc != SQLITE_DONE)
        HandleFailure(rc, operation, key);
    else if (!_memory)
        PersistDataFiles();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Write(key, "SetInt", [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 2, value); });
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    // A float widens to double without loss, so GetFloat's cast back gives the same number.
    Write(key, "SetFloat", [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 2, value); });
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Write(key, "SetString", [value](sqlite3_stmt* s) {
        // Any result other than SQLITE_OK makes Write skip the statement, and nothing is stored.
        if (value.size() > static_cast<std::size_t>(INT_MAX))
            return SQLITE_TOOBIG;
        return sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

// `extract` turns the current row into an optional, whose type becomes the result type. A missing
// key, a value of another type and a failed statement all come back empty, and the getters then
// use the default.
template <typename Extract>
auto SettingsStore::Read(std::string_view key, const char* operation, Extract&& extract) const
    -> decltype(extract(static_cast<sqlite3_stmt*>(nullptr))) {
    std::lock_guard lock(_mutex);
    if (!_connection)
        return std::nullopt;
    decltype(extract(static_cast<sqlite3_stmt*>(nullptr))) result;
    int rc = SQLITE_MISUSE;
    {
        Statement statement(_connection->select);
        if (!statement.BindKey(key))
            return std::nullopt;
        rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW)
            result = extract(statement.get());
    }
    // The statement is reset before a failure is handled, since handling may replace the connection.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        HandleFailure(rc, operation, key);
    return result;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    return Read(key, "GetInt",
                [](sqlite3_stmt* s) -> std::optional<int> {
                    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER)
                        return std::nullopt;
                    // Read as 64 bits because a row from elsewhere may exceed an int: 3000000000
                    // is above INT_MAX and gives the default, where a narrower read would return a
                    // wrong number.
                    const sqlite3_int64 value = sqlite3_column_int64(s, 0);
                    if (value < INT_MIN || value > INT_MAX)
                        return std::nullopt;
                    return static_cast<int>(value);
                })
        .value_or(defaultValue);
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    return Read(key, "GetFloat",
                [](sqlite3_stmt* s) -> std::optional<float> {
                    switch (sqlite3_column_type(s, 0)) {
                        case SQLITE_FLOAT:
                            return static_cast<float>(sqlite3_column_double(s, 0));
                        // SQLite stores a NaN as NULL, and only SetFloat can produce a NULL here.
                        case SQLITE_NULL:
                            return std::numeric_limits<float>::quiet_NaN();
                        // Integers are not converted: after SetInt("x", 3), GetFloat("x", 1.5f)
                        // gives 1.5.
                        default:
                            return std::nullopt;
                    }
                })
        .value_or(defaultValue);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto text = Read(key, "GetString", [](sqlite3_stmt* s) -> std::optional<std::string> {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT)
            return std::nullopt;
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Copied at once, because SQLite's text pointer is no longer valid after the statement is
        // reset. The explicit length keeps text with zero bytes inside from being cut short.
        return std::string(chars, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    });
    return text ? std::move(*text) : std::string(defaultValue);
}

// Looks only for a row, whatever its type, so it can be true while a getter of another type gives
// its default. A failed lookup counts as false.
bool SettingsStore::HasKey(std::string_view key) const {
    return Read(key, "HasKey", [](sqlite3_stmt*) -> std::optional<bool> { return true; }).value_or(false);
}

// Removing a key that is not stored also ends with SQLITE_DONE and counts as success.
void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    if (!_connection)
        return;
    int rc = SQLITE_MISUSE;
    {
        Statement statement(_connection->remove);
        if (statement.BindKey(key))
            rc = sqlite3_step(statement.get());
    }
    if (rc != SQLITE_DONE)
        HandleFailure(rc, "DeleteKey", key);
    else if (!_memory)
        PersistDataFiles();
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    if (!_connection)
        return;
    int rc;
    {
        // There is no key to bind, so the statement can run directly.
        Statement statement(_connection->removeAll);
        rc = sqlite3_step(statement.get());
    }
    if (rc != SQLITE_DONE)
        HandleFailure(rc, "DeleteAll", "*");
    else if (!_memory)
        PersistDataFiles();
}

bool SettingsStore::Save() {
    std::lock_guard lock(_mutex);
    if (!_connection)
        return false;
    // Nothing to sync in memory, which counts as success even when the store fell back from a
    // file.
    if (_memory)
        return true;
    // A full checkpoint syncs the write-ahead log, copies it into the database file and syncs that.
    int logFrames = 0;
    int checkpointed = 0;
    // May wait for other connections up to the busy timeout, with the store's lock held
    // throughout.
    const int rc = sqlite3_wal_checkpoint_v2(_connection->db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames,
                                             &checkpointed);
    if (rc != SQLITE_OK) {
        Log::Errorf("[SettingsStore] Saving '{}' failed: {}", _path.string(),
                    sqlite3_errmsg(_connection->db));
        return false;
    }
    // Comes after the checkpoint so that a mirrored folder receives the updated database file.
    PersistDataFiles();
    return true;
}

}  // namespace engine
