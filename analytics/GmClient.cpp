#include "analytics/GmClient.h"

#include <vector>

namespace TavloAnalytics {
namespace {

// The stand-in before the app has connected the real client: not initialised, no tracking prompt.
class UnconnectedGmClient : public GmClient {
public:
    bool IsInitialized() const override { return false; }
    void DoAfterInitialized(Action action) override { _waiting.push_back(std::move(action)); }
    std::int64_t PlayerId() const override { return 0; }
    bool IsFirstSession() const override { return false; }
    std::string GetNonEmptyRefSource() const override { return "Organic"; }
    std::int32_t AbTestId() const override { return 0; }
    std::int32_t AbTestGroup() const override { return 0; }
    std::string SavedDeviceId() const override { return {}; }
    void SetConversionData(const std::string&) override {}
    bool IsAttributionUpdated() const override { return false; }
    void UpdatePlayerAttribution() override {}
    void DoAfterControllerInitialized(Action action) override { _waiting.push_back(std::move(action)); }
    bool IsAuthorizationNeeded() override { return false; }
    IDFAAuthorizationStatus AuthorizationStatus() const override {
        return IDFAAuthorizationStatus::NotNecessary;
    }
    engine::EventToken AddAuthorizationStatusChanged(StatusHandler handler) override {
        return _statusChanged.Add(std::move(handler));
    }
    void RemoveAuthorizationStatusChanged(engine::EventToken token) override { _statusChanged.Remove(token); }

private:
    // Kept, never run: this client never becomes initialised.
    std::vector<Action> _waiting;
    engine::Event<IDFAAuthorizationStatus> _statusChanged;
};

std::shared_ptr<GmClient>& Slot() {
    static std::shared_ptr<GmClient> client;
    return client;
}

}  // namespace

std::string ToString(IDFAAuthorizationStatus status) {
    switch (status) {
        case IDFAAuthorizationStatus::NotNecessary:
            return "NotNecessary";
        case IDFAAuthorizationStatus::NotDetermined:
            return "NotDetermined";
        case IDFAAuthorizationStatus::Restricted:
            return "Restricted";
        case IDFAAuthorizationStatus::Denied:
            return "Denied";
        case IDFAAuthorizationStatus::Authorized:
            return "Authorized";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

GmClient& GmClient::Current() {
    auto& slot = Slot();
    if (!slot)
        slot = std::make_shared<UnconnectedGmClient>();
    return *slot;
}

void GmClient::Use(std::shared_ptr<GmClient> client) {
    Slot() = std::move(client);
}

}  // namespace TavloAnalytics
