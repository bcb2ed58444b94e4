#pragma once
// What the analytics, attribution and social glue use of the game-management client: its two
// readiness gates, the player and configuration values they report, the attribution request and the
// tracking-authorisation status. The glue reads the client only through this: by default it is
// TavGmAnalyticsClient over the real client, the app may install one with more pieces connected,
// and tests install a fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/event/Event.h"
#include "gm/tracking/IDFAAuthorizationStatus.h"

namespace TavloAnalytics {

// The tracking-authorisation status as the client reports it.
using IDFAAuthorizationStatus = TavloGM::Models::IDFAAuthorizationStatus;

class GmClient {
public:
    using Action = std::function<void()>;
    using StatusHandler = std::function<void(IDFAAuthorizationStatus)>;

    virtual ~GmClient() = default;

    // The service client (TavGm): initialised once the service has answered.
    virtual bool IsInitialized() const = 0;
    // Runs `action` at once when initialised, else once when that happens.
    virtual void DoAfterInitialized(Action action) = 0;
    virtual std::int64_t PlayerId() const = 0;

    // The client configuration (TavGm.Config); neutral answers while there is none.
    virtual bool IsFirstSession() const = 0;
    virtual std::string GetNonEmptyRefSource() const = 0;
    virtual std::int32_t AbTestId() const = 0;
    virtual std::int32_t AbTestGroup() const = 0;
    // The stored "gmDeviceId" (empty when none).
    virtual std::string SavedDeviceId() const = 0;
    // Stores the conversion data ("gmConversionData").
    virtual void SetConversionData(const std::string& conversionData) = 0;
    virtual bool IsAttributionUpdated() const = 0;
    // Sends the stored conversion data to the service (TavGm.Reporting).
    virtual void UpdatePlayerAttribution() = 0;

    // The game's readiness gate (TavGmControllerBase.DoAfterInitialized).
    virtual void DoAfterControllerInitialized(Action action) = 0;

    // Tracking authorisation (TavGmIDFAController).
    virtual bool IsAuthorizationNeeded() = 0;
    virtual IDFAAuthorizationStatus AuthorizationStatus() const = 0;
    virtual engine::EventToken AddAuthorizationStatusChanged(StatusHandler handler) = 0;
    virtual void RemoveAuthorizationStatusChanged(engine::EventToken token) = 0;

    // The client in use: the one installed, else a TavGmAnalyticsClient without hooks.
    static GmClient& Current();
    // Installs the client; null goes back to the default.
    static void Use(std::shared_ptr<GmClient> client);
};

}  // namespace TavloAnalytics
