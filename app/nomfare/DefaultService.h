#pragma once
// The game-management service a run talks to when its deployment names none. On desktop it is the
// built-in service (BuiltInService.h) started in this process on loopback. In a browser
// it is the page's own origin: the service that delivered the page serves the API beside it.
// One implementation per platform (desktop/, web/).

#include <memory>
#include <string>

#include "gm/core/TavGmDeploymentSettings.h"

namespace nomfare {

// Keeps the default service alive for the run; whatever it started stops when it is destroyed.
class DefaultService {
public:
    virtual ~DefaultService() = default;
    virtual std::string BaseUrl() const = 0;
};

// Picks or starts the default service for `deployment` and fills in its address (and, for a
// service started here, a fresh secret key when the deployment has none); `contentDir` is the
// run's content folder option. Null with `error` set when there is none to be had.
std::unique_ptr<DefaultService> StartDefaultService(const std::string& contentDir,
                                                    TavloGM::TavGmDeploymentSettings& deployment,
                                                    std::string& error);

}  // namespace nomfare
