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

// How deep arrays and objects may nest in text that is read. Everything the program reads is far
// shallower; the bound keeps hostile text from building values that every later copy, comparison or
// write would walk recursively until the stack runs out.
inline constexpr int MaxJsonDepth = 64;

// Why a text was refused.
struct JsonError {
    std::string field;    // where: a member path such as "floor.size[0]"; empty for the whole text
    std::string problem;  // what: "not valid JSON" or "nests deeper than 64 levels"
    // "field 'floor.size' nests deeper than 64 levels", or the problem alone when there is no field.
    std::string Describe() const;
};

// The value in `text`, or nothing when the text is empty, not valid JSON or nests arrays and objects
// deeper than `maxDepth`; `error`, when given, then says why.
std::optional<Json> ParseJson(std::string_view text, JsonError* error = nullptr, int maxDepth = MaxJsonDepth);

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
