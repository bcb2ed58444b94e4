/*
 * Sends single facts about the player to the game-management service as form posts, each from its
 * own coroutine. A public method starts a routine, at once or after initialization; the routine
 * checks its preconditions, builds the form, waits for the answer and then records the outcome.
 * Attribution, push token and advertising id set a flag in the shared config on success and try
 * again after _retryInterval seconds on failure, while a payment or an A/B test update is
 * attempted once and answers through its callback. Every routine can outlive the reporter, so each
 * one checks after its wait that the object still exists. Ad watches and revenue go straight to
 * the session reporter owned here.
 */
#include "gm/reporting/TavGmReporting.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/routine/YieldWait.h"
#include "gm/core/Guarded.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmHelper.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using TavloCoroutine::CoroutineController;
using Status = Models::IDFAAuthorizationStatus;

// ReportAdvertisingIdCoroutine treats this id like an empty one and sends nothing for it.
constexpr std::string_view kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";
// Both the start of a payment and IsPaymentInProgress use this key, so the two must stay the same
// for the single-payment rule to hold.
constexpr const char* kPaymentRoutineKey = "gmPaymentRoutine";

// Needs both the HTTP status and the service's own verdict in the body, so a 200 whose body
// reports a refusal still counts as a failure and leads its caller to the retry. The body is not
// parsed for any other status, which leaves result as the caller passed it.
bool Accepted(const engine::net::HttpResponse& response, std::optional<engine::Json>& result) {
    return response.status == 200 && TavGmHelper::GetServerResult(response.body, result);
}

// Limit for the background updates. The payment request passes default options instead.
engine::net::RequestOptions TenSeconds() {
    engine::net::RequestOptions options;
    options.timeoutSeconds = 10;
    return options;
}

}  // namespace

// _self is built before the body runs because the guarded callbacks below are made from it. It
// holds a pointer to this object that the destructor sets to null, which is how late callbacks and
// resumed routines learn that the reporter is gone.
TavGmReporting::TavGmReporting() : _self(std::make_shared<TavGmReporting*>(this)) {
    // Two conditions have to meet: the advertising id has arrived and the controller is
    // initialized. The nested guard covers the wait between them, as the reporter may be destroyed
    // in that time. Passing false respects the sent flag, so an id already reported is not sent
    // again.
    _advertisingIdToken = TavGmConfig::AdvertisingIdReceived.Add(Guarded(_self, [](TavGmReporting& self) {
        TavGmControllerBase::DoAfterInitialized(Guarded(self._self, [](TavGmReporting& reporting) {
            const auto& config = TavGm::Config();
            if (config && config->IsFirstSession()) {
                reporting.UpdatePlayerAdvertisingId(false);
            } else {
                reporting.Log.Debug("Not First Session, Skip Advertiser Id Update");
            }
        }));
    }));
    // Listens only while the player has yet to answer the tracking prompt; a status already
    // decided at construction needs no follow-up.
    if (TavGmIDFAController::AuthorizationStatus() == Status::NotDetermined) {
        _listensToAuthorization = true;
        _authorizationToken = TavGmIDFAController::AuthorizationStatusChanged.Add([this](Status status) {
            // The handler works once: it unsubscribes before acting, so a later status change
            // cannot start a second forced update. Clearing the flag tells the destructor that
            // nothing is left to remove.
            TavGmIDFAController::AuthorizationStatusChanged.Remove(_authorizationToken);
            _listensToAuthorization = false;
            // Passing true bypasses the sent flag, so the id is reported after consent even if one
            // was already sent in this installation.
            if (status == Status::Authorized)
                UpdatePlayerAdvertisingId(true);
        });
    }
    // The forwarding methods at the end dereference this without a check, which holds because it
    // is set here and not reset in this class.
    _sessionReporting = std::make_unique<TavGmSessionReporting>();
}

TavGmReporting::~TavGmReporting() {
    *_self = nullptr;
    // The authorization handler captures this directly, without a guard, so its removal below is
    // what keeps it from running on a destroyed object.
    TavGmConfig::AdvertisingIdReceived.Remove(_advertisingIdToken);
    if (_listensToAuthorization)
        TavGmIDFAController::AuthorizationStatusChanged.Remove(_authorizationToken);
}

void TavGmReporting::Run(engine::Routine routine) {
    // The counter gives each routine its own name: the first is gmReporting1, the second
    // gmReporting2. With a shared name the scheduler would refuse the second while the first still
    // ran, as it does for payments.
    static std::atomic<unsigned long long> counter{0};
    CoroutineController::StartCoroutine(std::move(routine), fmt::format("gmReporting{}", ++counter));
}

// Asks the scheduler rather than _paymentRoutine, so nothing has to be reset when the routine
// ends. A payment still waiting for initialization does not count as in progress.
bool TavGmReporting::IsPaymentInProgress() const {
    return CoroutineController::IsCoroutineRunning(kPaymentRoutineKey);
}

void TavGmReporting::Payment(bool isSubscription, std::string receipt, bool userInitiated,
                             std::optional<double> price, std::optional<std::string> currency,
                             PaymentCallback callback) {
    // The arguments are captured by copy because the body may run long after Payment has returned.
    TavGm::DoAfterInitialized(Guarded(_self, [=](TavGmReporting& self) {
        if (receipt.empty()) {
            self.Log.Error("Receipt is EMPTY!");
            if (callback)
                callback(false, std::nullopt);
            return;
        }
        self.Log.Debug("Payment is started");
        self._paymentRoutine = CoroutineController::StartCoroutine(
            self.PaymentRoutine(isSubscription, receipt, userInitiated, price, currency, callback),
            kPaymentRoutineKey);
        // One payment is sent at a time; one asked for meanwhile is refused by the scheduler and
        // its caller hears so, rather than waiting for an answer that never comes.
        if (!self._paymentRoutine) {
            self.Log.Error("Payment is ALREADY in progress!");
            if (callback)
                callback(false, std::nullopt);
        }
    }));
}

// Parameters are taken by value because the coroutine keeps its own copies across the wait;
// references could dangle by then. There is no retry here: on failure the caller learns of it and
// decides whether to call Payment again.
engine::Routine TavGmReporting::PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                               std::optional<double> price,
                                               std::optional<std::string> currency,
                                               PaymentCallback callback) {
    // Taken before the wait, since afterwards _self can no longer be read if the object has been
    // destroyed.
    const std::weak_ptr<TavGmReporting*> weak = _self;
    Log.Debug(fmt::format("IsSubscription: {}, Receipt: {}, UserInitiated: {}, Price: {}, Currency: {}",
                          isSubscription, receipt, userInitiated, price ? fmt::format("{}", *price) : "",
                          currency.value_or("")));
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("isSubscription", isSubscription ? "1" : "0");
    form.emplace_back("receipt", receipt);
    // Price and currency are left out of the form when not given, rather than sent as empty
    // fields.
    if (price)
        form.emplace_back("price", fmt::format("{}", *price));
    if (currency)
        form.emplace_back("currency", *currency);
    form.emplace_back("userInitiated", userInitiated ? "1" : "0");
    Log.Debug("Sending PAYMENT request");
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("payment"), std::move(form), {});
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    // Past this point members are used again, so a destroyed reporter ends the routine here,
    // without running the callback.
    if (!Alive(weak))
        co_return;
    const engine::net::HttpResponse& response = pending->response;
    // Three outcomes reach the callback: 200 with an accepted body gives true and the answer; 200
    // with a refused body gives false and whatever answer was read; any other status, such as 500,
    // gives false and no answer.
    if (response.status == 200) {
        std::optional<engine::Json> result;
        if (TavGmHelper::GetServerResult(response.body, result)) {
            if (callback)
                callback(true, result);
            Log.Info("Payment APPROVED!");
        } else if (callback) {
            callback(false, result);
        }
        co_return;
    }
    Log.Error(
        fmt::format("Payment REJECTED! responseCode: {} errorCode: {}", response.status, response.body));
    if (callback)
        callback(false, std::nullopt);
}

void TavGmReporting::UpdatePlayerAttribution() {
    Run(UpdatePlayerAttributionRoutine());
}

// Missing initialization, empty conversion data and an already set flag each end the routine
// without scheduling a retry, so the caller has to ask again once the data is there. Only a failed
// request is repeated.
engine::Routine TavGmReporting::UpdatePlayerAttributionRoutine() {
    const std::weak_ptr<TavGmReporting*> weak = _self;
    const auto config = TavGm::Config();
    if (!TavGm::IsInitialized() || !config) {
        Log.Error("Tavlo GM is NOT initialized yet!", "UpdatePlayerAdjustAttributionRoutine");
        co_return;
    }
    const std::string conversionData = config->ConversionData().value_or("");
    if (conversionData.empty()) {
        Log.Error("Conversion Data is EMPTY!");
        co_return;
    }
    if (config->IsAttributionUpdated()) {
        Log.Error("Player Attribution data is ALREADY updated!");
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("conversionData", conversionData);
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updatePlayerAppsFlyerAttributes"),
                                                std::move(form), TenSeconds());
    Log.Debug("Sending UpdatePlayerAppsFlyerAttributes request");
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    if (!Alive(weak))
        co_return;
    const engine::net::HttpResponse& response = pending->response;
    std::optional<engine::Json> result;
    if (Accepted(response, result)) {
        // The dereference relies on Accepted having filled result whenever it returns true.
        _appsFlyerAttributionParameters = *result;
        config->SetIsAttributionUpdated(true);
        // Copies a member only if the answer contains it. An answer holding just refSource changes
        // that one setting and leaves the stored campaign, ad group and creative as they were.
        const auto copy = [&](const char* member, auto setter) {
            if (const engine::Json* value = engine::JsonFind(*result, member))
                (config.get()->*setter)(engine::JsonText(*value));
        };
        copy("refSource", &TavGmConfig::SetRefSource);
        copy("refCampaign", &TavGmConfig::SetRefCampaign);
        copy("refAdGroup", &TavGmConfig::SetRefAdGroup);
        copy("refCreative", &TavGmConfig::SetRefCreative);
        Log.Debug(fmt::format(
            "Player Attribution data is updated successfully:\nRefSource:{}\nRefCampaign:{}\nRefAdGroup:{}\n"
            "RefCreative:{}",
            config->RefSource().value_or(""), config->RefCampaign().value_or(""),
            config->RefAdGroup().value_or(""), config->RefCreative().value_or("")));
        co_return;
    }
    Log.Error(fmt::format("UpdatePlayerAppsFlyerAttribution FAILED!\nresponseCode: {}\nerror: {}\ntext: {}",
                          response.status, response.error, response.body));
    // The retry goes through the public method, so it starts a fresh routine that reads the config
    // and checks the flag again. Attempts are not counted; they go on every ten seconds until one
    // succeeds or a check stops them.
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(_retryInterval),
        Guarded(_self, [](TavGmReporting& self) { self.UpdatePlayerAttribution(); }), std::nullopt, false,
        true);
}

void TavGmReporting::UpdatePushToken(std::string pushToken, std::optional<std::string> oneSignalId) {
    Log.Debug("Push token update is requested");
    TavGm::DoAfterInitialized(Guarded(_self, [pushToken, oneSignalId](TavGmReporting& self) {
        Run(self.UpdatePushTokenRoutine(pushToken, oneSignalId));
    }));
}

engine::Routine TavGmReporting::UpdatePushTokenRoutine(std::string pushToken,
                                                       std::optional<std::string> oneSignalId) {
    const std::weak_ptr<TavGmReporting*> weak = _self;
    const auto config = TavGm::Config();
    if (pushToken.empty()) {
        Log.Error("Push token can NOT be empty");
        co_return;
    }
    // Without a config this check is passed over, and the next one ends the routine.
    if (config && config->IsPushTokenSent()) {
        Log.Error("PushToken is ALREADY updated!", "UpdatePushTokenRoutine");
        co_return;
    }
    if (!TavGm::IsInitialized() || !config) {
        Log.Error("Tavlo GM is NOT initialized yet!", "UpdatePushTokenRoutine");
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("pushToken", pushToken);
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updatePlayerPushAttributes"),
                                                std::move(form), TenSeconds());
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    if (!Alive(weak))
        co_return;
    const engine::net::HttpResponse& response = pending->response;
    std::optional<engine::Json> result;
    if (Accepted(response, result)) {
        Log.Debug("Push Token is updated successfully");
        config->SetIsPushTokenSent(true);
        co_return;
    }
    Log.Error(fmt::format("Push Attributes Update FAILED!\nresponseCode: {}\nerror: {}\ntext: {}",
                          response.status, response.error, response.body));
    // The token is copied into the callback because this routine and its parameters are gone when
    // the delay runs out.
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(_retryInterval),
        Guarded(_self, [pushToken,
                        oneSignalId](TavGmReporting& self) { self.UpdatePushToken(pushToken, oneSignalId); }),
        std::nullopt, false, true);
}

void TavGmReporting::UpdateAbTestAttributes(int abTestId, int abTestGroup,
                                            std::function<void(bool)> callback) {
    Run(UpdateAbTestAttributesCoroutine(abTestId, abTestGroup, std::move(callback)));
}

engine::Routine TavGmReporting::UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup,
                                                                std::function<void(bool)> callback) {
    const std::weak_ptr<TavGmReporting*> weak = _self;
    if (!TavGm::IsInitialized()) {
        Log.Error("Tavlo GM is NOT initialized yet!", "UpdateAbTestAttributesCoroutine");
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("abTestId", std::to_string(abTestId));
    form.emplace_back("abTestGroup", std::to_string(abTestGroup));
    Log.Debug("Sending updatePlayerAbTestAttributes request");
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updatePlayerAbTestAttributes"),
                                                std::move(form), TenSeconds());
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    if (!Alive(weak))
        co_return;
    // Status 200 alone decides here; the body is not examined, unlike for attribution and the push
    // token.
    const bool success = pending->response.status == 200;
    if (success) {
        Log.Debug("AB Test Attributes is updated successfully");
    } else {
        Log.Error("AB Test update FAILED!");
    }
    if (callback)
        callback(success);
}

void TavGmReporting::UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated) {
    Run(ReportAdvertisingIdCoroutine(skipAdvertisingIdUpdated));
}

// The id is read from the config on each run, so a retry or a postponed call sends the value
// current at that time, not the one from the first request.
engine::Routine TavGmReporting::ReportAdvertisingIdCoroutine(bool skipAdvertisingIdUpdated) {
    const std::weak_ptr<TavGmReporting*> weak = _self;
    const auto config = TavGm::Config();
    const std::string advertisingId = config ? config->AdvertisingId().value_or("") : std::string();
    // A missing config also ends here, because it yields an empty id. That is why config can be
    // used below without another null check.
    if (advertisingId.empty() || advertisingId == kZeroAdvertisingId)
        co_return;
    if (!TavGm::IsInitialized()) {
        Log.Error("Tavlo GM is NOT initialized yet!", "ReportAdvertisingIdCoroutine");
        // Being early is not final for this fact: the same request is queued to run again after
        // initialization, with the flag carried over.
        TavGm::DoAfterInitialized(Guarded(_self, [skipAdvertisingIdUpdated](TavGmReporting& self) {
            self.UpdatePlayerAdvertisingId(skipAdvertisingIdUpdated);
        }));
        co_return;
    }
    if (!skipAdvertisingIdUpdated && config->IsAdvertisingIdUpdated()) {
        Log.Info("Advertising Id is ALREADY Sent!");
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("advertiserId", advertisingId);
    Log.Debug("Sending updatePlayerAdvertiserId request");
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updatePlayerAdvertiserId"),
                                                std::move(form), TenSeconds());
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    if (!Alive(weak))
        co_return;
    if (pending->response.status == 200) {
        Log.Debug("Player Advertising Id is updated successfully");
        config->SetIsAdvertisingIdUpdated(true);
        co_return;
    }
    Log.Error("Player Advertising Id could NOT be updated! Retrying...");
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(_retryInterval),
        Guarded(_self,
                [skipAdvertisingIdUpdated](TavGmReporting& self) {
                    // Carrying the parameter over keeps a forced update forced. With false, the
                    // retry looks at the sent flag again and stops if another routine has
                    // succeeded during the ten seconds.
                    self.UpdatePlayerAdvertisingId(skipAdvertisingIdUpdated);
                }),
        std::nullopt, false, true);
}

void TavGmReporting::SaveAdWatched(const Models::UpdateSession::ImpressionData& impressionData) {
    _sessionReporting->SaveAdWatched(impressionData);
}
void TavGmReporting::SaveAdWatched(TavloUtils::Models::AdFormat adFormat) {
    _sessionReporting->SaveAdWatched(adFormat);
}
void TavGmReporting::UpdateEstimatedAdRevenue(double revenue, TavloUtils::Models::AdFormat adFormat) {
    _sessionReporting->UpdateEstimatedAdRevenue(revenue, adFormat);
}

}  // namespace TavloGM
