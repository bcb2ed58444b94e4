#include "analytics/GmClient.h"

#include "analytics/TavGmAnalyticsClient.h"

namespace TavloAnalytics {
namespace {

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
        slot = std::make_shared<TavGmAnalyticsClient>();
    return *slot;
}

void GmClient::Use(std::shared_ptr<GmClient> client) {
    Slot() = std::move(client);
}

}  // namespace TavloAnalytics
