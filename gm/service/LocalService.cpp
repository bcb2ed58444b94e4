/*
 * Builds a one-game configuration as JSON, then starts a GmService with it in the same process.
 * ConfigForGame goes through the ordinary JSON reader, so an embedded game meets the same checks
 * as a configuration file.
 */
#include "gm/service/LocalService.h"

#include <random>
#include <system_error>

namespace gmservice {

bool ConfigForGame(std::int32_t gameId, const std::string& secretKey, const std::string& gameSettingsJson,
                   const std::string& settingsJson, ServiceConfig& config, std::string& error) {
    engine::Json game = engine::Json::object();
    game["gameId"] = gameId;
    game["secretKey"] = secretKey;
    for (const auto& [name, text] :
         {std::pair{"gameSettings", &gameSettingsJson}, {"settings", &settingsJson}}) {
        if (text->empty())
            continue;
        auto parsed = engine::ParseJson(*text);
        // Checked here because FromJson would also accept a string for these members; this way
        // only an object, or no text at all, gets through.
        if (!parsed || !parsed->is_object()) {
            error = std::string("the ") + name + " must be a JSON object";
            return false;
        }
        game[name] = std::move(*parsed);
    }
    engine::Json json = engine::Json::object();
    json["games"] = engine::Json::array({game});
    return ServiceConfig::FromJson(json, config, error);
}

std::unique_ptr<GmService> StartLocalService(const std::filesystem::path& dataFolder, ServiceConfig config,
                                             std::string& error) {
    std::error_code code;
    // A folder that already exists sets no error code, so a second run passes here.
    std::filesystem::create_directories(dataFolder, code);
    if (code) {
        error = "cannot create the data folder '" + dataFolder.string() + "': " + code.message();
        return nullptr;
    }
    ServiceOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.databasePath = (dataFolder / "gm-service.db").string();
    // The program reads its answers, never the service's own record of the requests.
    options.requestLogBytes = 0;
    auto service = std::make_unique<GmService>(options, std::move(config));
    // On failure the unique_ptr destroys the service, and `error` holds what Start reported.
    if (!service->Start(error))
        return nullptr;
    return service;
}

std::string NewSecretKey() {
    std::random_device device;
    std::string secret;
    // Each draw picks one digit, so 29 gives 29 % 16 = 13, the digit 'd'.
    for (int i = 0; i < 32; ++i)
        secret += "0123456789abcdef"[device() % 16];
    return secret;
}

}  // namespace gmservice
