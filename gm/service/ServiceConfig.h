#pragma once
// What the local game-management service knows about the games it serves: for each game its id,
// its secret key, the game settings and remote settings it hands out at initialisation, and its
// A/B test. Read from a JSON file so a developer can change them without rebuilding:
//
//   { "games": [ { "gameId": 1001, "secretKey": "...",
//                  "gameSettings": { "minClientVersion": 1.0, "trackProgress": true },
//                  "settings": { "idfaAuthorizationInterval": "5" },
//                  "abTest": { "id": 3, "groups": 2 }, "qualitySetting": 7, "serverTime": true } ],
//     "faults": { "initialize": { "kind": "status", "status": 503, "count": 2 } } }
//
// "gameSettings" and "settings" may be objects (sent as their JSON text) or strings (sent as
// written); a game without one of them answers without that member. A file that is shipped or
// shared leaves "secretKey" out: the games without one take the secret key given to the reader.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/json/Json.h"
#include "gm/service/FaultInjection.h"

namespace gmservice {

struct GameEntry {
    std::int32_t gameId = 0;
    std::string secretKey;
    std::optional<std::string> gameSettingsText;
    std::optional<std::string> settingsText;
    std::int32_t abTestId = 0;      // 0: the game runs no A/B test
    std::int32_t abTestGroups = 0;  // number of groups players are spread over
    std::optional<std::string> qualitySetting;
    bool sendServerTime = true;  // "serverTime": false leaves the member out of the answers
};

struct ServiceConfig {
    std::map<std::int32_t, GameEntry> games;
    std::map<std::string, Fault> faults;

    // Fills `config` from JSON text; false with a reason in `error` when the text does not fit.
    // `secretKey`, when not empty, is the secret of every game listed without one.
    static bool FromJson(const engine::Json& json, ServiceConfig& config, std::string& error,
                         const std::string& secretKey = {});
    static bool FromText(std::string_view text, ServiceConfig& config, std::string& error,
                         const std::string& secretKey = {});
    static bool FromFile(const std::string& path, ServiceConfig& config, std::string& error,
                         const std::string& secretKey = {});
};

}  // namespace gmservice
