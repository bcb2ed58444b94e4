/*
 * Turns reported events into colon-separated identifiers and passes them to the GameAnalytics SDK.
 * Both InitializeConnector and Report wrap their work in actions given to
 * GmClient::DoAfterInitialized, since the set-up needs the player id. The two kinds of action meet
 * in the shared State: the set-up action marks the SDK ready and empties the waiting list, while
 * an event action either sends at once or joins that list.
 */
#include "analytics/TavGameAnalyticsConnector.h"

#include <utility>

#include <fmt/format.h>

#include "analytics/GmClient.h"
#include "engine/sdk/AnalyticsSdk.h"

namespace TavloAnalytics {
namespace {

constexpr std::size_t MaxHierarchyParameters = 4;

// A parameter value as text: a string's own characters, nothing for none, booleans as True/False.
std::string ValueText(const engine::Json& value) {
    if (value.is_boolean())
        return value.get<bool>() ? "True" : "False";
    return engine::JsonText(value);
}

}  // namespace

void TavGameAnalyticsConnector::InitializeConnector() {
    TavAnalyticsConnectorBase::InitializeConnector();
    Log().Debug("Waiting for Game Master to initialize.");
    // The action may run after the connector is destroyed, so it holds State weakly; a strong
    // reference would keep State alive and the set-up would still go ahead.
    std::weak_ptr<State> weakState = _state;
    GmClient::Current().DoAfterInitialized([weakState] {
        const auto state = weakState.lock();
        if (!state)
            return;
        Log().Debug("Game Master initialized. Initializing the SDK.");
        auto& sdk = engine::sdk::GameAnalyticsSdk::Current();
        sdk.SetCustomId(std::to_string(GmClient::Current().PlayerId()));
        Log().Debug("Starting  to initialize the SDK");
        Log().Debug("Initializing the GameAnalytics SDK");
        sdk.Initialize();
        // Set before the list is emptied: event actions that run later send directly instead of
        // joining a list nothing empties again.
        state->isSdkInitialized = true;
        // The SDK drops events sent before it is initialised, and they would miss the user id.
        for (const auto& eventId : std::exchange(state->waitingForSdk, {}))
            SendDesignEvent(eventId);
    });
}

void TavGameAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                       const Parameters& parameters) {
    TavAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    std::weak_ptr<State> weakState = _state;
    // Name and parameters are captured by value because the action can outlive this call and the
    // references passed to it.
    GmClient::Current().DoAfterInitialized([weakState, eventName, parameters] {
        const auto state = weakState.lock();
        if (!state)
            return;
        const std::string eventId = MapDictionaryToHierarchyString(eventName, parameters);
        // An event reported from another action run as the client opens can come before the SDK set-up.
        if (!state->isSdkInitialized) {
            state->waitingForSdk.push_back(eventId);
            return;
        }
        SendDesignEvent(eventId);
    });
}

void TavGameAnalyticsConnector::SendDesignEvent(const std::string& eventId) {
    Log().Debug("Game Analytics sending New Design Event");
    // No number goes with the event; Report hands valueToSum to the base class only.
    engine::sdk::GameAnalyticsSdk::Current().NewDesignEvent(eventId, std::nullopt);
}

std::string TavGameAnalyticsConnector::MapDictionaryToHierarchyString(const std::string& eventName,
                                                                      const Parameters& parameters) {
    std::string identifier = eventName;
    if (!parameters)
        return identifier;
    if (!parameters->is_object() || parameters->empty()) {
        Log().Debug(
            fmt::format("You have tried to send an event with empty parameters dictionary in {} event. You "
                        "either forgot to "
                        "add keys in that dictionary, or unnecessarily added that parameter variable.",
                        eventName));
        return identifier;
    }
    std::size_t taken = 0;
    for (const auto& [key, value] : parameters->items()) {
        // The fifth entry ends the loop, so items() order decides which four are kept. For
        // example, "level_end" with mode "hard" and won true gives "level_end:mode_hard:won_True".
        if (taken++ == MaxHierarchyParameters)
            break;
        identifier += ":" + key + "_" + ValueText(value);
    }
    return identifier;
}

}  // namespace TavloAnalytics
