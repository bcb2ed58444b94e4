#pragma once
// One queued session slice (unique key, active seconds, the slice's impressions as JSON text) and
// the queue the session reporting keeps on the device and sends. The JSON members are the
// one-letter field names in declaration order; the queue's list is "impressionDataList".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace TavloGM::Models::UpdateSession {

struct SentSessionData {
    std::string k;       // player id + "_" + the service clock's Unix seconds when queued
    std::int32_t d = 0;  // active seconds in the slice
    std::string i;       // an ImpressionDataContainer's JSON text, or "{}"

    const std::string& Key() const { return k; }
    void SetKey(std::string value) { k = std::move(value); }
    std::int32_t Duration() const { return d; }
    void SetDuration(std::int32_t value) { d = value; }
    const std::string& ImpressionData() const { return i; }
    void SetImpressionData(std::string value) { i = std::move(value); }
};

struct SentSessionDataContainer {
    std::vector<SentSessionData> impressionDataList;

    std::vector<SentSessionData>& SentImpressionDataList() { return impressionDataList; }
    const std::vector<SentSessionData>& SentImpressionDataList() const { return impressionDataList; }

    std::string ToJsonText() const;
    // Writes the same text as ToJsonText into `out` (emptied first), keeping its room: the
    // periodic report writes the queue into one buffer again and again.
    void WriteJsonText(std::string& out) const;
    // "{}" and an object without the list read as an empty queue; anything else that is not a
    // queue reads as nothing.
    static std::optional<SentSessionDataContainer> FromJsonText(std::string_view text);
};

void to_json(engine::Json& json, const SentSessionData& data);
void from_json(const engine::Json& json, SentSessionData& data);
void to_json(engine::Json& json, const SentSessionDataContainer& container);

}  // namespace TavloGM::Models::UpdateSession
