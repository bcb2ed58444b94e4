/*
 * Turns Unix timestamps into date-times, the argument's type choosing the unit: 32-bit values
 * count seconds and 64-bit values count milliseconds.
 */
#include "runtime/datetime/DateTimeExtensions.h"

#include <string>

#include "engine/core/Exceptions.h"

namespace TavloUtils {

DateTime DateTimeExtensions::FromUnixTimestamp(std::int32_t timestamp) {
    if (timestamp < 1)
        return DateTimeMinValue;
    // Every positive 32-bit second count lies well inside the representable range.
    return UnixEpoch + std::chrono::seconds(timestamp);
}

DateTime DateTimeExtensions::FromUnixTimestamp(std::int64_t timestamp) {
    if (timestamp < 1)
        return DateTimeMinValue;
    // Flooring drops the maximum's last 9999 ticks, so the limit ends in .999 seconds. Checking
    // against it before the addition keeps the conversion to ticks from overflowing.
    constexpr auto LastMilliseconds =
        std::chrono::floor<std::chrono::milliseconds>(DateTimeMaxValue - UnixEpoch).count();
    if (timestamp > LastMilliseconds)
        throw engine::ArgumentError("Unix timestamp " + std::to_string(timestamp) +
                                    " ms lies past the last representable date-time (9999-12-31)");
    return UnixEpoch + std::chrono::milliseconds(timestamp);
}

}  // namespace TavloUtils
