/*
 * Implements the test fakes, which append each SDK call and its arguments to an SdkCallRecord and
 * answer with values the test has set. Some also keep typed copies of their events, which are
 * separate from the call record. Callbacks run only under the test's control: the attribution fake
 * merely exposes its listener, while the social fake completes Init at once or when CompleteInit
 * is called.
 */
#include "engine/sdk/RecordingSdks.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace engine::sdk {

// Returns copies, so the result stays valid after more calls are added or the record is cleared.
std::vector<SdkCall> SdkCallRecord::Named(std::string_view call) const {
    std::vector<SdkCall> named;
    for (const auto& c : _calls)
        if (c.call == call)
            named.push_back(c);
    return named;
}

std::size_t SdkCallRecord::Count(std::string_view call) const {
    return static_cast<std::size_t>(
        std::count_if(_calls.begin(), _calls.end(), [&](const SdkCall& c) { return c.call == call; }));
}

std::vector<std::string> SdkCallRecord::Names() const {
    std::vector<std::string> names;
    for (const auto& c : _calls)
        names.push_back(c.call);
    return names;
}

void RecordingGameAnalyticsSdk::SetCustomId(const std::string& customId) {
    _customId = customId;
    Add("SetCustomId", Json{{"customId", customId}});
}

void RecordingGameAnalyticsSdk::Initialize() {
    _initialized = true;
    Add("Initialize");
}

void RecordingGameAnalyticsSdk::NewDesignEvent(const std::string& eventId, std::optional<float> value) {
    Json args{{"eventId", eventId}};
    // The "value" member is present even without an amount, as null, so a test can tell no amount
    // from 0.
    args["value"] = value ? Json(*value) : Json(nullptr);
    Add("NewDesignEvent", std::move(args));
}

// Rebuilt from the call record at each use, so Clear empties this list too.
std::vector<std::string> RecordingGameAnalyticsSdk::DesignEvents() const {
    std::vector<std::string> ids;
    for (const auto& c : Named("NewDesignEvent"))
        ids.push_back(c.args["eventId"].get<std::string>());
    return ids;
}

void RecordingEngineAnalyticsSdk::CustomEvent(const std::string& eventName,
                                              const std::optional<Json>& parameters) {
    Json args{{"eventName", eventName}};
    args["parameters"] = parameters ? *parameters : Json(nullptr);
    Add("CustomEvent", std::move(args));
    // Held apart from the call record: Clear does not empty it. It also keeps absent parameters
    // distinct from a JSON null, which look the same in the recorded arguments.
    _events.push_back({eventName, parameters});
}

void RecordingAttributionSdk::SetIsDebug(bool isDebug) {
    Add("SetIsDebug", Json{{"isDebug", isDebug}});
}

void RecordingAttributionSdk::StartAdRevenue() {
    Add("StartAdRevenue");
}

void RecordingAttributionSdk::SetCustomerUserId(const std::string& customerUserId) {
    Add("SetCustomerUserId", Json{{"customerUserId", customerUserId}});
}

void RecordingAttributionSdk::SetCollectAndroidId(bool collect) {
    Add("SetCollectAndroidId", Json{{"collect", collect}});
}

void RecordingAttributionSdk::InitSdk(const std::string& devKey, const std::string& appId,
                                      AttributionConversionListener* listener) {
    _listener = listener;
    // The key is recorded in full, unlike in the desktop journal, so a test can compare it
    // exactly.
    Add("InitSdk",
        Json{{"devKey", devKey}, {"appId", appId}, {"hasConversionListener", listener != nullptr}});
}

// Delivers no conversion data, unlike the desktop SDK; a test calls the object returned by
// Listener() itself.
void RecordingAttributionSdk::StartSdk() {
    Add("StartSdk");
}

std::string RecordingAttributionSdk::GetAppsFlyerId() {
    Add("GetAppsFlyerId");
    return _appsFlyerId;
}

Json RecordingAttributionSdk::CallbackStringToDictionary(const std::string& text) {
    Add("CallbackStringToDictionary", Json{{"text", text}});
    auto parsed = ParseJson(text);
    // Falls back to an empty object as the desktop SDK does, but without logging an error.
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

std::string RecordingAttributionSdk::DictionaryToJson(const Json& dictionary) {
    Add("DictionaryToJson", Json{{"dictionary", dictionary}});
    return DumpJson(dictionary);
}

void RecordingAttributionSdk::SendEvent(const std::string& eventName,
                                        const std::optional<AttributionEventValues>& values) {
    Add("SendEvent", Json{{"eventName", eventName}, {"values", AttributionValuesToJson(values)}});
    // As with custom events, this list survives Clear.
    _events.push_back({eventName, values});
}

void RecordingSocialSdk::Init(InitCallback onInit, HideCallback onHideUnity) {
    Add("Init");
    _onInit = std::move(onInit);
    _onHideUnity = std::move(onHideUnity);
    // Both callbacks must be stored before this point, because CompleteInit takes _onInit from the
    // member. With no outcome set, Init returns with the callback still pending.
    if (_initOutcome)
        CompleteInit(*_initOutcome);
}

void RecordingSocialSdk::CompleteInit(bool initialized) {
    _initialized = initialized;
    // The flag is set first, so the callback already sees the new state. Emptying the member
    // before the call makes the callback run once per Init: a second CompleteInit changes only the
    // flag, and a callback that calls Init again does not lose the new one.
    if (auto callback = std::exchange(_onInit, nullptr))
        callback();
}

void RecordingSocialSdk::ShowOrHideGame(bool isGameShown) {
    // Reached when Init was never called or was given an empty hide callback. The callback is not
    // used up, so a test can show and hide repeatedly.
    if (!_onHideUnity)
        throw std::logic_error("RecordingSocialSdk: Init has not been given a hide callback");
    _onHideUnity(isGameShown);
}

void RecordingSocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    Add("SetAdvertiserTrackingEnabled", Json{{"enabled", enabled}});
}

void RecordingSocialSdk::ActivateApp() {
    Add("ActivateApp");
}

// Read back from the call record, repeats included: calls with true, true, false give exactly
// those three values.
std::vector<bool> RecordingSocialSdk::AdvertiserTrackingValues() const {
    std::vector<bool> values;
    for (const auto& c : Named("SetAdvertiserTrackingEnabled"))
        values.push_back(c.args["enabled"].get<bool>());
    return values;
}

}  // namespace engine::sdk
