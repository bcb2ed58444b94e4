/*
 * Turns impression records and their list into JSON text and back. A record is read leniently,
 * with defaults for missing members, while the list is strict: one item that is not an object
 * makes the whole text unreadable.
 */
#include "gm/ImpressionData.h"

namespace TavloGM::Models::UpdateSession {
namespace {

// A missing member and one that is not a string both give empty text.
std::string StringMember(const engine::Json& json, const char* name) {
    const engine::Json* member = engine::JsonFind(json, name);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

}  // namespace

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
    data.c = static_cast<std::int32_t>(engine::JsonGetInt(json, "c", 0));
    data.r = engine::JsonGetFloat(json, "r", 0.0);
}

void to_json(engine::Json& json, const ImpressionDataContainer& container) {
    json = engine::Json::object();
    json["impressionDataList"] = container.impressionDataList;
}

std::string ImpressionDataContainer::ToJsonText() const {
    return engine::DumpJson(engine::Json(*this));
}

std::optional<ImpressionDataContainer> ImpressionDataContainer::FromJsonText(std::string_view text) {
    const std::optional<engine::Json> json = engine::ParseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    ImpressionDataContainer container;
    const engine::Json* list = engine::JsonFind(*json, "impressionDataList");
    // An object without the list is an empty container, so "{}" reads as no impressions and not as
    // a failure.
    if (list == nullptr)
        return container;
    if (!list->is_array())
        return std::nullopt;
    for (const engine::Json& item : *list) {
        // Returning here drops the items already read, so the caller never gets part of a list.
        if (!item.is_object())
            return std::nullopt;
        container.impressionDataList.push_back(item.get<ImpressionData>());
    }
    return container;
}

}  // namespace TavloGM::Models::UpdateSession
