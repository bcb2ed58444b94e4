#pragma once
// Reads JSON text into a tree of values: objects (string-keyed dictionaries, members in the order
// written), arrays, strings, integers, floating-point numbers, booleans and null. Text from outside
// is read without exceptions: absent, empty or malformed text gives null.

#include <string_view>

#include "engine/json/Json.h"

namespace TavloUtils {

class Json {
public:
    Json() = delete;

    // The value the text holds, or null when there is no text or it is not valid JSON.
    static engine::Json Deserialize(std::string_view json);
    // Absent text (a null pointer) gives null.
    static engine::Json Deserialize(const char* json);
};

}  // namespace TavloUtils
