#pragma once
// The device's advertising identifier, asked for asynchronously as the phone systems do. On desktop
// there is none: the answer is an empty identifier with tracking off. An Android backend fills the
// same interface from the system's advertising-id service.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine::sdk {

class AdvertisingIdProvider {
public:
    // identifier (empty when there is none), whether the user allows tracking, error text (empty on success)
    using Answer =
        std::function<void(const std::string& identifier, bool trackingEnabled, const std::string& error)>;
    virtual ~AdvertisingIdProvider() = default;
    // Calls `answer` exactly once, now or later on the main thread.
    virtual void RequestAdvertisingId(Answer answer) = 0;
};

// Desktop: there is no advertising identifier; answers at once.
class DesktopAdvertisingIdProvider : public AdvertisingIdProvider {
public:
    void RequestAdvertisingId(Answer answer) override;
};

class AdvertisingId {
public:
    // What the systems return when the user does not allow tracking.
    static constexpr std::string_view ZeroIdentifier = "00000000-0000-0000-0000-000000000000";

    // The provider in use: the platform's own unless one was installed.
    static AdvertisingIdProvider& Provider();
    // Installs a provider (a recording fake in tests, the Android backend); null restores the default.
    static void UseProvider(std::shared_ptr<AdvertisingIdProvider> provider);
    static void RequestAdvertisingId(AdvertisingIdProvider::Answer answer) {
        Provider().RequestAdvertisingId(std::move(answer));
    }
};

#ifdef __ANDROID__
// Filled by the Android port.
std::shared_ptr<AdvertisingIdProvider> MakeAndroidAdvertisingIdProvider();
#endif

}  // namespace engine::sdk
