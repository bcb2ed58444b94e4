#include "engine/json/Json.h"

#include <limits>

namespace engine {

std::optional<Json> ParseJson(std::string_view text) {
    // Parsing with exceptions off yields a "discarded" value on any syntax error.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::string DumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

const Json* JsonFind(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string JsonGetString(const Json& object, std::string_view key, std::string_view fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_string())
        return std::string(fallback);
    return member->get_ref<const std::string&>();
}

std::int64_t JsonGetInt(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr)
        return fallback;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fallback;
        return static_cast<std::int64_t>(value);
    }
    if (member->is_number_integer())
        return member->get<std::int64_t>();
    return fallback;
}

double JsonGetFloat(const Json& object, std::string_view key, double fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_number())
        return fallback;
    return member->get<double>();
}

bool JsonGetBool(const Json& object, std::string_view key, bool fallback) {
    const Json* member = JsonFind(object, key);
    if (member == nullptr || !member->is_boolean())
        return fallback;
    return member->get<bool>();
}

std::string JsonText(const Json& value) {
    if (value.is_string())
        return value.get_ref<const std::string&>();
    if (value.is_null())
        return {};
    return DumpJson(value);
}

}  // namespace engine
