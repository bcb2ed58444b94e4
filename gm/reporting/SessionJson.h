#pragma once
// Reading helpers shared by the stored session and impression queues.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace TavloGM::Models::UpdateSession {

// A string member, or empty when it is missing or not a string.
inline std::string StringMember(const engine::Json& json, const char* name) {
    const engine::Json* member = engine::JsonFind(json, name);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// The objects of the list `member` in a stored queue text: empty when the list is absent, none when
// the text, the list or one of its items has the wrong shape.
template <typename Item>
std::optional<std::vector<Item>> ReadItemList(std::string_view text, const char* member) {
    const std::optional<engine::Json> json = engine::ParseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    std::vector<Item> items;
    const engine::Json* list = engine::JsonFind(*json, member);
    if (list == nullptr)
        return items;
    if (!list->is_array())
        return std::nullopt;
    for (const engine::Json& item : *list) {
        if (!item.is_object())
            return std::nullopt;
        items.push_back(item.get<Item>());
    }
    return items;
}

}  // namespace TavloGM::Models::UpdateSession
