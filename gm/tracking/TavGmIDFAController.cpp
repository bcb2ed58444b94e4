/*
 * Decides when the player is asked for tracking permission and carries one waiting callback
 * through the flow. TryToInitiateAuthorization stores the callback, counts a try and either ends
 * at once or goes on to TriggerRequestAuthorization, which raises the custom pre-prompt event or
 * calls RequestAuthorization directly. The platform's answer returns through OnAnswer. With a
 * custom pre-prompt the callback stays pending until RequestAuthorization or ExecuteCallback is
 * called. The try count and the two flags are kept in DeviceSettings, while the status, callback
 * and remote variables are static.
 */
#include "gm/tracking/TavGmIDFAController.h"

#include <fmt/format.h>

#include "engine/core/ClassState.h"
#include "engine/sdk/TrackingStatus.h"
#include "engine/storage/DeviceSettings.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using engine::sdk::TrackingAuthorizationStatus;
using Models::IDFAAuthorizationStatus;

}  // namespace

std::unique_ptr<TavGmIDFAController::Variables>& TavGmIDFAController::Vars() {
    static std::unique_ptr<Variables> variables;
    return variables;
}

// Creates the remote variables on first use, so the getters below also work before Initialize or
// after Reset. That first use refreshes _status as well.
TavGmIDFAController::Variables& TavGmIDFAController::EnsureVars() {
    if (!Vars())
        Initialize();
    return *Vars();
}

TavloLog::TavLog& TavGmIDFAController::Log() {
    static TavloLog::TavLog log("TavGmIDFAController", TavloLog::DebugLevels::Debug);
    return log;
}

void TavGmIDFAController::Initialize() {
    Vars() = std::make_unique<Variables>();
    _status = engine::sdk::TrackingStatus::Status();
}

int TavGmIDFAController::AuthorizationInterval() {
    return EnsureVars().interval.Get();
}
int TavGmIDFAController::AuthorizationInitialThreshold() {
    return EnsureVars().initialThreshold.Get();
}
bool TavGmIDFAController::AuthorizationEnabled() {
    return EnsureVars().enabled.Get();
}
bool TavGmIDFAController::AuthorizationWithCustomUi() {
    return EnsureVars().withCustomUi.Get();
}

bool TavGmIDFAController::IDFAAuthorizationRequested() {
    return DeviceSettings::GetInt(_idfaAuthorizationRequestedKey, 0) == 1;
}
void TavGmIDFAController::SetIDFAAuthorizationRequested(bool value) {
    DeviceSettings::SetInt(_idfaAuthorizationRequestedKey, value ? 1 : 0);
}
int TavGmIDFAController::IDFAAuthorizationTotalTryCount() {
    return DeviceSettings::GetInt(_idfaAuthorizationTotalTryCountKey, 0);
}
void TavGmIDFAController::SetIDFAAuthorizationTotalTryCount(int value) {
    DeviceSettings::SetInt(_idfaAuthorizationTotalTryCountKey, value);
}
bool TavGmIDFAController::IDFAAuthorizationInGameInitialShown() {
    return DeviceSettings::GetInt(_idfaAuthorizationInGameInitialShownKey, 0) == 1;
}
void TavGmIDFAController::SetIDFAAuthorizationInGameInitialShown(bool value) {
    DeviceSettings::SetInt(_idfaAuthorizationInGameInitialShownKey, value ? 1 : 0);
}

bool TavGmIDFAController::IsAuthorizationNeeded() {
    const TrackingAuthorizationStatus platform = engine::sdk::TrackingStatus::Status();
    if (platform == TrackingAuthorizationStatus::NotNecessary) {
        Log().Info("Request Authorization is ONLY avaliable in iOS");
        return false;
    }
    // A platform with a prompt: the status follows the system's.
    _status = platform;
    return true;
}

void TavGmIDFAController::TryToInitiateAuthorization(bool overrideInterval, bool atStart,
                                                     std::function<void()> callback) {
    // Stored before any check, so that each early exit below can hand control back through
    // ExecuteCallback.
    _callback = std::move(callback);
    if (!IsAuthorizationNeeded()) {
        ExecuteCallback();
        return;
    }
    // IsAuthorizationNeeded has just refreshed _status. The device flag covers the case where the
    // prompt was requested earlier but the status still reads undetermined.
    if (_status != IDFAAuthorizationStatus::NotDetermined || IDFAAuthorizationRequested()) {
        Log().Debug("Authorization is already answered: " + Models::IDFAAuthorizationStatusName(_status));
        ExecuteCallback();
        return;
    }
    const int tries = IDFAAuthorizationTotalTryCount() + 1;
    SetIDFAAuthorizationTotalTryCount(tries);
    const bool isInitial = !IDFAAuthorizationInGameInitialShown();
    const int threshold = AuthorizationInitialThreshold();
    const int interval = AuthorizationInterval();
    bool prompt = overrideInterval;
    if (!prompt && isInitial)
        prompt = tries >= threshold;
    // With threshold 1 and interval 3, try 1 is the initial prompt; later ones fall on tries 4, 7
    // and 10, since (4 - 1) % 3 is 0, as long as the request flag stays unset. Testing interval <=
    // 1 first also keeps a zero interval away from the modulo.
    if (!prompt && !isInitial)
        prompt = interval <= 1 || (tries - threshold) % interval == 0;
    Log().Debug(fmt::format("Authorization try {} (initial: {}, threshold: {}, interval: {}) prompt: {}",
                            tries, isInitial, threshold, interval, prompt));
    if (!prompt) {
        ExecuteCallback();
        return;
    }
    // Once this is stored, later tries follow the interval rule instead of the threshold.
    if (isInitial)
        SetIDFAAuthorizationInGameInitialShown(true);
    TriggerRequestAuthorization(atStart, isInitial);
}

void TavGmIDFAController::ExecuteCallback() {
    // Moved out and cleared before the call, so the callback can start a new try and store its own
    // successor without it being wiped here.
    std::function<void()> callback = std::move(_callback);
    _callback = nullptr;
    if (callback)
        callback();
}

void TavGmIDFAController::TriggerRequestAuthorization(bool atStart, bool isInitial) {
    if (!AuthorizationWithCustomUi()) {
        RequestAuthorization(false, false);
        return;
    }
    IDFACustomUiAuthorizationInitiated.Raise(atStart, isInitial);
}

void TavGmIDFAController::RequestAuthorization(bool atStart, bool isInitial) {
    // The remote switch is checked only here, so tries are counted even while it is off. The
    // request flag then stays unset, and a later try can still prompt once the switch is on.
    if (!AuthorizationEnabled() || IDFAAuthorizationRequested()) {
        Log().Debug("Authorization is disabled or was already requested on this device");
        ExecuteCallback();
        return;
    }
    // Written before the prompt appears, so leaving the app without answering still counts as the
    // one request.
    SetIDFAAuthorizationRequested(true);
    if (!IsAuthorizationNeeded()) {
        ExecuteCallback();
        return;
    }
    IDFANativeUiAuthorizationInitiated.Raise(atStart, isInitial, IDFAAuthorizationTotalTryCount());
    engine::sdk::TrackingStatus::Provider().RequestAuthorization(
        [](TrackingAuthorizationStatus answer) { OnAnswer(answer); });
}

void TavGmIDFAController::OnAnswer(IDFAAuthorizationStatus status) {
    // Set before the event, so subscribers that read AuthorizationStatus see the new answer; the
    // waiting caller runs after them.
    _status = status;
    Log().Info("Authorization status: " + Models::IDFAAuthorizationStatusName(status));
    AuthorizationStatusChanged.Raise(status);
    ExecuteCallback();
}

// Leaves the values in DeviceSettings alone: the try count and both flags survive.
void TavGmIDFAController::Reset() {
    AuthorizationStatusChanged.Clear();
    IDFACustomUiAuthorizationInitiated.Clear();
    IDFANativeUiAuthorizationInitiated.Clear();
    _callback = nullptr;
    _status = IDFAAuthorizationStatus::NotNecessary;
    Vars().reset();
}

}  // namespace TavloGM

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration idfaControllerClassState{&TavloGM::TavGmIDFAController::Reset};
}  // namespace
