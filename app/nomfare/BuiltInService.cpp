#include "app/nomfare/BuiltInService.h"

#include <random>

#include <fmt/format.h>

#include "engine/storage/DataFolder.h"
#include "gm/service/LocalService.h"

namespace nomfare {
namespace {

// A fresh secret for a service started in-process: it lives only in this process's memory.
std::string RandomSecret() {
    std::random_device device;
    std::string secret;
    for (int i = 0; i < 32; ++i)
        secret += "0123456789abcdef"[device() % 16];
    return secret;
}

}  // namespace

std::unique_ptr<gmservice::GmService> StartBuiltInService(const std::string& contentDir,
                                                          TavloGM::TavGmDeploymentSettings& deployment,
                                                          std::string& error) {
    if (deployment.secretKey.empty())
        deployment.secretKey = RandomSecret();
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
