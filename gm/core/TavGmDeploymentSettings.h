#pragma once
// What differs from one deployment of the game to another: where the service lives, the game's id
// and secret key there, the application's version text and store identifier, and an extra
// certificate authority to trust (a local service's). Read from a JSON settings file or set by the
// program; nothing here is compiled into a code path.
//
// The secret key is kept only in memory: it is never written back, logged or shown.

#include <cstdint>
#include <string>

namespace TavloGM {

struct TavGmDeploymentSettings {
    std::string serviceUrl;  // base URL; requests go to serviceUrl + "/" + endpoint
    std::int32_t gameId = 0;
    std::string secretKey;
    std::string applicationVersion;  // a plain decimal number such as "1.4"
    std::string storeIdentifier;     // the package identifier the stores know the game by
    std::string extraCaFile;         // PEM file of authorities trusted besides the system's

    // Fills `settings` from a JSON object with the members "serviceUrl", "gameId", "secretKey",
    // "applicationVersion", "storeIdentifier" and "extraCaFile"; false with a reason otherwise.
    static bool FromText(const std::string& text, TavGmDeploymentSettings& settings, std::string& error);
    static bool FromFile(const std::string& path, TavGmDeploymentSettings& settings, std::string& error);
};

}  // namespace TavloGM
