/*
 * Answers the analytics code by passing calls on to TavGm, its configuration, the controller's
 * readiness gate or a hook. The configuration getters fetch the pointer afresh on each call and
 * return a default while it is null, so they can be called early. Tracking queries try their hook
 * first and then the platform's status, whereas the attribution request has no fallback beyond
 * logging an error.
 */
#include "analytics/TavGmAnalyticsClient.h"

#include "engine/sdk/TrackingStatus.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmConfig.h"
#include "gm/core/TavGmControllerBase.h"

namespace TavloAnalytics {
namespace {

const TavloGM::TavGmConfig* Config() {
    // A borrowed pointer that may be null and keeps nothing alive: use it within the call and
    // don't store it.
    return TavloGM::TavGm::Config().get();
}

}  // namespace

TavloLog::TavLog& TavGmAnalyticsClient::Log() {
    static TavloLog::TavLog log("TavGmAnalyticsClient", TavloLog::DebugLevels::Debug);
    return log;
}

bool TavGmAnalyticsClient::IsInitialized() const {
    return TavloGM::TavGm::IsInitialized();
}

void TavGmAnalyticsClient::DoAfterInitialized(Action action) {
    TavloGM::TavGm::DoAfterInitialized(std::move(action));
}

std::int64_t TavGmAnalyticsClient::PlayerId() const {
    return TavloGM::TavGm::PlayerId();
}

bool TavGmAnalyticsClient::IsFirstSession() const {
    const auto* config = Config();
    return config && config->IsFirstSession();
}

std::string TavGmAnalyticsClient::GetNonEmptyRefSource() const {
    const auto* config = Config();
    return config ? config->GetNonEmptyRefSource() : "Organic";
}

std::int32_t TavGmAnalyticsClient::AbTestId() const {
    const auto* config = Config();
    // A result of 0 also covers a configuration that does not exist yet.
    return config ? config->AbTestId() : 0;
}

std::int32_t TavGmAnalyticsClient::AbTestGroup() const {
    const auto* config = Config();
    return config ? config->AbTestGroup() : 0;
}

std::string TavGmAnalyticsClient::SavedDeviceId() const {
    const auto* config = Config();
    return config ? config->SavedDeviceId() : std::string();
}

void TavGmAnalyticsClient::SetConversionData(const std::string& conversionData) {
    if (auto config = TavloGM::TavGm::Config()) {
        config->SetConversionData(conversionData);
        return;
    }
    Log().Error("The client configuration does not exist yet; the conversion data is not stored.");
}

bool TavGmAnalyticsClient::IsAttributionUpdated() const {
    const auto* config = Config();
    return config && config->IsAttributionUpdated();
}

void TavGmAnalyticsClient::UpdatePlayerAttribution() {
    if (_hooks.updatePlayerAttribution) {
        _hooks.updatePlayerAttribution();
        return;
    }
    Log().Error("No attribution reporter is connected; the conversion data is not sent.");
}

void TavGmAnalyticsClient::DoAfterControllerInitialized(Action action) {
    TavloGM::TavGmControllerBase::DoAfterInitialized(std::move(action));
}

bool TavGmAnalyticsClient::IsAuthorizationNeeded() {
    // Each hook is tested separately, so a client given only some of them still works.
    if (_hooks.isAuthorizationNeeded)
        return _hooks.isAuthorizationNeeded();
    return engine::sdk::TrackingStatus::Status() != engine::sdk::TrackingAuthorizationStatus::NotNecessary;
}

IDFAAuthorizationStatus TavGmAnalyticsClient::AuthorizationStatus() const {
    if (_hooks.authorizationStatus)
        return _hooks.authorizationStatus();
    // The cast carries the number across unchanged, so both enums must keep the same values for
    // the same statuses.
    return static_cast<IDFAAuthorizationStatus>(engine::sdk::TrackingStatus::Status());
}

engine::EventToken TavGmAnalyticsClient::AddAuthorizationStatusChanged(StatusHandler handler) {
    // Adding and removing both go through StatusEvent(), so a token returns to the event that
    // issued it. A hook's event is not owned here and must outlive its use by this client.
    return StatusEvent().Add(std::move(handler));
}

void TavGmAnalyticsClient::RemoveAuthorizationStatusChanged(engine::EventToken token) {
    StatusEvent().Remove(token);
}

}  // namespace TavloAnalytics
