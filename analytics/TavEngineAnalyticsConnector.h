#pragma once
// Forwards analytics events to the engine's own analytics service as custom events with all their
// parameters. A disabled service never gets a listening connector.

#include "analytics/TavAnalyticsConnectorBase.h"

namespace TavloAnalytics {

class TavEngineAnalyticsConnector : public TavAnalyticsConnectorBase {
public:
    TavEngineAnalyticsConnector() = default;

    std::string ConnectorName() const override;
    void InitializeConnector() override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const Parameters& parameters) override;
};

}  // namespace TavloAnalytics
