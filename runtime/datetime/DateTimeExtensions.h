#pragma once
// Unix timestamps as date-times. A timestamp below 1 stands for "no date" and gives the minimum
// date-time rather than the Unix epoch.

#include <cstdint>

#include "runtime/datetime/DateTime.h"

namespace TavloUtils {

class DateTimeExtensions {
public:
    DateTimeExtensions() = delete;

    // 1970-01-01 00:00:00 UTC plus `timestamp` seconds; DateTimeMinValue for values below 1.
    static DateTime FromUnixTimestamp(std::int32_t timestamp);
    // 1970-01-01 00:00:00 UTC plus `timestamp` milliseconds; DateTimeMinValue for values below 1.
    // A value past the last representable date-time (9999-12-31) throws engine::ArgumentError.
    static DateTime FromUnixTimestamp(std::int64_t timestamp);
};

}  // namespace TavloUtils
