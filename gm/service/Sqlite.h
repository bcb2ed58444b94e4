#pragma once
// The SQLite backend of the service's records: one connection (to a file, or to memory) shared
// behind a mutex, statements prepared once and kept. SQLite serialises writers anyway; the file
// is for one service process.

#include <memory>
#include <string>

#include "gm/service/SqlDatabase.h"

namespace gmservice {

// Opens `path` (memory when empty) in write-ahead-log mode. Null with `error` set when it cannot.
std::shared_ptr<SqlDatabase> OpenSqlite(const std::string& path, std::string& error);

}  // namespace gmservice
