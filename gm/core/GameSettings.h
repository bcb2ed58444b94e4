#pragma once
// The game's own client options, set on the scene controller with the rest of its deployment data.

#include <string>

namespace TavloGM {

struct GameSettings {
    std::string AppStoreId;  // the numeric App Store identifier, used on iOS
    bool PersistentProgressEnabled = false;
    bool SubscriptionEnabled = false;
    bool LegacyMarketingEnabled = false;
};

}  // namespace TavloGM
