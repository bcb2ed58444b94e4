/*
 * Provides the social SDK in use and a desktop version that journals its calls. Init must come
 * first for the SDK to count as initialised, which then depends only on whether an application id
 * is set.
 */
#include "engine/sdk/SocialSdk.h"

#include "engine/json/Json.h"
#include "engine/log/Log.h"

namespace engine::sdk {
namespace {

std::shared_ptr<SocialSdk>& Slot() {
    static std::shared_ptr<SocialSdk> sdk;
    return sdk;
}

}  // namespace

// The default takes its own copy of the settings on first use, so SdkSettings::Set must run before
// that. After Use(nullptr), the next call builds one from the settings then current.
SocialSdk& SocialSdk::Current() {
    auto& slot = Slot();
    if (!slot)
        slot = std::make_shared<DesktopSocialSdk>(SdkSettings::Current(), SdkJournal::Shared());
    return *slot;
}

void SocialSdk::Use(std::shared_ptr<SocialSdk> sdk) {
    Slot() = std::move(sdk);
}

DesktopSocialSdk::DesktopSocialSdk(SdkSettings settings, std::shared_ptr<SdkJournal> journal)
    : _settings(std::move(settings)), _journal(std::move(journal)) {}

void DesktopSocialSdk::Init(InitCallback onInit, HideCallback onHideUnity) {
    _onHideUnity = std::move(onHideUnity);
    _initialized = !_settings.socialAppId.empty();
    _journal->Write(JournalName, "Init",
                    Json{{"appId", _settings.socialAppId},
                         {"clientToken", SdkJournal::MaskSecret(_settings.socialClientToken)},
                         {"initialized", _initialized}});
    if (!_initialized)
        // A deployment without a social account (every desktop one) is a setting, not a fault: the
        // line goes to the log, not to the player's console.
        Log::Info("[Social] Init: no application id is set; the SDK stays uninitialised");
    // Called before Init returns, and also when no application id is set, so the callback means
    // "finished", not "initialised".
    if (onInit)
        onInit();
}

void DesktopSocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    _advertiserTrackingEnabled = enabled;
    _journal->Write(JournalName, "SetAdvertiserTrackingEnabled", Json{{"enabled", enabled}});
}

void DesktopSocialSdk::ActivateApp() {
    // Journaled whether or not Init succeeded; the flag in the entry tells the two cases apart.
    _journal->Write(JournalName, "ActivateApp", Json{{"initialized", _initialized}});
}

}  // namespace engine::sdk
