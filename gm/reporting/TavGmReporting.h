#pragma once
// Sends the player's one-off facts to the game-management service: purchases ("payment"),
// attribution data ("updatePlayerAppsFlyerAttributes"), the push token
// ("updatePlayerPushAttributes"), A/B test membership ("updatePlayerAbTestAttributes") and the
// advertising identifier ("updatePlayerAdvertiserId"). Each sent flag lives in TavGmConfig, so a
// fact goes out once per installation. Owns the session reporter and forwards ad watches to it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "engine/routine/Routine.h"
#include "gm/reporting/AdFormat.h"
#include "gm/reporting/ImpressionData.h"
#include "gm/reporting/TavGmSessionReporting.h"
#include "runtime/coroutine/TavCoroutine.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmReporting {
public:
    using PaymentCallback = std::function<void(bool success, const std::optional<engine::Json>& answer)>;

    static constexpr int _retryInterval = 10;
    // The last successful attribution answer.
    static inline engine::Json _appsFlyerAttributionParameters;

    TavloLog::TavLog Log{"TavGm", TavloLog::DebugLevels::Debug};

    TavGmReporting();
    ~TavGmReporting();
    TavGmReporting(const TavGmReporting&) = delete;
    TavGmReporting& operator=(const TavGmReporting&) = delete;

    bool IsPaymentInProgress() const;
    void Payment(bool isSubscription, std::string receipt, bool userInitiated,
                 std::optional<double> price = std::nullopt,
                 std::optional<std::string> currency = std::nullopt, PaymentCallback callback = {});
    void UpdatePlayerAttribution();
    void UpdatePushToken(std::string pushToken, std::optional<std::string> oneSignalId = std::nullopt);
    void UpdateAbTestAttributes(int abTestId, int abTestGroup, std::function<void(bool)> callback);
    void UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated);

    void SaveAdWatched(const Models::UpdateSession::ImpressionData& impressionData);
    void SaveAdWatched(TavloUtils::Models::AdFormat adFormat);
    void UpdateEstimatedAdRevenue(double revenue, TavloUtils::Models::AdFormat adFormat);

    TavGmSessionReporting& SessionReporting() { return *_sessionReporting; }

private:
    engine::Routine PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                   std::optional<double> price, std::optional<std::string> currency,
                                   PaymentCallback callback);
    engine::Routine UpdatePlayerAttributionRoutine();
    engine::Routine UpdatePushTokenRoutine(std::string pushToken, std::optional<std::string> oneSignalId);
    engine::Routine UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup,
                                                    std::function<void(bool)> callback);
    engine::Routine ReportAdvertisingIdCoroutine(bool skipAdvertisingIdUpdated);
    // Starts an untracked routine: several of a kind may run at once.
    static void Run(engine::Routine routine);

    TavloCoroutine::TavCoroutinePtr _paymentRoutine;
    std::unique_ptr<TavGmSessionReporting> _sessionReporting;
    engine::EventToken _advertisingIdToken;
    engine::EventToken _authorizationToken;
    bool _listensToAuthorization = false;
    std::shared_ptr<TavGmReporting*> _self;
};

}  // namespace TavloGM
