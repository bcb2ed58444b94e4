/*
 * Registers the client with the game-management service and holds the player id, settings and
 * server clock that come back. Initialize stores the config, waits for a connection and starts
 * InitializeRoutine, which posts the form, checks the answer, stores it and then raises the
 * events. A failed attempt goes through Fail, which books another Initialize, so attempts repeat
 * until one succeeds. The static methods share a single State; constructing a TavGm fills in its
 * reporting, live-tune and progress objects, and Reset takes everything down again.
 */
#include "gm/core/TavGm.h"

#include <chrono>

#include <fmt/format.h>

#include "engine/core/ClassState.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Application.h"
#include "engine/routine/YieldWait.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmHelper.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/livetune/TavGmLiveTune.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "gm/remote/TavGmRemoteSettings.h"
#include "gm/reporting/TavGmReporting.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using TavloCoroutine::CoroutineController;
using TavloUtils::InternetConnectionController;

// Reset assigns a fresh State, so a plain field added here returns to its default there without
// further code.
struct State {
    std::shared_ptr<RemoteSettings::TavRemoteSettingsProvider> remoteSettings;
    std::unique_ptr<TavGmReporting> reporting;
    std::unique_ptr<TavGmLiveTune> liveTune;
    std::unique_ptr<TavGmPlayerProgress> playerProgress;
    std::int64_t playerId = 0;
    InitializationStatus status = InitializationStatus::NotStarted;
    bool failedOnce = false;
    engine::Json parameters;
    TavGmGameSettings gameSettings;
    TavloUtils::Ticks serverClientTimeDiff{0};
    TavloUtils::DateTime serverTime{};
    std::shared_ptr<TavGmConfig> config;
};

// Built on the first call, so it is usable from other static initialisers whatever order they run
// in.
State& S() {
    static State state;
    return state;
}

TavloUtils::DateTime UtcNow() {
    return std::chrono::time_point_cast<TavloUtils::Ticks>(engine::WallClock::UtcNow());
}

// "MM/dd/yyyy HH:mm:ss", the invariant general date form.
std::string GeneralDate(TavloUtils::DateTime value) {
    using namespace std::chrono;
    // floor gives the midnight at or before the value, so the time of day is never negative, even
    // for dates before 1970. Parts of a second are dropped.
    const auto day = floor<days>(value);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{floor<seconds>(value - day)};
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

}  // namespace

// The countdown and the predicate sit behind a shared pointer, so copies of this object share one
// countdown.
TavGm::WaitUntilWithTimeout::WaitUntilWithTimeout(std::function<bool()> predicate, float timeoutSeconds)
    : _state(std::make_shared<State>(State{std::move(predicate), timeoutSeconds})) {}

// Each call takes one frame's time off the remainder, so it has to be polled once a frame; two
// polls a frame would halve the wait. The time is tested first, so the predicate is not asked once
// the time is up, and an empty predicate makes this a plain delay.
bool TavGm::WaitUntilWithTimeout::KeepWaiting() {
    _state->remaining -= engine::Time::DeltaTime();
    return !(_state->remaining <= 0.0f || (_state->predicate && _state->predicate()));
}

// The returned wait holds its own copy, which keeps the shared countdown alive after this object
// is gone. WaitUntil ends on true, hence the negation.
engine::WaitUntil TavGm::WaitUntilWithTimeout::Wait() const {
    WaitUntilWithTimeout self = *this;
    return engine::WaitUntil{[self]() mutable { return !self.KeepWaiting(); }};
}

TavGm::TavGm(TavGmGameSettings gameSettings) {
    // The settings must be in the shared state before the objects below are built: the parameter
    // is moved from here, and the progress object's flag is read back from the state.
    State& s = S();
    s.gameSettings = std::move(gameSettings);
    // The tracking-authorisation state is read before the reporters look at it.
    TavGmIDFAController::Initialize();
    s.reporting = std::make_unique<TavGmReporting>();
    s.liveTune = std::make_unique<TavGmLiveTune>();
    // Only stored here; the authorisation attempt is made when the callback is invoked, not during
    // construction.
    TavGmControllerBase::TrackingAuthorizationOnReady = [] {
        TavGmIDFAController::TryToInitiateAuthorization(true, true);
    };
    s.playerProgress = std::make_unique<TavGmPlayerProgress>(s.gameSettings.PersistentProgressEnabled);
}

TavloLog::TavLog& TavGm::Log() {
    static TavloLog::TavLog log("TavGm", TavloLog::DebugLevels::Debug);
    return log;
}

std::int64_t TavGm::PlayerId() {
    return S().playerId;
}
TavGm::InitializationStatus TavGm::Status() {
    return S().status;
}
TavGmGameSettings& TavGm::GameSettings() {
    return S().gameSettings;
}
// Null before a TavGm is constructed and after Reset, as are Reporting and LiveTune. State owns
// the objects, so these pointers must not be kept across a Reset.
TavGmPlayerProgress* TavGm::PlayerProgress() {
    return S().playerProgress.get();
}
TavGmReporting* TavGm::Reporting() {
    return S().reporting.get();
}
TavGmLiveTune* TavGm::LiveTune() {
    return S().liveTune.get();
}
const std::shared_ptr<TavGmConfig>& TavGm::Config() {
    return S().config;
}
const engine::Json& TavGm::Parameters() {
    return S().parameters;
}

void TavGm::SetStatus(InitializationStatus status) {
    // Setting the current status again raises no event. Otherwise the value is stored before
    // StatusChanged is raised, so a handler that asks for Status sees the new one.
    if (S().status == status)
        return;
    S().status = status;
    Log().Debug(fmt::format("Status: {}", InitializationStatusName(status)));
    StatusChanged.Raise(status);
}

TavloUtils::DateTime TavGm::ServerTime() {
    return S().serverTime;
}

void TavGm::SetServerTime(TavloUtils::DateTime value) {
    S().serverTime = value;
    // Device time minus server time: a device at 12:00:05 and a server at 12:00:00 give +5
    // seconds, which ServerTimeNow subtracts again. ServerTime keeps the received value and does
    // not advance.
    S().serverClientTimeDiff = UtcNow() - value;
    const double seconds = std::chrono::duration<double>(S().serverClientTimeDiff).count();
    Log().Info(
        fmt::format("Server Time is set to {} Time Difference is {}", GeneralDate(ServerTimeNow()), seconds));
}

TavloUtils::DateTime TavGm::ServerTimeNow() {
    if (!IsInitialized())
        return UtcNow();
    return UtcNow() - S().serverClientTimeDiff;
}

// Created on first use, and anew on the first use after Reset. A caller that still holds the
// earlier pointer keeps that provider alive.
std::shared_ptr<RemoteSettings::TavRemoteSettingsProvider> TavGm::RemoteSettingsShared() {
    if (!S().remoteSettings)
        S().remoteSettings = std::make_shared<RemoteSettings::TavGmRemoteSettings>();
    return S().remoteSettings;
}

RemoteSettings::TavRemoteSettingsProvider& TavGm::RemoteSettings() {
    return *RemoteSettingsShared();
}

void TavGm::DoAfterInitialized(InitializedAction action) {
    if (IsInitialized()) {
        action(S().parameters, S().gameSettings);
        return;
    }
    // The handler must remove itself, but its token exists only once Add has returned. The shared
    // holder is captured empty and filled by the assignment, so the handler finds the token when
    // the event is raised.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, action = std::move(action)](const engine::Json& parameters,
                                                                 const TavGmGameSettings& settings) {
        if (!IsInitialized())
            return;
        Initialized.Remove(*token);
        action(parameters, settings);
    });
}

void TavGm::DoAfterInitialized(std::function<void()> action) {
    DoAfterInitialized(InitializedAction(
        [action = std::move(action)](const engine::Json&, const TavGmGameSettings&) { action(); }));
}

std::string TavGm::StorePageUrl() {
    // The shop is fixed when the program is built: Android builds link to Google Play, all others
    // to the App Store.
    const std::string id = S().gameSettings.AppStoreId();
#if defined(__ANDROID__)
    return "https://play.google.com/store/apps/details?id=" + engine::net::UrlEncode(id);
#else
    return "https://apps.apple.com/app/id" + engine::net::UrlEncode(id);
#endif
}

void TavGm::OpenStorePage() {
    engine::Application::OpenURL(StorePageUrl());
}

// The three common fields are present even without a config, then with fallback values;
// InitializeRoutine appends its own fields to them.
engine::net::FormFields TavGm::CreateRequest() {
    engine::net::FormFields form;
    form.emplace_back("clientApiVersion", fmt::format("{}", _clientApiVersion));
    form.emplace_back("secretKey", S().config ? S().config->SecretKey() : std::string());
    form.emplace_back("gameId", std::to_string(S().config ? S().config->GameId() : 0));
    return form;
}

std::string TavGm::EndpointUrl(std::string_view endpoint) {
    return TavGmTrackerUrl + "/" + std::string(endpoint);
}

void TavGm::Initialize(std::shared_ptr<TavGmConfig> config) {
    if (IsInitialized()) {
        Log().Error("Already initialized!", "Initialize");
        return;
    }
    // Stored before it is checked, so even a config that is refused below is what Config returns
    // afterwards.
    S().config = std::move(config);
    if (!S().config || S().config->GameId() == 0) {
        Log().Error("Please change default gameId to a valid value!");
        return;
    }
    if (!InternetConnectionController::HasConnection())
        SetStatus(InitializationStatus::WaitingToConnectInternet);
    // The callback captures nothing: the routine reads the config from the shared state when it
    // starts, so if Initialize is called again during the wait, the latest config is used.
    InternetConnectionController::DoAfterConnectionAvailable([] {
        Log().Info("Initialization is started");
        SetStatus(InitializationStatus::Initializing);
        CoroutineController::StartCoroutine(InitializeRoutine());
    });
}

// Ends one attempt and books the next. There is no attempt counter; the captured config keeps the
// retry on the same one. The status is set last, so StatusChanged handlers run with the retry
// already booked.
void TavGm::Fail(long status, const std::string& error, const std::string& body) {
    Log().Error(
        fmt::format("Initialization FAILED!\nresponseCode: {}\nerror: {}\ntext: {}", status, error, body));
    S().failedOnce = true;
    std::shared_ptr<TavGmConfig> config = S().config;
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(RetryIntervalInSeconds), [config] { Initialize(config); }, std::nullopt, false,
        true);
    SetStatus(InitializationStatus::Failed);
}

// Makes one registration attempt. The player id, parameters and settings are written only after
// the whole answer has passed its checks, so a failed attempt leaves them as they were.
engine::Routine TavGm::InitializeRoutine() {
    // Asked again here because another attempt may have finished while this one waited for a
    // connection.
    if (IsInitialized()) {
        Log().Error("Already initialized!", "InitializeRoutine");
        co_return;
    }
    const std::shared_ptr<TavGmConfig> config = S().config;
    // On iOS the advertising identifier comes from a system prompt; give it a moment. The real
    // platform decides: a simulated platform number only changes what the request reports.
    if (engine::Application::PlatformName() == "IPhonePlayer" && !config->IsAdvertisingIdReceived()) {
        // The bare pointer stays valid through the wait because the coroutine's own shared pointer
        // keeps the config alive, even if the shared state gets another one meanwhile.
        const TavGmConfig* waited = config.get();
        WaitUntilWithTimeout wait([waited] { return waited->IsAdvertisingIdReceived(); }, 5.0f);
        NOMFARE_YIELD_WAIT(wait.Wait());
    }
    const std::string advertisingId = config->AdvertisingId().value_or("");
    Log().Debug(
        fmt::format("GameId: {}, Platform: {}, DeviceId: {}, AdvertisingId: {}, UserAge: {}, Language: {}, "
                    "DeviceModel: {}, "
                    "DeviceOs: {}",
                    config->GameId(), config->PlatformId(), config->DeviceId(), advertisingId,
                    config->UserAge(), config->Language(), config->DeviceModel(), config->DeviceOs()));

    engine::net::FormFields form = CreateRequest();
    form.emplace_back("platform", std::to_string(config->PlatformId()));
    form.emplace_back("environment", std::to_string(config->Environment()));
    form.emplace_back("deviceId", config->DeviceId());
    form.emplace_back("userAge", std::to_string(config->UserAge()));
    form.emplace_back("lang", config->Language());
    form.emplace_back("deviceModel", config->DeviceModel());
    form.emplace_back("deviceOs", config->DeviceOs());
    form.emplace_back("clientVersion", fmt::format("{}", config->ClientVersion()));
    // Fixed at sending time: an identifier that arrives while the answer is awaited was not in
    // this request, and must not be marked as updated below.
    const bool advertisingIdSent = !advertisingId.empty();
    if (advertisingIdSent)
        form.emplace_back("advertiserId", advertisingId);

    Log().Info("Sending INITIALIZATION request to server: " + TavGmTrackerUrl);
    engine::net::RequestOptions options;
    options.noChunked = true;
    options.timeoutSeconds = InitialTimeoutSeconds;
    // The flag stays set until Reset, so each attempt after the first failure shows the retrying
    // status and uses the retry timeout.
    if (S().failedOnce) {
        SetStatus(InitializationStatus::RetryingToSolveConnectionProblems);
        options.timeoutSeconds = RetryTimeoutSeconds;
    }
    auto pending = TavGmNetwork::Current().Post(EndpointUrl("initialize"), std::move(form), options);
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    Log().Info("Received initialization response.");

    const engine::net::HttpResponse& response = pending->response;
    std::optional<engine::Json> result;
    // The body is parsed only for status 200, and the result is dereferenced below only because
    // this test has passed.
    if (response.status != 200 || !TavGmHelper::GetServerResult(response.body, result)) {
        Fail(response.status, response.error, response.body);
        co_return;
    }
    // A success without a usable player id or game settings is outside the protocol: it counts as
    // a failure, so the retries go on and the remote settings fall back to their stored copy.
    const engine::Json* playerMember = engine::JsonFind(*result, "playerId");
    // Only a JSON integer is accepted: 42 passes, while the text "42" counts as no player id.
    const std::optional<std::int64_t> playerId = playerMember && playerMember->is_number_integer()
                                                     ? TavGmHelper::ParseInt64(*playerMember)
                                                     : std::nullopt;
    const engine::Json* settingsMember = engine::JsonFind(*result, GameSettingsKey);
    const std::optional<engine::Json> serviceSettings =
        settingsMember ? engine::ParseJson(engine::JsonText(*settingsMember)) : std::nullopt;
    if (!playerId || *playerId == 0 || !serviceSettings || !serviceSettings->is_object()) {
        Log().Error("Initialization answer has no usable \"playerId\" or \"gameSettings\"");
        Fail(response.status, response.error, response.body);
        co_return;
    }

    // The member pointers above point into the answer and must not be used once it is moved. The
    // player id and the parsed settings are separate values, so they remain usable.
    S().parameters = std::move(*result);
    S().playerId = *playerId;
    // Without an abTestId the config keeps its test values; with an id but no group, the group
    // becomes 0.
    if (const engine::Json* abTestId = engine::JsonFind(S().parameters, "abTestId")) {
        config->SetAbTestId(TavGmHelper::ParseInt32(*abTestId).value_or(0));
        const engine::Json* abTestGroup = engine::JsonFind(S().parameters, "abTestGroup");
        config->SetAbTestGroup(abTestGroup ? TavGmHelper::ParseInt32(*abTestGroup).value_or(0) : 0);
    }
    if (advertisingIdSent)
        config->SetIsAdvertisingIdUpdated(true);
    // Copied into the existing object, so references handed out by GameSettings stay valid and
    // show the new values.
    S().gameSettings.CopyFrom(TavGmGameSettings::FromJson(*serviceSettings));
    if (const engine::Json* serverTime = engine::JsonFind(S().parameters, ServerTimeKey)) {
        // Unreadable text counts as 0, and anything below 1 gives DateTimeMinValue. Other values
        // are seconds since the Unix epoch: 86400 is midnight on 2 January 1970. Without this
        // member the time difference stays unchanged.
        const std::int64_t seconds = TavGmHelper::ParseInt64(*serverTime).value_or(0);
        SetServerTime(seconds < 1 ? TavloUtils::DateTimeMinValue
                                  : TavloUtils::UnixEpoch + std::chrono::seconds(seconds));
    }
    // Raised after all the fields are written, since handlers receive the stored objects by
    // reference. Status changes only afterwards, so these handlers still read the earlier status.
    Initialized.Raise(S().parameters, S().gameSettings);
    SetStatus(InitializationStatus::Initialized);
    Log().Info(fmt::format("Initialization to GM server completed! PlayerId: {}", S().playerId));
}

// Handlers go first, so nothing is notified during the teardown. The objects are then destroyed in
// the reverse of the order in which the constructor builds them.
void TavGm::Reset() {
    Initialized.Clear();
    StatusChanged.Clear();
    State& s = S();
    s.playerProgress.reset();
    s.liveTune.reset();
    s.reporting.reset();
    TavGmIDFAController::Reset();
    s.remoteSettings.reset();
    // The owned objects are already gone here, so their destructors ran while the config, player
    // id and settings were still in place.
    s = State{};
    TavGmTrackerUrl.clear();
    SimulatePlatform = 0;
    RemoteSettings::TavGmRemoteSettings::ResetSettings();
    TavGmConfig::AdvertisingIdReceived.Clear();
}

}  // namespace TavloGM

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration tavGmClassState{&TavloGM::TavGm::Reset};
}  // namespace
