/*
 * Implements the SQL interface on a single SQLite connection. Acquire locks a mutex and lends out
 * the one session; the lease's release unlocks it, so threads take turns for a whole statement or
 * transaction. The session prepares each SQL text once, then binds, steps and resets the cached
 * statement on later runs. OpenSqlite sets the connection up and hands it to the database object,
 * which closes it when destroyed.
 */
#include "gm/service/Sqlite.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include <fmt/format.h>

namespace gmservice {
namespace {

class SqliteSession : public SqlSession {
public:
    explicit SqliteSession(sqlite3* db) : _db(db) {}
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~SqliteSession() override {
        for (auto& [sql, statement] : _statements)
            sqlite3_finalize(statement);
        sqlite3_close(_db);
    }
    // Copying would finalize the same statements and close the same connection twice.
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    bool Run(const std::string& sql, const SqlParams& params, SqlResult& result,
             std::string& error) override {
        result = SqlResult{};
        _transient = false;
        sqlite3_stmt* statement = Prepare(sql, error);
        if (statement == nullptr)
            return false;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite treats "$1" as a name, not a position, so the index is looked up. A
            // placeholder used twice, such as $3 in the player insert, shares one index and is
            // bound once. A value whose placeholder is absent from the SQL is skipped.
            const int index = sqlite3_bind_parameter_index(statement, fmt::format("${}", i + 1).c_str());
            if (index == 0)
                continue;
            if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
                sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* real = std::get_if<double>(&params[i])) {
                sqlite3_bind_double(statement, index, *real);
            } else {
                const std::string& text = std::get<std::string>(params[i]);
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text during the call.
                sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            SqlRow row;
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                // The pointer lasts only until the next step or reset, so the bytes are copied
                // into the row. NULL becomes an empty optional, which keeps it apart from empty
                // text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                if (text == nullptr) {
                    row.cells.emplace_back();
                } else {
                    row.cells.emplace_back(
                        std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        const bool done = step == SQLITE_DONE;
        // Busy and locked mean another user of the database was in the way, which is what lets
        // Transaction try again.
        _transient = step == SQLITE_BUSY || step == SQLITE_LOCKED;
        if (!done)
            error = sqlite3_errmsg(_db);
        result.changed = sqlite3_changes(_db);
        // Resetting ends the statement's use of the database and makes it ready for its next run.
        // Bindings survive a reset, so they are cleared separately.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return done;
    }

    bool LastFailureTransient() const override { return _transient; }

    // For SQL without parameters or wanted results; rows are dropped. The message is allocated by
    // SQLite and has to be freed with sqlite3_free.
    bool Script(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "unknown SQLite error";
            sqlite3_free(message);
            return false;
        }
        return true;
    }

private:
    // The cache is keyed by the exact SQL text and is never trimmed, so values belong in
    // parameters: each different text would add another statement for the life of the connection.
    sqlite3_stmt* Prepare(const std::string& sql, std::string& error) {
        if (const auto found = _statements.find(sql); found != _statements.end())
            return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            return nullptr;
        }
        _statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* _db;
    std::map<std::string, sqlite3_stmt*> _statements;
    bool _transient = false;
};

class SqliteDatabase : public SqlDatabase {
public:
    SqliteDatabase(sqlite3* db, std::string file) : _session(db), _file(std::move(file)) {}

    Kind GetKind() const override { return Kind::Sqlite; }
    std::string Describe() const override { return fmt::format("the SQLite database '{}'", _file); }

    // Waits until the current lease is gone. The mutex is not recursive, so a thread must not ask
    // for a second lease while holding one, and a lease must be destroyed on the thread that took
    // it.
    std::unique_ptr<Lease> Acquire(std::string&) override {
        _mutex.lock();
        return std::make_unique<Lease>(&_session, [this] { _mutex.unlock(); });
    }
    SqliteSession& Session() { return _session; }

protected:
    // IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes
    // cannot fail halfway when upgrading its lock.
    const char* BeginSql() const override { return "BEGIN IMMEDIATE"; }

private:
    std::mutex _mutex;
    SqliteSession _session;
    std::string _file;
};

}  // namespace

std::shared_ptr<SqlDatabase> OpenSqlite(const std::string& path, std::string& error) {
    // An empty path becomes SQLite's in-memory database, whose contents vanish with the
    // connection.
    const std::string file = path.empty() ? ":memory:" : path;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = fmt::format("cannot open the database '{}': {}", file, db ? sqlite3_errmsg(db) : "no memory");
        // SQLite usually hands out a handle even when opening fails, to carry the message, and it
        // still has to be closed.
        if (db)
            sqlite3_close(db);
        return nullptr;
    }
    // Another process holding the lock is waited for, up to 2000 ms, before a statement reports
    // busy.
    sqlite3_busy_timeout(db, 2000);
    // From here on the object owns `db`, so the failure path below needs no explicit close.
    auto database = std::make_shared<SqliteDatabase>(db, file);
    if (!database->Session().Script("PRAGMA journal_mode=WAL;", error)) {
        error = fmt::format("cannot prepare the database '{}': {}", file, error);
        return nullptr;
    }
    return database;
}

}  // namespace gmservice
