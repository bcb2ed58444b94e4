#pragma once
// JSON values that keep their members in insertion order, and readers that never throw: text from
// outside (service answers, stored settings, level files) is parsed and read without exceptions,
// and the caller decides what to log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// The value in `text`, or nothing when the text is empty or not valid JSON.
std::optional<Json> ParseJson(std::string_view text);

// Compact text (or indented by `indent` spaces when >= 0); invalid UTF-8 in strings is replaced.
std::string DumpJson(const Json& value, int indent = -1);

// The member `key` of `object`, or null when `object` is not an object or has no such member.
const Json* JsonFind(const Json& object, std::string_view key);

// Typed member reads: the fallback when the object, the member or its type does not fit.
// Integers must be JSON integers within range; floats accept any JSON number.
std::string JsonGetString(const Json& object, std::string_view key, std::string_view fallback = {});
std::int64_t JsonGetInt(const Json& object, std::string_view key, std::int64_t fallback = 0);
double JsonGetFloat(const Json& object, std::string_view key, double fallback = 0.0);
bool JsonGetBool(const Json& object, std::string_view key, bool fallback = false);

// The text form of a value: a string's own characters, nothing for null, the JSON text otherwise.
std::string JsonText(const Json& value);

}  // namespace engine
