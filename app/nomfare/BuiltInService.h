#pragma once
// The game-management service the game starts in its own process when no service is named: the
// shipped configuration (gm-service.json in the content folder: the game settings, remote
// settings, A/B test and quality setting a developer's service hands out), on 127.0.0.1 with a free
// port and its database in the data folder. The configuration holds no secret key; the game's
// deployment gives one, else a fresh one is made for the run and lives only in this process.

#include <filesystem>
#include <memory>
#include <string>

#include "app/nomfare/ContentPath.h"
#include "gm/core/TavGmDeploymentSettings.h"
#include "gm/service/GmService.h"

namespace nomfare {

// The service configuration's file name inside the content folder.
inline constexpr const char* BuiltInServiceConfigName = "gm-service.json";

// Starts the built-in service for `deployment`'s game, configured by the content folder's
// gm-service.json (the built-in content's when a content folder of one's own has none), and points
// `deployment` at it (its secret key is filled in when empty). Null, with `error` set, when the
// configuration cannot be read, does not serve that game, or the service does not start.
std::unique_ptr<gmservice::GmService> StartBuiltInService(const std::string& contentDir,
                                                          TavloGM::TavGmDeploymentSettings& deployment,
                                                          std::string& error);

}  // namespace nomfare
