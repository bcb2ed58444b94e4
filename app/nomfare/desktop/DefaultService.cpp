// Desktop: the default service is the built-in one, started in this process.

#include "app/nomfare/DefaultService.h"

#include "app/nomfare/BuiltInService.h"
#include "engine/log/Log.h"

namespace nomfare {
namespace {

// Keeps a game-management service running in this process and gives out its address through the
// DefaultService interface. StartDefaultService starts the service first and wraps it only on
// success, so an object of this class begins with a live service. It is the sole owner: destroying
// it destroys the service, so the caller holds it for as long as the address is in use.
class LocalDefaultService final : public DefaultService {
public:
    explicit LocalDefaultService(std::unique_ptr<gmservice::GmService> service)
        : _service(std::move(service)) {}
    std::string BaseUrl() const override { return _service->BaseUrl(); }

private:
    std::unique_ptr<gmservice::GmService> _service;
};

}  // namespace

std::unique_ptr<DefaultService> StartDefaultService(const std::string& contentDir,
                                                    TavloGM::TavGmDeploymentSettings& deployment,
                                                    std::string& error) {
    auto service = StartBuiltInService(contentDir, deployment, error);
    if (!service) {
        // The reason StartBuiltInService left in the same string is kept behind the prefix.
        error = "the local game-management service did not start: " + error;
        return nullptr;
    }
    engine::Log::Infof("nomfare: local game-management service at {}", deployment.serviceUrl);
    return std::make_unique<LocalDefaultService>(std::move(service));
}

}  // namespace nomfare
