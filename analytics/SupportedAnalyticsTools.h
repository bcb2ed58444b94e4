#pragma once
// The analytics SDKs that events fan out to, by the key their connector is registered under.

#include <cstdint>

namespace TavloAnalytics {

enum class SupportedAnalyticsTools : std::int32_t {
    GameAnalytics = 0,
    EngineAnalytics = 1,
};

}  // namespace TavloAnalytics
