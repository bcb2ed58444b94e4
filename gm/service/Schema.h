#pragma once
// The tables of the service's records, the same in every backend, created and migrated by the
// service itself. The database remembers its schema version; a database whose schema is newer
// than this service knows is refused, so an older service never writes to records it does not
// understand.

#include <cstdint>
#include <string>

#include "gm/service/SqlDatabase.h"

namespace gmservice {

inline constexpr std::int64_t kSchemaVersion = 1;

// Creates the tables on an empty database, migrates an older one, refuses a newer one (false with
// a clear `error`). Safe when several service processes start on one database at once.
bool PrepareSchema(SqlDatabase& database, std::string& error);

// The version the database records (0 when it records none).
std::int64_t SchemaVersion(SqlDatabase& database);

}  // namespace gmservice
