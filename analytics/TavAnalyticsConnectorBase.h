#pragma once
// Base of the connectors that forward analytics events to one SDK each. A connector starts
// listening to the controller's fan-out when the controller announces it is set up.

#include <optional>
#include <string>

#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "runtime/log/TavLog.h"

namespace TavloAnalytics {

class TavAnalyticsConnectorBase {
public:
    // Event parameters: a JSON object of name to value, in the order given, or none.
    using Parameters = std::optional<engine::Json>;

    virtual ~TavAnalyticsConnectorBase();
    TavAnalyticsConnectorBase(const TavAnalyticsConnectorBase&) = delete;
    TavAnalyticsConnectorBase& operator=(const TavAnalyticsConnectorBase&) = delete;

    // The SDK's name, for logs.
    virtual std::string ConnectorName() const = 0;
    // Starts listening to the fan-out.
    virtual void InitializeConnector();
    // Forwards one event; subclasses call the base first.
    virtual void Report(const std::string& eventName, std::optional<float> valueToSum,
                        const Parameters& parameters);

    static TavloLog::TavLog& Log();

    // Whether this connector receives the fan-out.
    bool IsListening() const { return static_cast<bool>(_reportToken); }

protected:
    // Subscribes InitializeConnector (through the virtual slot) to the controller's set-up event.
    TavAnalyticsConnectorBase();

private:
    engine::EventToken _initializeToken;
    engine::EventToken _reportToken;
};

}  // namespace TavloAnalytics
