#pragma once
// The SQLite plumbing the service's stores share: a prepared statement that finalises itself, and
// opening a database file (or memory) with its schema.

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace gmservice::sqlite {

// A prepared statement; values are bound by index (never spliced into the SQL text).
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return _stmt != nullptr; }
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::int32_t value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, const std::string& value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    double Real(int column) const { return sqlite3_column_double(_stmt, column); }
    std::string Text(int column) const;

private:
    sqlite3_stmt* _stmt = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error);

// Opens `path` (memory when empty) and runs `setupSql`; on failure `db` is closed and null and
// `error` names `what` and the file.
bool Open(sqlite3*& db, const std::string& path, const char* setupSql, const char* what, std::string& error);

}  // namespace gmservice::sqlite
