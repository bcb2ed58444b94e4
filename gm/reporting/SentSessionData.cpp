#include "gm/reporting/SentSessionData.h"

#include <utility>

#include "gm/reporting/SessionJson.h"

namespace TavloGM::Models::UpdateSession {
void to_json(engine::Json& json, const SentSessionData& data) {
    json = engine::Json::object();
    json["k"] = data.k;
    json["d"] = data.d;
    json["i"] = data.i;
}

void from_json(const engine::Json& json, SentSessionData& data) {
    data.k = StringMember(json, "k");
    data.d = static_cast<std::int32_t>(engine::JsonGetInt(json, "d", 0));
    data.i = StringMember(json, "i");
}

void to_json(engine::Json& json, const SentSessionDataContainer& container) {
    json = engine::Json::object();
    json["impressionDataList"] = container.impressionDataList;
}

std::string SentSessionDataContainer::ToJsonText() const {
    return engine::DumpJson(engine::Json(*this));
}

std::optional<SentSessionDataContainer> SentSessionDataContainer::FromJsonText(std::string_view text) {
    auto items = ReadItemList<SentSessionData>(text, "impressionDataList");
    if (!items)
        return std::nullopt;
    SentSessionDataContainer container;
    container.impressionDataList = std::move(*items);
    return container;
}

}  // namespace TavloGM::Models::UpdateSession
