/*
 * Keeps one process-wide client: Current() creates the default on first need, Use() swaps it, and
 * a reference from Current() lasts only while something still owns that client.
 */
#include "analytics/GmClient.h"

#include "analytics/TavGmAnalyticsClient.h"

namespace TavloAnalytics {
namespace {

std::shared_ptr<GmClient>& Slot() {
    static std::shared_ptr<GmClient> client;
    return client;
}

}  // namespace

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
