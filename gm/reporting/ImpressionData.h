#pragma once
// One aggregated kind of ad impression (group type, network, unit format, count, revenue) and the
// container the session reporting stores and sends. The JSON members are the one-letter field
// names in declaration order; an absent string is written as "".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace TavloGM::Models::UpdateSession {

struct ImpressionData {
    std::string g;       // ad group type
    std::string n;       // ad network
    std::string f;       // ad unit format
    std::int32_t c = 0;  // impressions aggregated
    double r = 0.0;      // revenue summed

    const std::string& AdGroupType() const { return g; }
    void SetAdGroupType(std::string value) { g = std::move(value); }
    const std::string& AdNetwork() const { return n; }
    void SetAdNetwork(std::string value) { n = std::move(value); }
    const std::string& AdUnitFormat() const { return f; }
    void SetAdUnitFormat(std::string value) { f = std::move(value); }
    std::int32_t WatchCount() const { return c; }
    void SetWatchCount(std::int32_t value) { c = value; }
    double AdRevenue() const { return r; }
    void SetAdRevenue(double value) { r = value; }
};

struct ImpressionDataContainer {
    std::vector<ImpressionData> impressionDataList;

    std::string ToJsonText() const;
    // Stored or received text; "{}" and an object without the list read as an empty container.
    static std::optional<ImpressionDataContainer> FromJsonText(std::string_view text);
};

void to_json(engine::Json& json, const ImpressionData& data);
void from_json(const engine::Json& json, ImpressionData& data);
void to_json(engine::Json& json, const ImpressionDataContainer& container);

}  // namespace TavloGM::Models::UpdateSession
