/*
 * Turns JSON text into deployment settings, all or nothing. FromFile reads the file and passes its
 * text to FromText, which fills a separate record and moves it into the caller's settings only
 * after the checks pass, so a failure leaves those settings as they were.
 */
#include "gm/core/TavGmDeploymentSettings.h"

#include <limits>

#include "engine/base/ReadFile.h"
#include "engine/json/Json.h"

namespace TavloGM {

bool TavGmDeploymentSettings::FromText(const std::string& text, TavGmDeploymentSettings& settings,
                                       std::string& error) {
    engine::JsonError jsonError;
    const auto json = engine::ParseJson(text, &jsonError);
    if (!json || !json->is_object()) {
        error = "the deployment settings must be a JSON object";
        // The parser's reason is added only when the text is not JSON at all; valid JSON of
        // another kind, such as [], gets the plain message.
        if (!json)
            error += " (" + jsonError.Describe() + ")";
        return false;
    }
    TavGmDeploymentSettings read;
    read.serviceUrl = engine::JsonGetString(*json, "serviceUrl");
    // Read as 64 bits so that 3000000000 is seen to be out of range and refused, instead of being
    // narrowed to a different id.
    const std::int64_t id = engine::JsonGetInt(*json, "gameId", 0);
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max()) {
        error = "\"gameId\" must be a 32-bit integer";
        return false;
    }
    read.gameId = static_cast<std::int32_t>(id);
    read.secretKey = engine::JsonGetString(*json, "secretKey");
    read.applicationVersion = engine::JsonGetString(*json, "applicationVersion");
    read.storeIdentifier = engine::JsonGetString(*json, "storeIdentifier");
    read.extraCaFile = engine::JsonGetString(*json, "extraCaFile");
    settings = std::move(read);
    return true;
}

bool TavGmDeploymentSettings::FromFile(const std::string& path, TavGmDeploymentSettings& settings,
                                       std::string& error) {
    const std::optional<std::string> text = engine::ReadFile(path);
    if (!text) {
        error = "cannot read the deployment settings file '" + path + "'";
        return false;
    }
    if (!FromText(*text, settings, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace TavloGM
