#pragma once
// Forwards analytics events to the GameAnalytics service as design events whose hierarchical
// identifier carries the event name and its first four parameters. The SDK is initialised, and
// events are sent, only once the game-management client is initialised (it supplies the user id);
// events reported before that are held and sent in order.

#include <memory>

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
    // Lets actions held by the client find out that this connector is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace TavloAnalytics
