#pragma once
// The kinds of advert a player can watch, shared by the session reporting and ad integrations.

#include <cstdint>
#include <string>

namespace TavloUtils::Models {

enum class AdFormat : std::int32_t {
    None = 0,
    Banner = 1,
    Interstitial = 2,
    RewardedVideo = 3,
    Native = 4,
};

inline std::string AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::None:
            return "None";
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::RewardedVideo:
            return "RewardedVideo";
        case AdFormat::Native:
            return "Native";
    }
    return std::to_string(static_cast<std::int32_t>(format));
}

}  // namespace TavloUtils::Models
