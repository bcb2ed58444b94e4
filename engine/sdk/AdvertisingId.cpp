/*
 * Chooses who answers requests for the advertising identifier: an installed provider if there is
 * one, else the platform's default, built on first use.
 */
#include "engine/sdk/AdvertisingId.h"

#include "engine/log/Log.h"

namespace engine::sdk {
namespace {

std::shared_ptr<AdvertisingIdProvider>& Installed() {
    static std::shared_ptr<AdvertisingIdProvider> provider;
    return provider;
}

AdvertisingIdProvider& Default() {
#ifdef __ANDROID__
    static std::shared_ptr<AdvertisingIdProvider> provider = MakeAndroidAdvertisingIdProvider();
    return *provider;
#else
    static DesktopAdvertisingIdProvider provider;
    return provider;
#endif
}

}  // namespace

// Answers before returning, so callers must be ready for the callback to run inside their request.
// An empty callback is skipped.
void DesktopAdvertisingIdProvider::RequestAdvertisingId(Answer answer) {
    Log::Info("[AdvertisingId] RequestAdvertisingId: this platform has no advertising identifier");
    if (answer)
        answer("", false, "no advertising identifier on this platform");
}

AdvertisingIdProvider& AdvertisingId::Provider() {
    if (auto& installed = Installed())
        return *installed;
    return Default();
}

void AdvertisingId::UseProvider(std::shared_ptr<AdvertisingIdProvider> provider) {
    // Drops the previous provider's shared ownership, so a reference obtained from Provider should
    // not be kept across this call.
    Installed() = std::move(provider);
}

}  // namespace engine::sdk
