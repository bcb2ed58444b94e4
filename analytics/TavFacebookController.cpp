/*
 * Brings the social SDK up and activates the app once the tracking choice is known. Initialize
 * goes to OnInitialize directly if the SDK is already up, else through InitCallback when Init
 * completes. OnInitialize then either sets the tracking flag and calls ActivateApp or, while the
 * user has not answered, leaves a handler with the client, and OnAuthorizationStatusChanged
 * finishes the same two steps later. The token of that handler is the only controller state held
 * here.
 */
#include "analytics/TavFacebookController.h"

#include "engine/core/ClassState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sdk/SocialSdk.h"

namespace TavloFacebook {

using TavloAnalytics::GmClient;
using TavloAnalytics::IDFAAuthorizationStatus;

namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

TavloLog::TavLog& TavFacebookController::_log() {
    static TavloLog::TavLog log("TavFacebookController", TavloLog::DebugLevels::Debug);
    return log;
}

void TavFacebookController::Initialize() {
    auto& sdk = engine::sdk::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        OnInitialize();
        _log().Debug("Facebook SDK is already INITIALIZED!", "Initialize");
        return;
    }
    // Logged first: the desktop SDK completes before Init returns.
    _log().Debug("Initializing Facebook SDK", "Initialize");
    sdk.Init(&InitCallback, &OnHideUnity);
}

void TavFacebookController::InitCallback() {
    // The callback carries no result, so success is read back from the SDK.
    const bool initialized = engine::sdk::SocialSdk::Current().IsInitialized();
    _log().Debug(std::string("Facebook initialize result: ") + BoolText(initialized));
    if (initialized)
        OnInitialize();
    else
        _log().Error("Failed to Initialize the Facebook SDK");
}

void TavFacebookController::OnInitialize() {
    auto& client = GmClient::Current();
    auto& sdk = engine::sdk::SocialSdk::Current();
    // Where no authorisation is needed, tracking is enabled outright; otherwise only Authorized
    // enables it, and any other settled status passes false and still activates the app.
    if (client.IsAuthorizationNeeded()) {
        const IDFAAuthorizationStatus status = client.AuthorizationStatus();
        if (status == IDFAAuthorizationStatus::NotDetermined) {
            _log().Debug("Wait for authorization!");
            // The token shows that a wait is already pending, so running this twice adds one
            // handler, not two, and one answer does not activate the app twice.
            if (!_authorizationToken)
                _authorizationToken = client.AddAuthorizationStatusChanged(&OnAuthorizationStatusChanged);
            return;
        }
        const bool enabled = status == IDFAAuthorizationStatus::Authorized;
        _log().Debug(std::string("AdvertiserTrackingEnabled: ") + BoolText(enabled));
        sdk.SetAdvertiserTrackingEnabled(enabled);
    } else {
        sdk.SetAdvertiserTrackingEnabled(true);
    }
    ActivateApp();
}

void TavFacebookController::OnAuthorizationStatusChanged(IDFAAuthorizationStatus status) {
    // The wait ends with the first answer: the handler is removed and the token emptied, so later
    // status changes do not activate the app again and a new wait can be registered.
    if (_authorizationToken)
        GmClient::Current().RemoveAuthorizationStatusChanged(_authorizationToken);
    _authorizationToken = {};
    const bool enabled = status == IDFAAuthorizationStatus::Authorized;
    _log().Debug(std::string("FacebookAdvertiserTrackingEnabled: ") + BoolText(enabled));
    engine::sdk::SocialSdk::Current().SetAdvertiserTrackingEnabled(enabled);
    ActivateApp();
}

void TavFacebookController::ActivateApp() {
    engine::sdk::SocialSdk::Current().ActivateApp();
    _log().Info("Facebook activated");
}

void TavFacebookController::OnHideUnity(bool isGameShown) {
    // The SDK calls back from outside the frame loop; without a running world there is no game time.
    if (!engine::World::CurrentOrNull()) {
        _log().Error("No running world to pause or resume.");
        return;
    }
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void TavFacebookController::Reset() {
    // Without this, a handler left by one test would still activate the app when the client next
    // reports a status.
    if (_authorizationToken)
        GmClient::Current().RemoveAuthorizationStatusChanged(_authorizationToken);
    _authorizationToken = {};
}

}  // namespace TavloFacebook

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration facebookControllerClassState{
    &TavloFacebook::TavFacebookController::Reset};
}  // namespace
