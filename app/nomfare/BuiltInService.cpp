#include "app/nomfare/BuiltInService.h"

#include <fmt/format.h>

#include "engine/storage/DataFolder.h"
#include "gm/service/LocalService.h"

namespace nomfare {

std::unique_ptr<gmservice::GmService> StartBuiltInService(const std::string& contentDir,
                                                          TavloGM::TavGmDeploymentSettings& deployment,
                                                          std::string& error) {
    if (deployment.secretKey.empty())
        deployment.secretKey = gmservice::NewSecretKey();
    // A content folder of one's own (levels to try, say) may leave the service's file out.
    std::filesystem::path file = ContentPath(contentDir, BuiltInServiceConfigName);
    std::error_code ec;
    if (!contentDir.empty() && !std::filesystem::exists(file, ec))
        file = ContentPath({}, BuiltInServiceConfigName);
    gmservice::ServiceConfig config;
    if (!gmservice::ServiceConfig::FromFile(file.string(), config, error, deployment.secretKey))
        return nullptr;
    // The run's own secret replaces any the file names, so the game always matches its service.
    const auto game = config.games.find(deployment.gameId);
    if (game == config.games.end()) {
        error = fmt::format("{} serves no game {}", file.string(), deployment.gameId);
        return nullptr;
    }
    game->second.secretKey = deployment.secretKey;
    auto service = gmservice::StartLocalService(engine::DataFolder::Get(), std::move(config), error);
    if (service)
        deployment.serviceUrl = service->BaseUrl();
    return service;
}

}  // namespace nomfare
