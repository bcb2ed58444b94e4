#pragma once
// Tracking authorisation: the state and events of asking the user, through the system's prompt,
// whether the advertising identifier may be used for tracking. Only platforms whose tracking
// interface reports a status other than "not necessary" have a prompt; everywhere else the flow
// is a no-op and a waiting caller continues at once.
//
// On platforms with a prompt: a try is counted each time TryToInitiateAuthorization runs while the
// status is still undetermined; the first in-game try prompts once the count reaches the remote
// "idfaAuthorizationInitialThreshold", later ones every "idfaAuthorizationInterval" tries, and
// overrideInterval prompts at once. The system prompt is requested at most once per installation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/event/Event.h"
#include "gm/remote/RemoteVariable.h"
#include "gm/tracking/IDFAAuthorizationStatus.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmIDFAController {
public:
    using IDFAAuthorizationStatus = Models::IDFAAuthorizationStatus;

    TavGmIDFAController() = delete;

    // The user answered the system prompt.
    static inline engine::Event<IDFAAuthorizationStatus> AuthorizationStatusChanged;
    // The game's own pre-prompt should be shown (atStart, isInitial).
    static inline engine::Event<bool, bool> IDFACustomUiAuthorizationInitiated;
    // The system prompt is being shown (atStart, isInitial, count).
    static inline engine::Event<bool, bool, int> IDFANativeUiAuthorizationInitiated;

    static constexpr std::string_view _idfaAuthorizationRequestedKey = "idfaAuthorizationRequested";
    static constexpr std::string_view _idfaAuthorizationTotalTryCountKey = "idfaAuthorizationTotalTryCount";
    static constexpr std::string_view _idfaAuthorizationInGameInitialShownKey =
        "idfaAuthorizationInGameInitialShown";

    // Creates the four remote variables and reads the platform's current status.
    static void Initialize();
    static bool IsInitializedForTests() { return static_cast<bool>(Vars()); }

    static IDFAAuthorizationStatus AuthorizationStatus() { return _status; }

    static bool IDFAAuthorizationRequested();
    static void SetIDFAAuthorizationRequested(bool value);
    static int IDFAAuthorizationTotalTryCount();
    static void SetIDFAAuthorizationTotalTryCount(int value);
    static bool IDFAAuthorizationInGameInitialShown();
    static void SetIDFAAuthorizationInGameInitialShown(bool value);

    // Whether this platform asks the user before tracking; logs when it does not.
    static bool IsAuthorizationNeeded();
    static void TryToInitiateAuthorization(bool overrideInterval = false, bool atStart = false,
                                           std::function<void()> callback = {});
    // Runs the waiting caller, once.
    static void ExecuteCallback();
    static void TriggerRequestAuthorization(bool atStart, bool isInitial);
    static void RequestAuthorization(bool atStart = false, bool isInitial = false);

    static TavloLog::TavLog& Log();

    // The remote variables' current values (defaults until the remote settings arrive).
    static int AuthorizationInterval();
    static int AuthorizationInitialThreshold();
    static bool AuthorizationEnabled();
    static bool AuthorizationWithCustomUi();

    // Forgets the class-level state and subscribers, for tests.
    static void Reset();

private:
    struct Variables {
        RemoteSettings::RemoteInt interval{"idfaAuthorizationInterval", 3};
        RemoteSettings::RemoteInt initialThreshold{"idfaAuthorizationInitialThreshold", 1};
        RemoteSettings::RemoteBool enabled{"idfaAuthorizationEnabled", true};
        RemoteSettings::RemoteBool withCustomUi{"idfaAuthorizationWithCustomUi", false};
    };
    static std::unique_ptr<Variables>& Vars();
    static Variables& EnsureVars();
    static void OnAnswer(IDFAAuthorizationStatus status);

    static inline std::function<void()> _callback;
    static inline IDFAAuthorizationStatus _status = IDFAAuthorizationStatus::NotNecessary;
};

}  // namespace TavloGM
