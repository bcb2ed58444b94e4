/*
 * Ties a connector to the controller's two static events in two steps. Construction subscribes to
 * the set-up event; when that is raised, InitializeConnector subscribes Report to the fan-out,
 * both through virtual calls so that a subclass can refuse or extend either step. Destruction
 * undoes both.
 */
#include "analytics/TavAnalyticsConnectorBase.h"

#include <fmt/format.h>

#include "analytics/TavAnalyticsController.h"

namespace TavloAnalytics {

TavloLog::TavLog& TavAnalyticsConnectorBase::Log() {
    static TavloLog::TavLog log("TavAnalyticsConnectorBase", TavloLog::DebugLevels::Debug);
    return log;
}

TavAnalyticsConnectorBase::TavAnalyticsConnectorBase() {
    _initializeToken =
        TavAnalyticsController::AnalyticsControllerInitialized.Add([this] { InitializeConnector(); });
}

// Both handlers capture this, so they must be gone before the object is.
TavAnalyticsConnectorBase::~TavAnalyticsConnectorBase() {
    TavAnalyticsController::AnalyticsControllerInitialized.Remove(_initializeToken);
    if (_reportToken)
        TavAnalyticsController::ReportSent.Remove(_reportToken);
}

void TavAnalyticsConnectorBase::InitializeConnector() {
    Log().Debug(fmt::format("Connector for {} initializing.", ConnectorName()));
    // A second set-up event must not add a second handler, or each event would be reported twice.
    if (!_reportToken) {
        _reportToken = TavAnalyticsController::ReportSent.Add(
            [this](const std::string& eventName, std::optional<float> valueToSum,
                   const Parameters& parameters) { Report(eventName, valueToSum, parameters); });
    }
    Log().Debug(fmt::format("{} Connector listening...", ConnectorName()));
}

void TavAnalyticsConnectorBase::Report(const std::string& eventName, std::optional<float>,
                                       const Parameters&) {
    Log().Debug("Trying to send custom event report with " + eventName);
}

}  // namespace TavloAnalytics
