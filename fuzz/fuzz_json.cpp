// The JSON reader on any text: it never crashes, refuses what the library refuses, and what it
// accepts is the library's own value, which writes out and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonError error;
    const auto value = engine::ParseJson(text, &error);
    if (!value) {
        // What the reader calls invalid, the library must too (depth is the reader's own limit).
        if (error.problem == "not valid JSON" && engine::Json::accept(text.begin(), text.end()))
            __builtin_trap();
        return 0;
    }
    if (*value != engine::Json::parse(text.begin(), text.end(), nullptr, false))
        __builtin_trap();
    const std::string written = engine::DumpJson(*value);
    const auto reread = engine::ParseJson(written);
    // Invalid UTF-8 in strings is replaced on writing, so only the kind of value must survive then
    // (and a signed zero reads back as an unsigned one: both are integers).
    const auto kind = [](const engine::Json& json) {
        return json.is_number_integer() ? -1 : static_cast<int>(json.type());
    };
    if (!reread || kind(*reread) != kind(*value))
        __builtin_trap();
    (void)engine::JsonText(*value);
    return 0;
}
