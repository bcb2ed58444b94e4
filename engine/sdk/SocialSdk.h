#pragma once
// The social SDK: initialised once with a completion callback and a callback for when its own
// screens hide or show the game, told whether advertiser tracking is allowed, and told when the app
// is activated (which is how the service counts app opens). On desktop it initialises at once and
// journals every call; tests install a recording fake.

#include <functional>
#include <memory>

#include "engine/sdk/SdkJournal.h"
#include "engine/sdk/SdkSettings.h"

namespace engine::sdk {

class SocialSdk {
public:
    using InitCallback = std::function<void()>;
    // true when the game is shown again, false while the SDK's screens cover it.
    using HideCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // Initialises; `onInit` runs when that has finished (successfully or not).
    virtual void Init(InitCallback onInit, HideCallback onHideUnity) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void ActivateApp() = 0;

    static SocialSdk& Current();
    static void Use(std::shared_ptr<SocialSdk> sdk);
};

// Desktop: initialisation succeeds when an application id is set and completes before Init returns.
// Its screens never cover the game, so the hide callback is kept but never called.
class DesktopSocialSdk : public SocialSdk {
public:
    static constexpr const char* JournalName = "Social";

    DesktopSocialSdk(SdkSettings settings, std::shared_ptr<SdkJournal> journal);

    bool IsInitialized() const override { return _initialized; }
    void Init(InitCallback onInit, HideCallback onHideUnity) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void ActivateApp() override;

    bool AdvertiserTrackingEnabled() const { return _advertiserTrackingEnabled; }

private:
    SdkSettings _settings;
    std::shared_ptr<SdkJournal> _journal;
    HideCallback _onHideUnity;
    bool _initialized = false;
    bool _advertiserTrackingEnabled = false;
};

}  // namespace engine::sdk
