/*
 * Turns the queue of session slices into JSON text and back. The reporter stores this text on the
 * device, reads it again before it adds or removes slices, and posts it as the request's session
 * data.
 */
#include "gm/SentSessionData.h"

namespace TavloGM::Models::UpdateSession {
namespace {

std::string StringMember(const engine::Json& json, const char* name) {
    const engine::Json* member = engine::JsonFind(json, name);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

}  // namespace

void to_json(engine::Json& json, const SentSessionData& data) {
    json = engine::Json::object();
    json["k"] = data.k;
    json["d"] = data.d;
    // The reporter puts JSON text in i, and it stays a string here, so its quotes are escaped
    // inside the queue's own JSON.
    json["i"] = data.i;
}

void from_json(const engine::Json& json, SentSessionData& data) {
    data.k = StringMember(json, "k");
    data.d = static_cast<std::int32_t>(engine::JsonGetInt(json, "d", 0));
    data.i = StringMember(json, "i");
}

void to_json(engine::Json& json, const SentSessionDataContainer& container) {
    json = engine::Json::object();
    // The list goes by the same member name as in the impression container, though its items are
    // slices.
    json["impressionDataList"] = container.impressionDataList;
}

std::string SentSessionDataContainer::ToJsonText() const {
    return engine::DumpJson(engine::Json(*this));
}

std::optional<SentSessionDataContainer> SentSessionDataContainer::FromJsonText(std::string_view text) {
    const std::optional<engine::Json> json = engine::ParseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    SentSessionDataContainer container;
    const engine::Json* list = engine::JsonFind(*json, "impressionDataList");
    // "{}", the text of an empty queue, ends here as an empty container.
    if (list == nullptr)
        return container;
    if (!list->is_array())
        return std::nullopt;
    for (const engine::Json& item : *list) {
        if (!item.is_object())
            return std::nullopt;
        container.impressionDataList.push_back(item.get<SentSessionData>());
    }
    return container;
}

}  // namespace TavloGM::Models::UpdateSession
