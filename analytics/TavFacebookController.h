#pragma once
// Starts the social SDK once at application start, tells it whether advertiser tracking is allowed
// (from the tracking authorisation; waiting for the user's answer when it is still open) and marks
// the app as activated, which is how the service counts app opens.

#include "analytics/GmClient.h"
#include "engine/event/Event.h"
#include "runtime/log/TavLog.h"

namespace TavloFacebook {

class TavFacebookController {
public:
    TavFacebookController() = delete;

    static TavloLog::TavLog& _log();

    // The entry point, run once at application start.
    static void Initialize();

    // The steps of the start, reachable for the SDK's callbacks.
    static void OnInitialize();
    static void InitCallback();
    // The SDK's screens cover the game (false) or give it back (true): pause or resume game time.
    static void OnHideUnity(bool isGameShown);
    static void ActivateApp();
    static void OnAuthorizationStatusChanged(TavloAnalytics::IDFAAuthorizationStatus status);

    // Drops a pending wait for the authorisation answer, for tests.
    static void Reset();

private:
    static inline engine::EventToken _authorizationToken;
};

}  // namespace TavloFacebook
