/*
 * Reads SDK settings from JSON and holds the one set in use for the whole program. FromFile loads
 * the text and passes it to FromText, which checks each known member by type. Neither puts its
 * result into use: the caller must hand it to Set.
 */
#include "engine/sdk/SdkSettings.h"

#include "engine/base/ReadFile.h"
#include "engine/json/Json.h"

namespace engine::sdk {
namespace {

SdkSettings& CurrentSlot() {
    static SdkSettings settings;
    return settings;
}

// An absent member is a success that leaves `target` as it was. A member of another type, null
// included, fails and sets `error`.
bool ReadString(const Json& json, const char* key, std::string& target, std::string& error) {
    const Json* member = JsonFind(json, key);
    if (!member)
        return true;
    if (!member->is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    target = member->get<std::string>();
    return true;
}

bool ReadBool(const Json& json, const char* key, bool& target, std::string& error) {
    const Json* member = JsonFind(json, key);
    if (!member)
        return true;
    if (!member->is_boolean()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    target = member->get<bool>();
    return true;
}

}  // namespace

bool SdkSettings::FromText(const std::string& text, SdkSettings& settings, std::string& error) {
    JsonError jsonError;
    const auto json = ParseJson(text, &jsonError);
    if (!json || !json->is_object()) {
        error = "the SDK settings must be a JSON object";
        // Only a parse failure has details to add; text such as [] parses and gets the plain
        // message.
        if (!json)
            error += " (" + jsonError.Describe() + ")";
        return false;
    }
    // Read into a fresh object, so a failure leaves the caller's settings untouched. On success
    // the whole object is replaced: absent members take the defaults, not the values `settings`
    // held before.
    SdkSettings read;
    // Stops at the first bad member, so `error` names just that one. Members with other names are
    // ignored.
    if (!ReadString(*json, "gameAnalyticsGameKey", read.gameAnalyticsGameKey, error) ||
        !ReadString(*json, "gameAnalyticsSecretKey", read.gameAnalyticsSecretKey, error) ||
        !ReadBool(*json, "engineAnalyticsEnabled", read.engineAnalyticsEnabled, error) ||
        !ReadString(*json, "attributionDevKey", read.attributionDevKey, error) ||
        !ReadString(*json, "attributionLinkDomainSuffix", read.attributionLinkDomainSuffix, error) ||
        !ReadString(*json, "socialAppId", read.socialAppId, error) ||
        !ReadString(*json, "socialClientToken", read.socialClientToken, error))
        return false;
    settings = std::move(read);
    return true;
}

bool SdkSettings::FromFile(const std::string& path, SdkSettings& settings, std::string& error) {
    const std::optional<std::string> text = engine::ReadFile(path);
    if (!text) {
        error = "cannot read the SDK settings file '" + path + "'";
        return false;
    }
    if (!FromText(*text, settings, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The reference is to the one stored object, so a later Set or Reset shows through it; code that
// needs stable values must copy.
const SdkSettings& SdkSettings::Current() {
    return CurrentSlot();
}

void SdkSettings::Set(SdkSettings settings) {
    CurrentSlot() = std::move(settings);
}

void SdkSettings::Reset() {
    CurrentSlot() = SdkSettings{};
}

}  // namespace engine::sdk
