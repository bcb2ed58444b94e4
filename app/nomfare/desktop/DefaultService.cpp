// Desktop: the default service is the local one, started in this process.

#include "app/nomfare/DefaultService.h"

#include <random>

#include "engine/log/Log.h"
#include "engine/storage/DataFolder.h"
#include "gm/service/LocalService.h"

namespace nomfare {
namespace {

// A fresh secret for the service started in-process: it lives only in this process's memory.
std::string RandomSecret() {
    std::random_device device;
    std::string secret;
    for (int i = 0; i < 32; ++i)
        secret += "0123456789abcdef"[device() % 16];
    return secret;
}

class LocalDefaultService final : public DefaultService {
public:
    explicit LocalDefaultService(std::unique_ptr<gmservice::GmService> service)
        : _service(std::move(service)) {}
    std::string BaseUrl() const override { return _service->BaseUrl(); }

private:
    std::unique_ptr<gmservice::GmService> _service;
};

}  // namespace

std::unique_ptr<DefaultService> StartDefaultService(TavloGM::TavGmDeploymentSettings& deployment,
                                                    std::string& error) {
    if (deployment.secretKey.empty())
        deployment.secretKey = RandomSecret();
    gmservice::ServiceConfig config;
    if (!gmservice::ConfigForGame(deployment.gameId, deployment.secretKey, "", "", config, error))
        return nullptr;
    auto service = gmservice::StartLocalService(engine::DataFolder::Get(), std::move(config), error);
    if (!service) {
        error = "the local game-management service did not start: " + error;
        return nullptr;
    }
    auto started = std::make_unique<LocalDefaultService>(std::move(service));
    deployment.serviceUrl = started->BaseUrl();
    engine::Log::Infof("nomfare: local game-management service at {}", deployment.serviceUrl);
    return started;
}

}  // namespace nomfare
