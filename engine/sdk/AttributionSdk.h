#pragma once
// The attribution SDK: it learns where an install came from (its conversion data), gives the
// install an attribution id and sends in-app events with string values to the attribution service.
// On desktop no store or ad click stands behind an install, so the desktop SDK reports every install
// as organic, with a first-launch flag and an id kept for the installation, and journals every call.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Json.h"
#include "engine/sdk/SdkJournal.h"
#include "engine/sdk/SdkSettings.h"

namespace engine::sdk {

// String values of an event, in the order they are sent.
using AttributionEventValues = std::vector<std::pair<std::string, std::string>>;

// Receives the SDK's conversion callbacks (on the main thread).
class AttributionConversionListener {
public:
    virtual ~AttributionConversionListener() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    virtual void SetIsDebug(bool isDebug) = 0;
    // Starts the module that reports ad revenue to the attribution service.
    virtual void StartAdRevenue() = 0;
    virtual void SetCustomerUserId(const std::string& customerUserId) = 0;
    // Lets the SDK read the Android id (no effect elsewhere).
    virtual void SetCollectAndroidId(bool collect) = 0;
    // `listener` must outlive the SDK's use of it; null means no conversion callbacks.
    virtual void InitSdk(const std::string& devKey, const std::string& appId,
                         AttributionConversionListener* listener) = 0;
    // Starts tracking; an initialised SDK then delivers the install's conversion data.
    virtual void StartSdk() = 0;
    // The attribution id of this install.
    virtual std::string GetAppsFlyerId() = 0;
    // The callback text as a JSON object; an empty object when the text is not one.
    virtual Json CallbackStringToDictionary(const std::string& text) = 0;
    // A dictionary as JSON text.
    virtual std::string DictionaryToJson(const Json& dictionary) = 0;
    virtual void SendEvent(const std::string& eventName,
                           const std::optional<AttributionEventValues>& values) = 0;

    static AttributionSdk& Current();
    static void Use(std::shared_ptr<AttributionSdk> sdk);
};

class DesktopAttributionSdk : public AttributionSdk {
public:
    static constexpr const char* JournalName = "Attribution";
    // Device-settings keys of the desktop SDK's own state.
    static constexpr const char* AttributionIdKey = "engineAttributionId";
    static constexpr const char* FirstLaunchDoneKey = "engineAttributionFirstLaunchDone";

    explicit DesktopAttributionSdk(std::shared_ptr<SdkJournal> journal);

    void SetIsDebug(bool isDebug) override;
    void StartAdRevenue() override;
    void SetCustomerUserId(const std::string& customerUserId) override;
    void SetCollectAndroidId(bool collect) override;
    void InitSdk(const std::string& devKey, const std::string& appId,
                 AttributionConversionListener* listener) override;
    // Delivers the organic conversion data to the listener before returning.
    void StartSdk() override;
    // Made once per installation ("<milliseconds since 1970>-<19 digits>") and kept in the device settings.
    std::string GetAppsFlyerId() override;
    Json CallbackStringToDictionary(const std::string& text) override;
    std::string DictionaryToJson(const Json& dictionary) override;
    void SendEvent(const std::string& eventName,
                   const std::optional<AttributionEventValues>& values) override;

    // The conversion data the desktop SDK reports for this install.
    std::string OrganicConversionData(bool isFirstLaunch);

private:
    std::shared_ptr<SdkJournal> _journal;
    AttributionConversionListener* _listener = nullptr;
    bool _initialized = false;
    bool _started = false;
};

// JSON object of the values, in order (null when there are none).
Json AttributionValuesToJson(const std::optional<AttributionEventValues>& values);

}  // namespace engine::sdk
