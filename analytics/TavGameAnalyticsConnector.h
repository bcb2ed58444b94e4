#pragma once
// Forwards analytics events to the GameAnalytics service as design events whose hierarchical
// identifier carries the event name and its first four parameters. The SDK is initialised, and
// events are sent, only once the game-management client is initialised (it supplies the user id);
// events reported before that are held and sent in order.

#include <memory>
#include <string>
#include <vector>

#include "analytics/TavAnalyticsConnectorBase.h"

namespace TavloAnalytics {

class TavGameAnalyticsConnector : public TavAnalyticsConnectorBase {
public:
    TavGameAnalyticsConnector() = default;

    std::string ConnectorName() const override { return "Game Analytics"; }
    void InitializeConnector() override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const Parameters& parameters) override;

    // "name" followed by ":" + key + "_" + value for the first four parameters (value empty when none).
    static std::string MapDictionaryToHierarchyString(const std::string& eventName,
                                                      const Parameters& parameters);

private:
    // What the actions held by the client share with the connector; they find it gone once the
    // connector is destroyed.
    struct State {
        // The user id is set and the SDK initialised.
        bool isSdkInitialized = false;
        // Design events whose turn came while the client was opening but before the SDK set-up ran
        // (its action was handed to the client after theirs), in the order reported.
        std::vector<std::string> waitingForSdk;
    };

    static void SendDesignEvent(const std::string& eventId);

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace TavloAnalytics
