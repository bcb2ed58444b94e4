#include "gm/service/Sqlite.h"

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace gmservice::sqlite {

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
        engine::Log::Errorf("[GmService] Cannot prepare a statement: {}", sqlite3_errmsg(db));
        _stmt = nullptr;
    }
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (_stmt)
        sqlite3_bind_int64(_stmt, index, value);
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (_stmt)
        sqlite3_bind_double(_stmt, index, value);
    return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
    if (_stmt)
        sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)))
                : std::string();
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "unknown SQLite error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Open(sqlite3*& db, const std::string& path, const char* setupSql, const char* what, std::string& error) {
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
    const std::string file = path.empty() ? ":memory:" : path;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = fmt::format("cannot open {} '{}': {}", what, file, db ? sqlite3_errmsg(db) : "no memory");
        if (db)
            sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!Exec(db, setupSql, error)) {
        error = fmt::format("cannot prepare {} '{}': {}", what, file, error);
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    return true;
}

}  // namespace gmservice::sqlite
