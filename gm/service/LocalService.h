#pragma once
// The local service as a program embeds it: started in-process on 127.0.0.1 with a free port, its
// database in the data folder, serving the one game the program is deployed as. This is what lets
// the whole client flow run on a fresh machine with nothing else installed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gm/service/GmService.h"

namespace gmservice {

// A configuration serving one game: its id and secret key come from the program's own deployment
// settings, the game settings and remote settings from `gameSettingsJson` and `settingsJson`
// (JSON objects; empty leaves the member out of the answers).
bool ConfigForGame(std::int32_t gameId, const std::string& secretKey, const std::string& gameSettingsJson,
                   const std::string& settingsJson, ServiceConfig& config, std::string& error);

// A fresh secret key for a service started in-process: 32 hexadecimal digits from the system's
// random source. It lives only in the process's memory, so there is no stored key to leak; a
// shipped game takes its key from its deployment settings instead.
std::string NewSecretKey();

// Starts the service on 127.0.0.1 with a free port and the database "gm-service.db" in
// `dataFolder`. Null (with `error` set) when it cannot start.
std::unique_ptr<GmService> StartLocalService(const std::filesystem::path& dataFolder, ServiceConfig config,
                                             std::string& error);

}  // namespace gmservice
