/*
 * Runs the attribution SDK and passes its results to the client. Start configures the SDK and
 * registers a static proxy as its listener; conversion data then arrives in
 * onConversionDataSuccess, which trims it and stores it on a first launch, and SetAttribution has
 * the client send it and raises DeeplinkCheckCompleted. The controller's own events go through
 * Report, some held back until the client or the game is ready. Held actions that use the
 * controller first test _alive, which OnDestroy releases.
 */
#include "analytics/TavGMAppsFlyerController.h"

#include <algorithm>
#include <cctype>

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/sdk/SdkSettings.h"
#include "runtime/device/DeviceUtility.h"

namespace TavloGMAppsFlyer {

using TavloAnalytics::GmClient;
using TavloAnalytics::IDFAAuthorizationStatus;

namespace {

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

// "is_first_launch" as the SDK gives it: a JSON boolean, or its text on some platforms.
std::optional<bool> ReadIsFirstLaunch(const engine::Json& data) {
    // Three outcomes: true, false, or nothing when the member is missing or of another kind. The
    // text "TRUE" is lowered to "true" and gives true; the number 1 gives nothing, which
    // onConversionDataSuccess takes as false.
    const engine::Json* member = engine::JsonFind(data, "is_first_launch");
    if (!member)
        return std::nullopt;
    if (member->is_boolean())
        return member->get<bool>();
    if (member->is_string()) {
        std::string text = member->get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (text == "true")
            return true;
        if (text == "false")
            return false;
    }
    return std::nullopt;
}

}  // namespace

TavGMAppsFlyerController::ConversionListenerProxy& TavGMAppsFlyerController::ListenerProxy() {
    static ConversionListenerProxy proxy;
    return proxy;
}

void TavGMAppsFlyerController::ConversionListenerProxy::onConversionDataSuccess(const std::string& data) {
    // With no target, before Start or after OnDestroy, the callback is dropped.
    if (target)
        target->onConversionDataSuccess(data);
}

void TavGMAppsFlyerController::ConversionListenerProxy::onConversionDataFail(const std::string& error) {
    if (target)
        target->onConversionDataFail(error);
}

void TavGMAppsFlyerController::ConversionListenerProxy::onAppOpenAttribution(const std::string& data) {
    if (target)
        target->onAppOpenAttribution(data);
}

void TavGMAppsFlyerController::ConversionListenerProxy::onAppOpenAttributionFailure(
    const std::string& error) {
    if (target)
        target->onAppOpenAttributionFailure(error);
}

const std::vector<std::string>& TavGMAppsFlyerController::ExcludedFieldList() {
    static const std::vector<std::string> fields{
        "click_time",     "is_branded_link",   "ts",
        "agency",         "http_referrer",     "af_cpi",
        "cost_cents_USD", "is_universal_link", "install_time",
        "iscache",        "af_click_lookback", "af_r",
        "clickid",        "is_first_launch",   "redirect_response_data",
        "orig_cost",      "match_type",        "retargeting_conversion_type",
        "af_message"};
    return fields;
}

std::string TavGMAppsFlyerController::AppsFlyerUniversalLinkingConfig::Domain() const {
    return SubDomain + engine::sdk::SdkSettings::Current().attributionLinkDomainSuffix;
}

std::string TavGMAppsFlyerController::DevToken() {
    return engine::sdk::SdkSettings::Current().attributionDevKey;
}

std::string TavGMAppsFlyerController::PackageIdentifier() {
    // An override set to an empty string still counts as set; it is returned as it is, and Start
    // then skips InitSdk.
    return PackageIdentifierOverride ? *PackageIdentifierOverride : engine::Application::Identifier();
}

TavloLog::TavLog& TavGMAppsFlyerController::Log() {
    static TavloLog::TavLog log("TavGMAppsFlyerController", TavloLog::DebugLevels::Debug);
    return log;
}

void TavGMAppsFlyerController::Reset() {
    _isAuthorizationInitiatedAtStart = false;
    _isInitialAuthorization = false;
    _authorizationCount = 0;
    PackageIdentifierOverride.reset();
    ListenerProxy().target = nullptr;
}

void TavGMAppsFlyerController::SetIsDeeplinkCheckCompleted(bool value) {
    // Stored before the raise so that subscribers already see the check as completed. They get
    // true for any non-empty status, "Organic" included; passing false only clears the flag and
    // raises nothing.
    _isDeeplinkCheckCompleted = value;
    if (value)
        DeeplinkCheckCompleted.Raise(!_afStatus.empty());
}

void TavGMAppsFlyerController::Start() {
    engine::GameObject::DontDestroyOnLoad(GetGameObject());

    auto& client = GmClient::Current();
    if (client.IsAuthorizationNeeded() &&
        client.AuthorizationStatus() == IDFAAuthorizationStatus::NotDetermined) {
        // The weak pointer tells the handler whether the controller still lives; capturing a
        // shared one would keep _alive from expiring.
        std::weak_ptr<int> alive = _alive;
        _authorizationToken =
            client.AddAuthorizationStatusChanged([this, alive](IDFAAuthorizationStatus status) {
                if (alive.expired())
                    return;
                Log().Debug("Report Authorization status: " +
                            TavloGM::Models::IDFAAuthorizationStatusName(status));
                ReportAuthorizationEvent(TavloGM::Models::IDFAAuthorizationStatusName(status));
            });
    }

    auto& sdk = engine::sdk::AttributionSdk::Current();
    sdk.SetIsDebug(false);
    sdk.StartAdRevenue();
    const std::string uniqueId = TavloUtils::DeviceUtility::GetDeviceUniqueId();
    const std::string savedId = client.SavedDeviceId();
    Log().Debug("Device ID: " + (savedId.empty() ? uniqueId : savedId), "Appsflyer Start");
    sdk.SetCustomerUserId(uniqueId);

    const std::string packageIdentifier = PackageIdentifier();
    if (packageIdentifier.empty()) {
        Log().Warning("Appsflyer cannot be initialized since AndroidId cannot be found in the project.");
    } else {
        sdk.SetCollectAndroidId(true);
        // Set before InitSdk, because a callback made during that call would otherwise find no
        // target and be lost.
        ListenerProxy().target = this;
        sdk.InitSdk(DevToken(), packageIdentifier, &ListenerProxy());
    }
    sdk.StartSdk();

    std::weak_ptr<int> alive = _alive;
    client.DoAfterControllerInitialized([this, alive] {
        // The liveness test comes first. Whether this is the first session is asked when the gate
        // opens, not in Start, since the configuration may give only neutral answers until then.
        if (alive.expired() || !GmClient::Current().IsFirstSession())
            return;
        Log().Debug("Sending first session report...");
        Report("FirstSession", EventValues{{"Source", GmClient::Current().GetNonEmptyRefSource()}});
        Log().Debug("First session report sent!");
    });
}

void TavGMAppsFlyerController::OnDestroy() {
    // This stops later status changes. GmClient offers no way to withdraw an action given to its
    // DoAfter methods, so those are disarmed by releasing _alive below.
    if (_authorizationToken)
        GmClient::Current().RemoveAuthorizationStatusChanged(_authorizationToken);
    _authorizationToken = {};
    // Held actions and SDK callbacks must not reach a destroyed controller.
    _alive.reset();
    // A newer controller may have taken over the proxy in its own Start; its target must be left
    // in place.
    if (ListenerProxy().target == this)
        ListenerProxy().target = nullptr;
}

void TavGMAppsFlyerController::Report(const std::string& eventName,
                                      const std::optional<EventValues>& values) {
    engine::sdk::AttributionSdk::Current().SendEvent(eventName, values);
}

void TavGMAppsFlyerController::SendLevelReachedEvent(int level) {
    Log().Debug("Sending level reached event: " + std::to_string(level));
    // The level is part of the event name and no values go with it: level 5 sends
    // "level_reached_5".
    Report("level_reached_" + std::to_string(level));
}

void TavGMAppsFlyerController::OnIDFANativeUiAuthorizationInitiated(bool atStart, bool isInitial, int count) {
    // The context is stored before the report, whose action reads it from these static fields.
    _isAuthorizationInitiatedAtStart = atStart;
    _isInitialAuthorization = isInitial;
    _authorizationCount = count;
    ReportAuthorizationEvent("Initiated");
}

std::string TavGMAppsFlyerController::DictToStr(const engine::Json& dictionary) {
    return engine::sdk::AttributionSdk::Current().DictionaryToJson(dictionary);
}

void TavGMAppsFlyerController::onConversionDataSuccess(const std::string& conversionData) {
    auto& sdk = engine::sdk::AttributionSdk::Current();
    const std::string appsFlyerId = sdk.GetAppsFlyerId();
    Log().Debug("didReceiveConversionData: " + conversionData);
    Log().Debug("AppsFlyerId: " + appsFlyerId);

    engine::Json data = sdk.CallbackStringToDictionary(conversionData);
    // Anything that does not convert to an object is replaced by an empty one, so the erasing and
    // lookups below still work. The result then holds only appsFlyerId, counts as no first launch
    // and has an empty status.
    if (!data.is_object())
        data = engine::Json::object();
    // Read here because the loop below erases the member.
    const bool isFirstLaunch = ReadIsFirstLaunch(data).value_or(false);
    for (const auto& field : ExcludedFieldList())
        data.erase(field);
    // An id already in the data wins over the SDK's.
    if (!data.contains("appsFlyerId"))
        data["appsFlyerId"] = appsFlyerId;

    // Later launches leave the stored data untouched. The store must precede SetAttribution, since
    // UpdatePlayerAttribution sends what is stored.
    if (isFirstLaunch) {
        Log().Debug("First Launch, writing conversion data");
        GmClient::Current().SetConversionData(DictToStr(data));
    }

    const engine::Json* status = engine::JsonFind(data, "af_status");
    SetAttribution(status ? engine::JsonText(*status) : std::string());
}

void TavGMAppsFlyerController::SetAttribution(const std::string& afStatus) {
    // Assigned first: both IsDeeplinkSession() in the next line and the raise at the end read it.
    _afStatus = afStatus;
    Log().Info(IsDeeplinkSession() ? "Valid Deeplink is FOUND!" : "Valid deeplink could NOT be found!");
    auto& client = GmClient::Current();
    if (client.IsAttributionUpdated()) {
        Log().Debug("Attribution is ALREADY updated!");
    } else {
        // The action captures nothing and asks for the client when it runs, so it needs no
        // liveness test and still sends if the controller is destroyed meanwhile.
        client.DoAfterInitialized([] { GmClient::Current().UpdatePlayerAttribution(); });
    }
    // Comes last, so subscribers run after the attribution request has been made or queued.
    SetIsDeeplinkCheckCompleted(true);
}

void TavGMAppsFlyerController::onConversionDataFail(const std::string& error) {
    // Nothing but the log changes: the stored status stays and DeeplinkCheckCompleted is not
    // raised.
    Log().Debug("didReceiveConversionDataWithError: " + error);
}

void TavGMAppsFlyerController::onAppOpenAttribution(const std::string& attributionData) {
    Log().Debug("onAppOpenAttribution: " + attributionData);
}

void TavGMAppsFlyerController::onAppOpenAttributionFailure(const std::string&) {
    Log().Debug("onAppOpenAttributionFailure");
}

void TavGMAppsFlyerController::ReportAuthorizationEvent(const std::string& decision) {
    std::weak_ptr<int> alive = _alive;
    // The decision is copied into the action, as the caller's string may be gone by the time it
    // runs; the test group and the prompt context are read only then.
    GmClient::Current().DoAfterInitialized([this, alive, decision] {
        if (alive.expired())
            return;
        auto& client = GmClient::Current();
        EventValues values{{"AbTestId", std::to_string(client.AbTestId())},
                           {"AbTestGroup", std::to_string(client.AbTestGroup())},
                           {"Result", decision},
                           {"AtStart", BoolText(_isAuthorizationInitiatedAtStart)},
                           {"IsInitial", BoolText(_isInitialAuthorization)},
                           {"Count", std::to_string(_authorizationCount)}};
        std::string text;
        for (const auto& [key, value] : values)
            text += key + ": " + value + " ";
        Log().Debug("ATTNativeOverlay " + text);
        Report("ATTNativeOverlay", values);
    });
}

}  // namespace TavloGMAppsFlyer

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration appsFlyerControllerClassState{
    &TavloGMAppsFlyer::TavGMAppsFlyerController::Reset};
}  // namespace
