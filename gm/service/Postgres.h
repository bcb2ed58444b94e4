#pragma once
// The PostgreSQL backend of the service's records, through libpq: a pool of connections per
// service process (opened as requests need them, up to a size), each keeping its own prepared
// statements. Several service processes may share one database.

#include <memory>
#include <string>

#include "gm/service/SqlDatabase.h"

namespace gmservice {

// Connects to `url` ("postgresql://user@host:port/database?…"), keeping up to `poolSize`
// connections. Null with `error` set when the database cannot be reached; the error never
// carries the URL's password.
std::shared_ptr<SqlDatabase> OpenPostgres(const std::string& url, int poolSize, std::string& error);

}  // namespace gmservice
