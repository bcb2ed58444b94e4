#pragma once
// The service's records live in one SQL database behind this interface: SQLite (a file, or
// memory) for the embedded and single-process service, PostgreSQL for several stateless service
// processes sharing one database. Statements are written once for both: placeholders are $1, $2, …,
// values are always bound (never spliced into the SQL text), and the SQL keeps to what
// PostgreSQL-compatible distributed databases also accept (no advisory locks, no listen/notify, no
// server-side functions). Results arrive as text cells, read back as numbers where they are.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gmservice {

using SqlValue = std::variant<std::int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

struct SqlRow {
    std::vector<std::optional<std::string>> cells;
    std::int64_t Int(std::size_t column) const;
    double Real(std::size_t column) const;
    std::string Text(std::size_t column) const;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    std::int64_t changed = 0;  // rows inserted, updated or deleted
};

// One connection, for the statements of one piece of work.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual bool Run(const std::string& sql, const SqlParams& params, SqlResult& result,
                     std::string& error) = 0;
    bool Run(const std::string& sql, const SqlParams& params, std::string& error) {
        SqlResult ignored;
        return Run(sql, params, ignored, error);
    }
    // Whether the last failure was the database resolving a conflict between transactions (a
    // deadlock, a serialisation failure, a busy file): the whole transaction may simply run again.
    virtual bool LastFailureTransient() const { return false; }
};

class SqlDatabase {
public:
    enum class Kind { Sqlite, Postgres };

    virtual ~SqlDatabase() = default;
    virtual Kind GetKind() const = 0;
    // Where the records are, for messages: never carries a password.
    virtual std::string Describe() const = 0;

    // One statement on its own.
    bool Run(const std::string& sql, const SqlParams& params, SqlResult& result, std::string& error);
    bool Run(const std::string& sql, const SqlParams& params, std::string& error) {
        SqlResult ignored;
        return Run(sql, params, ignored, error);
    }
    // `work` on one connection inside a transaction: committed when it returns true, rolled back
    // when it returns false (then `error` says why). A transaction the database gave up on to
    // resolve a conflict with another runs again, a few times at most.
    bool Transaction(const std::function<bool(SqlSession&, std::string&)>& work, std::string& error);
    // Whether the database answers.
    bool Ping(std::string& error);

    // A connection borrowed for a while; back to the database when destroyed.
    class Lease {
    public:
        Lease(SqlSession* session, std::function<void()> release)
            : _session(session), _release(std::move(release)) {}
        ~Lease() {
            if (_release)
                _release();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqlSession& operator*() const { return *_session; }

    private:
        SqlSession* _session;
        std::function<void()> _release;
    };
    virtual std::unique_ptr<Lease> Acquire(std::string& error) = 0;

protected:
    // How a writing transaction starts.
    virtual const char* BeginSql() const = 0;
};

// True for a target naming a PostgreSQL database ("postgresql://…" or "postgres://…").
bool IsPostgresTarget(const std::string& target);

// Opens the database `target` names: a PostgreSQL URL (with up to `poolSize` connections), else a
// SQLite file (memory when empty). Null with `error` set when it cannot.
std::shared_ptr<SqlDatabase> OpenSqlDatabase(const std::string& target, int poolSize, std::string& error);

}  // namespace gmservice
