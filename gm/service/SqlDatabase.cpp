/*
 * Holds what the database kinds share: reading text cells as values, borrowing a connection for
 * one statement or a whole transaction, and choosing the backend from the target. Run and
 * Transaction hold a lease until they return, so the connection stays theirs for that time. Errors
 * travel as false with a text.
 */
#include "gm/service/SqlDatabase.h"

#include <charconv>

#include "gm/service/Postgres.h"
#include "gm/service/Sqlite.h"

namespace gmservice {

// A missing column or NULL reads as 0. "12" parses whole; "12.7" stops at the point, so it goes
// through Real and is cut to 12.
std::int64_t SqlRow::Int(std::size_t column) const {
    if (column >= cells.size() || !cells[column])
        return 0;
    const std::string& text = *cells[column];
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size())
        return value;
    // A sum or an average may come back as a decimal.
    return static_cast<std::int64_t>(Real(column));
}

// Text that does not start with a number, or is out of range, makes std::stod throw and reads as
// 0.0.
double SqlRow::Real(std::size_t column) const {
    if (column >= cells.size() || !cells[column])
        return 0.0;
    try {
        return std::stod(*cells[column]);
    } catch (const std::exception&) {
        return 0.0;
    }
}

std::string SqlRow::Text(std::size_t column) const {
    return column < cells.size() && cells[column] ? *cells[column] : std::string();
}

bool SqlDatabase::Run(const std::string& sql, const SqlParams& params, SqlResult& result,
                      std::string& error) {
    const auto lease = Acquire(error);
    return lease && (**lease).Run(sql, params, result, error);
}

// `work` may run up to four times, so it must be repeatable. It should use only the session it is
// given: calling Run on the database would ask for a second lease while this one is held.
bool SqlDatabase::Transaction(const std::function<bool(SqlSession&, std::string&)>& work,
                              std::string& error) {
    const auto lease = Acquire(error);
    if (!lease)
        return false;
    SqlSession& session = **lease;
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        if (!session.Run(BeginSql(), {}, error))
            return false;
        if (work(session, error) && session.Run("COMMIT", {}, error))
            return true;
        // Asked before the ROLLBACK, because that statement resets the session's record of the
        // last failure. The separate `ignored` likewise keeps the original error for the caller.
        const bool again = session.LastFailureTransient() && attempt < kAttempts;
        std::string ignored;
        session.Run("ROLLBACK", {}, ignored);
        if (!again)
            return false;
    }
}

bool SqlDatabase::Ping(std::string& error) {
    SqlResult result;
    return Run("SELECT 1", {}, result, error) && result.rows.size() == 1;
}

bool IsPostgresTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

// Anything without a PostgreSQL prefix is taken as a SQLite path, the empty string included.
std::shared_ptr<SqlDatabase> OpenSqlDatabase(const std::string& target, int poolSize, std::string& error) {
    if (IsPostgresTarget(target))
        return OpenPostgres(target, poolSize, error);
    return OpenSqlite(target, error);
}

}  // namespace gmservice
