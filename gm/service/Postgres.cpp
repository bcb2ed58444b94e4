/*
 * Runs the service's SQL through libpq over a bounded set of reusable connections. Opening the
 * database connects once straight away, so an unreachable server shows up there; more connections
 * are opened when a caller finds none idle. A caller acquires a lease and runs statements on its
 * session, and the lease's callback puts the session back and wakes one waiter. A leased session
 * is off the idle list, so its statement cache and failure flag need no lock; the pool's mutex
 * guards only the lists and the count.
 */
#include "gm/service/Postgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

namespace gmservice {
namespace {

// libpq ends its messages with a newline, which would split the longer error lines built from
// them. A null or blank message becomes a fixed text, so a failure still shows a reason.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "unknown PostgreSQL error" : text;
}

// Owns one PGconn from construction to PQfinish. It cannot be copied, because two owners would
// finish the same connection twice.
class PostgresSession : public SqlSession {
public:
    explicit PostgresSession(PGconn* connection) : _connection(connection) {
        // "already exists, skipping" and the like are not for the service's output.
        PQsetNoticeProcessor(
            _connection, [](void*, const char*) {}, nullptr);
    }
    ~PostgresSession() override { PQfinish(_connection); }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // Reconnects a connection the server or the network dropped.
    bool Healthy(std::string& error) {
        if (PQstatus(_connection) == CONNECTION_OK)
            return true;
        PQreset(_connection);
        // PQreset starts a new server session, and prepared statements end with the old one.
        // Keeping the cache would make Run execute names such as "s0" that the new session does
        // not know.
        _prepared.clear();
        if (PQstatus(_connection) == CONNECTION_OK)
            return true;
        error = Trimmed(PQerrorMessage(_connection));
        return false;
    }

    bool Run(const std::string& sql, const SqlParams& params, SqlResult& result,
             std::string& error) override {
        result = SqlResult{};
        // Cleared before Prepare, so that a failure there is not reported as transient because of
        // an earlier deadlock.
        _transient = false;
        const std::string* name = Prepare(sql, params.size(), error);
        if (name == nullptr)
            return false;
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& value : params) {
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                texts.push_back(std::to_string(*number));
            } else if (const auto* real = std::get_if<double>(&value)) {
                // Writes the shortest digits that read back as the same double. std::to_string
                // keeps six decimals and would turn 0.00000012 into "0.000000".
                texts.push_back(fmt::format("{}", *real));
            } else {
                texts.push_back(std::get<std::string>(value));
            }
        }
        // The pointers are taken only once `texts` is complete: they point into its strings, and
        // adding to it later could move them.
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& text : texts) {
            values.push_back(text.c_str());
            lengths.push_back(static_cast<int>(text.size()));
        }
        // The null formats argument sends each parameter as text, and the final 0 asks for text
        // results. A null answer counts as a fatal error in PQresultStatus, so it takes the
        // failure path below.
        PGresult* answer = PQexecPrepared(_connection, name->c_str(), static_cast<int>(values.size()),
                                          values.data(), lengths.data(), nullptr, 0);
        const ExecStatusType status = PQresultStatus(answer);
        // A query that returns rows reports PGRES_TUPLES_OK even when it finds none; a statement
        // without a result set reports PGRES_COMMAND_OK.
        const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!ok) {
            error = Trimmed(PQresultErrorMessage(answer));
            // Null when the failure arose in libpq itself, such as a lost connection. The text
            // belongs to `answer`, so it must be read before PQclear.
            const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
            // 40001 serialization_failure, 40P01 deadlock_detected.
            _transient = state != nullptr && (std::string(state) == "40001" || std::string(state) == "40P01");
            PQclear(answer);
            return false;
        }
        const int rows = PQntuples(answer);
        const int columns = PQnfields(answer);
        result.rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue returns an empty string for NULL as well, so only this call tells the
                // two apart.
                if (PQgetisnull(answer, r, c)) {
                    row.cells.emplace_back();
                } else {
                    row.cells.emplace_back(std::string(PQgetvalue(answer, r, c),
                                                       static_cast<std::size_t>(PQgetlength(answer, r, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        // PQcmdTuples gives the count as text: "3" after an update of three rows, and an empty
        // string, read as 0, after a statement such as CREATE TABLE.
        result.changed = std::atoll(PQcmdTuples(answer));
        PQclear(answer);
        return true;
    }

    bool LastFailureTransient() const override { return _transient; }

    std::string Describe() const {
        return fmt::format("the PostgreSQL database '{}' on {}:{}", PQdb(_connection), PQhost(_connection),
                           PQport(_connection));
    }

private:
    // Prepares each distinct SQL text once per connection and returns its name, or null on
    // failure. Names follow the cache size, "s0" then "s1"; entries leave only all together on a
    // reset, so a live name is not reused. A failed statement is not cached. The returned pointer
    // survives later inserts because map nodes do not move.
    const std::string* Prepare(const std::string& sql, std::size_t params, std::string& error) {
        if (const auto found = _prepared.find(sql); found != _prepared.end())
            return &found->second;
        const std::string name = fmt::format("s{}", _prepared.size());
        PGresult* prepared =
            PQprepare(_connection, name.c_str(), sql.c_str(), static_cast<int>(params), nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        if (!ok)
            error = Trimmed(PQresultErrorMessage(prepared));
        PQclear(prepared);
        if (!ok)
            return nullptr;
        return &_prepared.emplace(sql, name).first->second;
    }

    PGconn* _connection;
    std::map<std::string, std::string> _prepared;
    bool _transient = false;
};

// `_all` owns the sessions and `_free` points to the idle ones. A lease's callback uses both this
// object and the session, so the database must outlive its leases.
class PostgresDatabase : public SqlDatabase {
public:
    PostgresDatabase(std::string url, std::size_t poolSize, std::unique_ptr<PostgresSession> first)
        : _url(std::move(url)), _poolSize(poolSize), _description(first->Describe()) {
        _free.push_back(first.get());
        _all.push_back(std::move(first));
    }

    Kind GetKind() const override { return Kind::Postgres; }
    std::string Describe() const override { return _description; }

    std::unique_ptr<Lease> Acquire(std::string& error) override {
        PostgresSession* session = nullptr;
        {
            std::unique_lock lock(_mutex);
            // Waits with no time limit. With a pool size of 2 and both sessions leased, a third
            // caller sleeps until one is released or an attempt to open one fails.
            _available.wait(lock, [this] { return !_free.empty() || _count < _poolSize; });
            if (!_free.empty()) {
                session = _free.back();
                _free.pop_back();
            } else {
                ++_count;  // this slot is being opened
            }
        }
        // Connecting happens outside the lock, so other callers can take and return sessions
        // meanwhile. The slot counted above keeps them from opening too many.
        if (session == nullptr) {
            auto opened = Connect(_url, error);
            if (!opened) {
                {
                    std::lock_guard lock(_mutex);
                    --_count;
                }
                // The slot just given back lets a waiter try to connect; without this wake-up it
                // could sleep on.
                _available.notify_one();
                return nullptr;
            }
            std::lock_guard lock(_mutex);
            session = opened.get();
            _all.push_back(std::move(opened));
        }
        // A reconnect may be slow, so it too runs without the lock. A session that stays broken
        // returns to the pool and keeps its slot, and its next borrower tries the reset again.
        if (!session->Healthy(error)) {
            Release(session);
            return nullptr;
        }
        return std::make_unique<Lease>(session, [this, session] { Release(session); });
    }

    static std::unique_ptr<PostgresSession> Connect(const std::string& url, std::string& error) {
        PGconn* connection = PQconnectdb(url.c_str());
        if (connection == nullptr) {
            error = "cannot connect to PostgreSQL: no memory";
            return nullptr;
        }
        if (PQstatus(connection) != CONNECTION_OK) {
            error = "cannot connect to PostgreSQL: " + Trimmed(PQerrorMessage(connection));
            // PQconnectdb returns an object even when connecting fails, and that object must be
            // freed, after its message has been copied.
            PQfinish(connection);
            return nullptr;
        }
        return std::make_unique<PostgresSession>(connection);
    }

protected:
    const char* BeginSql() const override { return "BEGIN"; }

private:
    void Release(PostgresSession* session) {
        {
            std::lock_guard lock(_mutex);
            _free.push_back(session);
        }
        _available.notify_one();
    }

    const std::string _url;
    const std::size_t _poolSize;
    const std::string _description;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<PostgresSession>> _all;
    // Connections open or being opened: a connection counts against the pool from the start.
    std::size_t _count = 1;
    std::vector<PostgresSession*> _free;
};

}  // namespace

std::shared_ptr<SqlDatabase> OpenPostgres(const std::string& url, int poolSize, std::string& error) {
    auto first = PostgresDatabase::Connect(url, error);
    if (!first)
        return nullptr;
    // A size of 0 or less becomes 1; a negative number cast to std::size_t would otherwise make
    // the pool practically unbounded.
    return std::make_shared<PostgresDatabase>(url, static_cast<std::size_t>(std::max(1, poolSize)),
                                              std::move(first));
}

}  // namespace gmservice
