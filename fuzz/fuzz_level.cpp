// Level files through the loader and the level tool's writer: any text gives a level or a clear
// error, never a crash; a level that loads writes out (as the game's own JSON and as the tool's
// text) to a file that loads again to the same level.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/level/LevelJsonText.h"
#include "engine/content/LevelFile.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"

namespace {

bool SameLevel(const engine::LevelData& a, const engine::LevelData& b) {
    return engine::DumpJson(engine::LevelFile::ToJson(a)) == engine::DumpJson(engine::LevelFile::ToJson(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetTerminalEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::LevelFile::Result read = engine::LevelFile::Parse(text, "Level_Fuzz.json");
    if (!read) {
        if (read.error.empty())
            __builtin_trap();  // a refusal always says why
        return 0;
    }
    // The tool rewrites the file it read, keeping whatever else it holds.
    const auto json = engine::ParseJson(text);
    if (!json)
        __builtin_trap();
    const engine::LevelFile::Result rewritten =
        engine::LevelFile::Parse(nomfare::LevelJsonText(*json), "Level_Fuzz.json");
    if (!rewritten || !SameLevel(*read.level, *rewritten.level))
        __builtin_trap();
    const engine::LevelFile::Result again =
        engine::LevelFile::Parse(engine::DumpJson(engine::LevelFile::ToJson(*read.level)), "Level_Fuzz.json");
    if (!again || !SameLevel(*read.level, *again.level))
        __builtin_trap();
    return 0;
}
