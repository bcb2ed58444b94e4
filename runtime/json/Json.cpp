/*
 * Wraps the engine parser: a failed parse becomes a null value, and the pointer overload stops
 * nullptr before a view is built.
 */
#include "runtime/json/Json.h"

#include <utility>

namespace TavloUtils {

engine::Json Json::Deserialize(std::string_view json) {
    auto value = engine::ParseJson(json);
    return value ? std::move(*value) : engine::Json(nullptr);
}

engine::Json Json::Deserialize(const char* json) {
    if (json == nullptr)
        return engine::Json(nullptr);
    return Deserialize(std::string_view(json));
}

}  // namespace TavloUtils
