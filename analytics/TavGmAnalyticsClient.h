#pragma once
// The glue's view of the game-management client, connected to the real one: the service client's
// gate, player id and configuration (TavloGM::TavGm), and the game's readiness gate
// (TavloGM::TavGmControllerBase). The attribution request and the tracking-authorisation flow are
// plugged in through Hooks by whoever owns them; until then the attribution request is refused with
// a logged error, and the tracking status is the platform's own (no prompt on desktop and Android).
// It is GmClient's default; the app installs one with its hooks before the first scene starts.

#include <functional>

#include "analytics/GmClient.h"
#include "engine/event/Event.h"
#include "runtime/log/TavLog.h"

namespace TavloAnalytics {

class TavGmAnalyticsClient : public GmClient {
public:
    struct Hooks {
        // Sends the stored conversion data to the service.
        std::function<void()> updatePlayerAttribution;
        std::function<bool()> isAuthorizationNeeded;
        std::function<IDFAAuthorizationStatus()> authorizationStatus;
        // The event raised when the user answers the system prompt; this client's own when null.
        engine::Event<IDFAAuthorizationStatus>* authorizationStatusChanged = nullptr;
    };

    TavGmAnalyticsClient() = default;
    explicit TavGmAnalyticsClient(Hooks hooks) : _hooks(std::move(hooks)) {}

    bool IsInitialized() const override;
    void DoAfterInitialized(Action action) override;
    std::int64_t PlayerId() const override;
    bool IsFirstSession() const override;
    std::string GetNonEmptyRefSource() const override;
    std::int32_t AbTestId() const override;
    std::int32_t AbTestGroup() const override;
    std::string SavedDeviceId() const override;
    void SetConversionData(const std::string& conversionData) override;
    bool IsAttributionUpdated() const override;
    void UpdatePlayerAttribution() override;
    void DoAfterControllerInitialized(Action action) override;
    bool IsAuthorizationNeeded() override;
    IDFAAuthorizationStatus AuthorizationStatus() const override;
    engine::EventToken AddAuthorizationStatusChanged(StatusHandler handler) override;
    void RemoveAuthorizationStatusChanged(engine::EventToken token) override;

    // Announces the user's answer to listeners of this client's own event (when no hook event is set).
    void RaiseAuthorizationStatusChanged(IDFAAuthorizationStatus status) { StatusEvent().Raise(status); }

    static TavloLog::TavLog& Log();

private:
    engine::Event<IDFAAuthorizationStatus>& StatusEvent() {
        return _hooks.authorizationStatusChanged ? *_hooks.authorizationStatusChanged : _statusChanged;
    }

    Hooks _hooks;
    engine::Event<IDFAAuthorizationStatus> _statusChanged;
};

}  // namespace TavloAnalytics
