/*
 * Passes events on to the engine's analytics service, provided it is enabled at the moment the
 * controller announces its set-up. InitializeConnector makes that check and calls the base to
 * subscribe only if it passes; Report itself does not check again.
 */
#include "analytics/TavEngineAnalyticsConnector.h"

#include "engine/sdk/AnalyticsSdk.h"

namespace TavloAnalytics {

std::string TavEngineAnalyticsConnector::ConnectorName() const {
    return engine::sdk::EngineAnalyticsSdk::Current().DisplayName();
}

void TavEngineAnalyticsConnector::InitializeConnector() {
    if (engine::sdk::EngineAnalyticsSdk::Current().IsEnabled()) {
        TavAnalyticsConnectorBase::InitializeConnector();
        return;
    }
    // Ending without the base call leaves the connector unsubscribed, so later events do not reach
    // Report through the fan-out.
    Log().Error(ConnectorName() + " service is disabled! Enable it to send events through this connector.");
}

void TavEngineAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                         const Parameters& parameters) {
    TavAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    Log().Debug(ConnectorName() + " sending Custom Event: " + eventName);
    // The service takes no amount; valueToSum is not sent.
    engine::sdk::EngineAnalyticsSdk::Current().CustomEvent(eventName, parameters);
}

}  // namespace TavloAnalytics
