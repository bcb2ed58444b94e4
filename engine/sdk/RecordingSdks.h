#pragma once
// Fakes of the SDK interfaces for tests: each records every call with its arguments, in order, and
// lets the test decide what the SDK answers (enabled, initialised, the attribution id) and when its
// callbacks run.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/SocialSdk.h"

namespace engine::sdk {

struct SdkCall {
    std::string call;
    Json args;
};

// The calls one fake has seen.
class SdkCallRecord {
public:
    void Add(std::string call, Json args = Json::object()) {
        _calls.push_back({std::move(call), std::move(args)});
    }
    const std::vector<SdkCall>& Calls() const { return _calls; }
    // The calls of one name, in order.
    std::vector<SdkCall> Named(std::string_view call) const;
    std::size_t Count(std::string_view call) const;
    // The call names in order, for checking a sequence at a glance.
    std::vector<std::string> Names() const;
    void Clear() { _calls.clear(); }

private:
    std::vector<SdkCall> _calls;
};

class RecordingGameAnalyticsSdk : public GameAnalyticsSdk, public SdkCallRecord {
public:
    void SetCustomId(const std::string& customId) override;
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    void NewDesignEvent(const std::string& eventId, std::optional<float> value) override;

    // The identifiers of the design events sent, in order.
    std::vector<std::string> DesignEvents() const;
    const std::string& CustomId() const { return _customId; }

private:
    std::string _customId;
    bool _initialized = false;
};

class RecordingEngineAnalyticsSdk : public EngineAnalyticsSdk, public SdkCallRecord {
public:
    bool IsEnabled() const override { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }
    void CustomEvent(const std::string& eventName, const std::optional<Json>& parameters) override;
    std::string DisplayName() const override { return "Engine Analytics"; }

    struct Event {
        std::string name;
        std::optional<Json> parameters;
    };
    const std::vector<Event>& Events() const { return _events; }

private:
    bool _enabled = true;
    std::vector<Event> _events;
};

class RecordingAttributionSdk : public AttributionSdk, public SdkCallRecord {
public:
    void SetIsDebug(bool isDebug) override;
    void StartAdRevenue() override;
    void SetCustomerUserId(const std::string& customerUserId) override;
    void SetCollectAndroidId(bool collect) override;
    void InitSdk(const std::string& devKey, const std::string& appId,
                 AttributionConversionListener* listener) override;
    void StartSdk() override;
    std::string GetAppsFlyerId() override;
    Json CallbackStringToDictionary(const std::string& text) override;
    std::string DictionaryToJson(const Json& dictionary) override;
    void SendEvent(const std::string& eventName,
                   const std::optional<AttributionEventValues>& values) override;

    void SetAppsFlyerId(std::string id) { _appsFlyerId = std::move(id); }
    // The listener given to InitSdk (null before), so a test can deliver callbacks.
    AttributionConversionListener* Listener() const { return _listener; }

    struct Event {
        std::string name;
        std::optional<AttributionEventValues> values;
    };
    const std::vector<Event>& Events() const { return _events; }

private:
    std::string _appsFlyerId = "1798761600000-1234567890123456789";
    AttributionConversionListener* _listener = nullptr;
    std::vector<Event> _events;
};

class RecordingSocialSdk : public SocialSdk, public SdkCallRecord {
public:
    bool IsInitialized() const override { return _initialized; }
    // Makes the SDK report itself initialised (or not) from now on.
    void SetInitialized(bool initialized) { _initialized = initialized; }
    void Init(InitCallback onInit, HideCallback onHideUnity) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void ActivateApp() override;

    // When set (the default), Init completes before returning with this outcome; when unset the
    // test completes it later with CompleteInit.
    void SetInitOutcome(std::optional<bool> initialized) { _initOutcome = initialized; }
    void CompleteInit(bool initialized);
    // Calls the hide callback given to Init, as the SDK's own screens would.
    void ShowOrHideGame(bool isGameShown);

    // The values given to SetAdvertiserTrackingEnabled, in order.
    std::vector<bool> AdvertiserTrackingValues() const;
    std::size_t ActivationCount() const { return Count("ActivateApp"); }

private:
    bool _initialized = false;
    std::optional<bool> _initOutcome = true;
    InitCallback _onInit;
    HideCallback _onHideUnity;
};

}  // namespace engine::sdk
