/*
 * Keeps one process-wide tracking provider and falls back to a built-in one, which answers at once
 * without a prompt, while none is installed.
 */
#include "engine/sdk/TrackingStatus.h"

#include "engine/log/Log.h"

namespace engine::sdk {
namespace {

std::shared_ptr<TrackingStatusProvider>& Installed() {
    static std::shared_ptr<TrackingStatusProvider> provider;
    return provider;
}

}  // namespace

void NoPromptTrackingStatusProvider::RequestAuthorization(Answer answer) {
    Log::Info("[TrackingStatus] RequestAuthorization: no prompt on this platform, not necessary");
    if (answer)
        answer(TrackingAuthorizationStatus::NotNecessary);
}

TrackingStatusProvider& TrackingStatus::Provider() {
    if (auto& installed = Installed())
        return *installed;
    static NoPromptTrackingStatusProvider provider;
    return provider;
}

// A reference from Provider() does not keep its provider alive, so do not hold one across this
// call.
void TrackingStatus::UseProvider(std::shared_ptr<TrackingStatusProvider> provider) {
    Installed() = std::move(provider);
}

}  // namespace engine::sdk
