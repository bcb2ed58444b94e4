/*
 * Turns a JSON configuration into the games and faults the service works from, stopping at the
 * first problem with a reason in `error`. FromFile reads the text and passes it to FromText, which
 * parses it and passes the document to FromJson, where the members are checked. Each layer adds
 * its own context to the error on the way back.
 */
#include "gm/service/ServiceConfig.h"

#include <limits>

#include <fmt/format.h>

#include "engine/base/ReadFile.h"

namespace gmservice {
namespace {

// An object member is sent as its JSON text, a string member as written.
bool ReadTextMember(const engine::Json& game, const char* name, std::optional<std::string>& out,
                    std::string& error) {
    const engine::Json* member = engine::JsonFind(game, name);
    // A missing member and an explicit null both leave `out` unset, which is not an error.
    if (member == nullptr || member->is_null())
        return true;
    if (member->is_string()) {
        out = member->get<std::string>();
    } else if (member->is_object()) {
        out = engine::DumpJson(*member);
    } else {
        error = fmt::format("\"{}\" must be an object or a string", name);
        return false;
    }
    return true;
}

}  // namespace

bool ServiceConfig::FromJson(const engine::Json& json, ServiceConfig& config, std::string& error,
                             const std::string& secretKey) {
    // Starts from nothing, so earlier games do not linger. After a failure `config` may hold the
    // games read so far, so use it only when the result is true.
    config = ServiceConfig{};
    const engine::Json* games = engine::JsonFind(json, "games");
    if (games == nullptr || !games->is_array() || games->empty()) {
        error = "the configuration needs a non-empty \"games\" array";
        return false;
    }
    for (const engine::Json& game : *games) {
        GameEntry entry;
        const std::int64_t id = engine::JsonGetInt(game, "gameId", 0);
        // Checked as 64 bits before narrowing: 4294968297 would otherwise become game 1001. A
        // missing id reads as 0 and is refused here too.
        if (id <= 0 || id > std::numeric_limits<std::int32_t>::max()) {
            error = "every game needs a positive 32-bit \"gameId\"";
            return false;
        }
        entry.gameId = static_cast<std::int32_t>(id);
        // The game's own key comes first, and `secretKey` only fills in for a missing one. With
        // neither, the configuration is refused.
        entry.secretKey = engine::JsonGetString(game, "secretKey", secretKey);
        if (entry.secretKey.empty()) {
            error = fmt::format("game {} has no \"secretKey\" and none was given", id);
            return false;
        }
        if (!ReadTextMember(game, "gameSettings", entry.gameSettingsText, error) ||
            !ReadTextMember(game, "settings", entry.settingsText, error)) {
            return false;
        }
        if (const engine::Json* ab = engine::JsonFind(game, "abTest"); ab != nullptr && ab->is_object()) {
            entry.abTestId = static_cast<std::int32_t>(engine::JsonGetInt(*ab, "id", 0));
            entry.abTestGroups = static_cast<std::int32_t>(engine::JsonGetInt(*ab, "groups", 0));
            // An id of 0 means no test, so the group count matters only for other ids: id 3 with 0
            // groups is refused, id 0 with 0 groups passes.
            if (entry.abTestId != 0 && entry.abTestGroups <= 0) {
                error = fmt::format("game {}: an A/B test needs at least one group", id);
                return false;
            }
        }
        if (const engine::Json* quality = engine::JsonFind(game, "qualitySetting"); quality != nullptr) {
            entry.qualitySetting = engine::JsonText(*quality);
        }
        // A value that is not a boolean is passed over, leaving the default of true.
        if (const engine::Json* serverTime = engine::JsonFind(game, "serverTime");
            serverTime != nullptr && serverTime->is_boolean()) {
            entry.sendServerTime = serverTime->get<bool>();
        }
        // emplace does not overwrite, so a repeated id comes back as false and is reported instead
        // of one entry silently winning.
        if (!config.games.emplace(entry.gameId, std::move(entry)).second) {
            error = fmt::format("game {} is listed twice", id);
            return false;
        }
    }
    if (const engine::Json* faults = engine::JsonFind(json, "faults"); faults != nullptr) {
        if (!faults->is_object()) {
            error = "\"faults\" must be an object of endpoint to fault";
            return false;
        }
        // The endpoint names are taken as written, with no check against the endpoints the service
        // answers. One bad fault rejects the whole configuration.
        for (const auto& [endpoint, value] : faults->items()) {
            std::string why;
            auto fault = Fault::FromJson(value, why);
            if (!fault) {
                error = fmt::format("fault for '{}': {}", endpoint, why);
                return false;
            }
            config.faults.emplace(endpoint, *fault);
        }
    }
    return true;
}

bool ServiceConfig::FromText(std::string_view text, ServiceConfig& config, std::string& error,
                             const std::string& secretKey) {
    engine::JsonError jsonError;
    // Text that does not parse leaves `config` as it was, because only FromJson resets it.
    const auto json = engine::ParseJson(text, &jsonError);
    if (!json) {
        error = jsonError.field.empty() ? "the configuration is not valid JSON"
                                        : "the configuration's " + jsonError.Describe();
        return false;
    }
    return FromJson(*json, config, error, secretKey);
}

bool ServiceConfig::FromFile(const std::string& path, ServiceConfig& config, std::string& error,
                             const std::string& secretKey) {
    const std::optional<std::string> text = engine::ReadFile(path);
    if (!text) {
        error = fmt::format("cannot read the configuration file '{}'", path);
        return false;
    }
    if (!FromText(*text, config, error, secretKey)) {
        // The new string is complete before it is assigned, so `error` can be both an argument and
        // the target. The path goes in front of the reason.
        error = fmt::format("{}: {}", path, error);
        return false;
    }
    return true;
}

}  // namespace gmservice
