#pragma once
// Connects the attribution SDK to the game-management client: starts the SDK, keeps a trimmed copy
// of the install's conversion data in the client configuration and has the client send it to the
// service, decides whether this is a deep-link session, and sends its own events to the attribution
// service (first session, tracking-prompt outcomes, level milestones).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/GmClient.h"
#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "engine/sdk/AttributionSdk.h"
#include "runtime/log/TavLog.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace TavloGMAppsFlyer {

class TavGMAppsFlyerController : public TavloUtils::SingletonBehaviour<TavGMAppsFlyerController>,
                                 public engine::sdk::AttributionConversionListener {
public:
    using EventValues = engine::sdk::AttributionEventValues;

    // Universal-link settings set on the scene object.
    struct AppsFlyerUniversalLinkingConfig {
        std::string SubDomain;
        bool isTargetingAndroid = false;
        std::string PathPrefix;
        // SubDomain followed by the attribution service's link-domain suffix (a deployment setting).
        std::string Domain() const;
    };

    // Conversion-data members dropped before the data is stored.
    static const std::vector<std::string>& ExcludedFieldList();

    // The SDK's developer key, from the deployment settings.
    static std::string DevToken();

    // The package identifier the SDK is initialised with: this value when set (the app sets it from
    // its deployment settings), else the application's own identifier.
    static inline std::optional<std::string> PackageIdentifierOverride;
    static std::string PackageIdentifier();

    static TavloLog::TavLog& Log();

    // Raised when the conversion data has been evaluated, with whether it had an "af_status".
    engine::Event<bool> DeeplinkCheckCompleted;

    AppsFlyerUniversalLinkingConfig _universalLinkingConfig;
    // Set on the scene object; nothing here reads them.
    float _attTimeoutInterval = 0;
    bool _simulateDeeplink = false;
    std::string _lastSavedConfig;

    bool IsDeeplinkSession() const { return _afStatus != "Organic"; }
    bool IsDeeplinkCheckCompleted() const { return _isDeeplinkCheckCompleted; }
    void SetIsDeeplinkCheckCompleted(bool value);
    const std::string& AfStatus() const { return _afStatus; }

    // Sends an event with string values to the attribution service.
    void Report(const std::string& eventName, const std::optional<EventValues>& values = std::nullopt);
    void SendLevelReachedEvent(int level);
    // The system tracking prompt is being shown: remember its context and report "Initiated".
    void OnIDFANativeUiAuthorizationInitiated(bool atStart, bool isInitial, int count);
    std::string DictToStr(const engine::Json& dictionary);

    // The conversion listener the SDK calls.
    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;

    // Context of the last system tracking prompt.
    static bool IsAuthorizationInitiatedAtStart() { return _isAuthorizationInitiatedAtStart; }
    static bool IsInitialAuthorization() { return _isInitialAuthorization; }
    static std::int32_t AuthorizationCount() { return _authorizationCount; }

    // Forgets the class-level prompt context, for tests.
    static void Reset();

    void Start() override;
    void OnDestroy() override;

protected:
    void OnAwake() override {}

private:
    // What the SDK holds as its listener: it outlives the controller and forwards to it while it lives.
    struct ConversionListenerProxy : engine::sdk::AttributionConversionListener {
        TavGMAppsFlyerController* target = nullptr;
        void onConversionDataSuccess(const std::string& conversionData) override;
        void onConversionDataFail(const std::string& error) override;
        void onAppOpenAttribution(const std::string& attributionData) override;
        void onAppOpenAttributionFailure(const std::string& error) override;
    };
    static ConversionListenerProxy& ListenerProxy();

    void SetAttribution(const std::string& afStatus);
    void ReportAuthorizationEvent(const std::string& decision);

    bool _isDeeplinkCheckCompleted = false;
    std::string _afStatus;
    engine::EventToken _authorizationToken;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    static inline bool _isAuthorizationInitiatedAtStart = false;
    static inline bool _isInitialAuthorization = false;
    static inline std::int32_t _authorizationCount = 0;
};

}  // namespace TavloGMAppsFlyer
