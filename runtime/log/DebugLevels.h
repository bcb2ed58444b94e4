#pragma once
// Severity levels of the per-class loggers; a logger emits a message only at or above its threshold.

#include <cstdint>

namespace TavloLog {

enum class DebugLevels : std::int32_t {
    None = 0,
    Debug = 5,
    Info = 10,
    Warning = 20,
    Exception = 30,
    Error = 40,
    Special = 50,
};

}  // namespace TavloLog
