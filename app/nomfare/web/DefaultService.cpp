// Browser: the default service is the page's own origin (nomfare-gm-service --web serves the game
// and the API together); a page opened from a file has none and plays offline. Nothing is
// started, so nothing needs stopping.

#include "app/nomfare/DefaultService.h"

#include "engine/log/Log.h"
#include "engine/platform/Application.h"

namespace nomfare {
namespace {

class OriginService final : public DefaultService {
public:
    explicit OriginService(std::string url) : _url(std::move(url)) {}
    std::string BaseUrl() const override { return _url; }

private:
    std::string _url;
};

}  // namespace

std::unique_ptr<DefaultService> StartDefaultService(const std::string&,
                                                    TavloGM::TavGmDeploymentSettings& deployment,
                                                    std::string&) {
    std::string origin = engine::Application::HomeAddress();
    // A page opened from a file ("file://", or the opaque origin "null") has no service: the game
    // plays offline as it does whenever the service cannot be reached.
    if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0)
        origin.clear();
    deployment.serviceUrl = origin;
    if (origin.empty())
        engine::Log::Info(
            "nomfare: no game-management service for a page opened from a file; playing offline");
    else
        engine::Log::Infof("nomfare: game-management service at the page's origin, {}", origin);
    return std::make_unique<OriginService>(origin);
}

}  // namespace nomfare
