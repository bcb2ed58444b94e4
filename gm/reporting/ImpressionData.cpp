/*
 * Converts impression records and their list to and from JSON text; writing goes through the
 * to_json overloads, while reading collects the items with ReadItemList and passes a failed read
 * on as nullopt.
 */
#include "gm/reporting/ImpressionData.h"

#include <utility>

#include "gm/reporting/SessionJson.h"

namespace TavloGM::Models::UpdateSession {
void to_json(engine::Json& json, const ImpressionData& data) {
    json = engine::Json::object();
    json["g"] = data.g;
    json["n"] = data.n;
    json["f"] = data.f;
    json["c"] = data.c;
    json["r"] = data.r;
}

void from_json(const engine::Json& json, ImpressionData& data) {
    data.g = StringMember(json, "g");
    data.n = StringMember(json, "n");
    data.f = StringMember(json, "f");
    // Narrowed to 32 bits, so a larger stored number would not come through unchanged; 0 is the
    // fallback.
    data.c = static_cast<std::int32_t>(engine::JsonGetInt(json, "c", 0));
    data.r = engine::JsonGetFloat(json, "r", 0.0);
}

void to_json(engine::Json& json, const ImpressionDataContainer& container) {
    json = engine::Json::object();
    json["impressionDataList"] = container.impressionDataList;
}

std::string ImpressionDataContainer::ToJsonText() const {
    // Building the Json value runs the container's to_json, which converts the items through the
    // ImpressionData overload.
    return engine::DumpJson(engine::Json(*this));
}

std::optional<ImpressionDataContainer> ImpressionDataContainer::FromJsonText(std::string_view text) {
    auto items = ReadItemList<ImpressionData>(text, "impressionDataList");
    if (!items)
        return std::nullopt;
    ImpressionDataContainer container;
    container.impressionDataList = std::move(*items);
    return container;
}

}  // namespace TavloGM::Models::UpdateSession
