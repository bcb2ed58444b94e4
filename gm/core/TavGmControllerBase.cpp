/*
 * Runs the client's life from the engine's scene callbacks. OnAwake publishes the deployment
 * values, builds the TavGm and subscribes to live tuning; Start then creates the config, starts
 * the client and queues AfterReady behind the readiness gate. The gate flag, the events and the
 * tracking hook are class-level, so they outlive a controller and are cleared by Reset rather than
 * by OnDestroy. Deferred callbacks that touch a controller hold an engine::Ref and check it first.
 * Pause, focus and quit callbacks become events, with pausing and quitting also stamping the
 * config's last active time.
 */
#include "gm/core/TavGmControllerBase.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/livetune/TavGmLiveTune.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;

// The class's own name, without its namespace.
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer is released with std::free
    // and not delete. On failure the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Cuts after the last "::", so "TavloGames::TavGmController" becomes "TavGmController"; a name
    // without a namespace stays whole.
    if (const std::size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

}  // namespace

TavGmControllerBase::TavGmControllerBase(TavGmDeploymentSettings deployment, GameSettings gameSettings)
    : _deployment(std::move(deployment)), _gameSettings(std::move(gameSettings)) {}

TavGmControllerBase::~TavGmControllerBase() = default;

// Raises the event on a change in either direction, so a listener must check the flag to tell
// opening from closing. The flag is stored before the event is raised, so listeners already see
// the new value.
void TavGmControllerBase::SetIsInitialized(bool value) {
    if (_isInitialized == value)
        return;
    _isInitialized = value;
    Initialized.Raise();
}

void TavGmControllerBase::DoAfterInitialized(std::function<void()> action) {
    if (_isInitialized) {
        action();
        return;
    }
    // The listener has to remove itself, but its token exists only after Add returns. The shared
    // token lets the lambda hold a place that is filled in afterwards.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, action = std::move(action)] {
        // Initialized is also raised when the gate closes; the action then stays queued for the
        // next opening.
        if (!_isInitialized)
            return;
        // Removed before the action runs, so an action that changes the gate again is not run a
        // second time.
        Initialized.Remove(*token);
        action();
    });
}

// Only a stored 1 counts as on; with nothing stored the default 0 reads as off.
bool TavGmControllerBase::IsCustomBuildNumberUsageForced() {
    return DeviceSettings::GetInt("IsCustomBuildNumberUsageForced", 0) == 1;
}
void TavGmControllerBase::SetIsCustomBuildNumberUsageForced(bool value) {
    DeviceSettings::SetInt("IsCustomBuildNumberUsageForced", value ? 1 : 0);
}
float TavGmControllerBase::CustomBuildNumber() {
    return DeviceSettings::GetFloat("CustomBuildNumber", 0.0f);
}
void TavGmControllerBase::SetCustomBuildNumber(float value) {
    DeviceSettings::SetFloat("CustomBuildNumber", value);
}

void TavGmControllerBase::SetInitialResolution(int width, int height) {
    _initialWidth = width;
    _initialHeight = height;
}

void TavGmControllerBase::OnAwake() {
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    // While this is set, pause and focus callbacks are logged but not raised as events, and a
    // pause does not stamp the last active time.
    _firstFrame = true;
    // typeid on *this gives the run-time class, so a derived controller logs under its own name.
    Log = TavloLog::TavLog(ShortTypeName(typeid(*this)), TavloLog::DebugLevels::Debug);
    // The object may be destroyed before the deferred call runs, so the lambda looks it up through
    // the Ref instead of holding a plain pointer.
    engine::Ref<TavGmControllerBase> self(this);
    TavloCoroutine::CoroutineController::DoAfterFixedUpdate(
        [self] {
            if (TavGmControllerBase* controller = self.Get()) {
                controller->_firstFrame = false;
                controller->Log.Info("First frame finished!");
            }
        },
        std::nullopt, /*ignoreTimeScale=*/true);
    TavloUtils::InternetConnectionController::Initialize();

    // Deployment: where the service is and which authorities its certificate may come from. Peer
    // and host verification stay on for every request; a certificate with any error fails it.
    if (!_deployment.extraCaFile.empty())
        engine::net::HttpClient::SetExtraCaFile(_deployment.extraCaFile);
    TavGm::TavGmTrackerUrl = _deployment.serviceUrl;
    TavGmConfig::ApplicationVersion = _deployment.applicationVersion.empty() ? engine::Application::Version()
                                                                             : _deployment.applicationVersion;

    // Platforms not named below leave the identifier empty. iOS takes its identifier from the game
    // settings, while the three others use the package identifier, with the deployment's value
    // taking precedence over the application's own.
    std::string storeId;
    const std::string platform = engine::Application::PlatformName();
    if (platform == "IPhonePlayer") {
        storeId = _gameSettings.AppStoreId;
    } else if (platform == "Android" || platform == "Linux" || platform == "WebGLPlayer") {
        storeId = _deployment.storeIdentifier.empty() ? engine::Application::Identifier()
                                                      : _deployment.storeIdentifier;
    }
    TavGmGameSettings settings(storeId, _gameSettings.SubscriptionEnabled,
                               _gameSettings.LegacyMarketingEnabled, _gameSettings.PersistentProgressEnabled);
    _tavGm = std::make_unique<TavGm>(std::move(settings));
    // LiveTune() is asked for only once the client has been built, and may be null. The
    // subscription holds this controller's address, so OnDestroy has to undo it. The handler is
    // virtual, so a derived class's override is the one called.
    if (TavGmLiveTune* liveTune = TavGm::LiveTune())
        liveTune->QualitySettingsApplied.Add(this, &TavGmControllerBase::OnQualitySettingsApplied);

    const engine::Screen& screen = engine::Screen::Current();
    SetInitialResolution(screen.Width(), screen.Height());
}

void TavGmControllerBase::Start() {
    Initialize();
    engine::Ref<TavGmControllerBase> self(this);
    // If the remote settings settle during Initialize, the gate is already open here and
    // AfterReady runs at once; otherwise it waits for the event.
    DoAfterInitialized([self] {
        if (TavGmControllerBase* controller = self.Get())
            controller->AfterReady();
    });
}

void TavGmControllerBase::Initialize() {
    Log.Info("Initializing");
    _config = std::make_shared<TavGmConfig>(_deployment.gameId, _deployment.secretKey);
    // The lambda calls a static method and captures nothing, so opening the gate does not depend
    // on this controller still existing. It is registered before TavGm::Initialize starts the work
    // it waits for.
    TavGm::RemoteSettings().DoAfterInitialized([] { SetIsInitialized(true); });
    TavGm::Initialize(_config);
}

void TavGmControllerBase::AfterReady() {
    // The switch is a remote variable whose local default is true, so it is read only now that the
    // remote settings have settled. The hook may be unset, and calling an empty std::function
    // would throw.
    if (IdfaAuthenticationOnInitialize && TrackingAuthorizationOnReady)
        TrackingAuthorizationOnReady();
    const std::optional<bool> required = IsUpdateRequired();
    // An unknown answer counts as no update required. Nothing is stopped here: reacting to
    // UpdateRequired is up to its listeners.
    if (required && *required) {
        Log.Error("Min Client Version requirement does NOT satisfied!");
        UpdateRequired.Raise();
    }
}

std::optional<bool> TavGmControllerBase::IsUpdateRequired() {
    if (!TavGm::IsInitialized()) {
        Log.Error("Tavlo GM is not initialized yet!");
        return std::nullopt;
    }
    // Without a config the client version counts as 0, so a minimum above 0 then asks for an
    // update.
    const float client = _config ? _config->ClientVersion() : 0.0f;
    const float minimum = TavGm::GameSettings().MinClientVersion();
    Log.Info(fmt::format("ClientVersion: {}", client));
    Log.Info(fmt::format("MinClientVersion: {}", minimum));
    // The comparison is strict: a minimum of 1.5 against client 1.4 requires an update, while 1.4
    // against 1.4 does not. The default minimum of 0 requires none from a client at 0 or above.
    return minimum > client;
}

void TavGmControllerBase::OnApplicationPause(bool paused) {
    Log.Debug(fmt::format("OnApplicationPause: {}", paused ? "True" : "False"));
    // Only going into pause is stamped, not coming back, so the time marks when the player left.
    // The config is null until Initialize has run. Stamping comes before the event, so listeners
    // see the new time.
    if (paused && !_firstFrame && _config)
        _config->SetLastActiveAt(engine::WallClock::UtcNow());
    if (_firstFrame) {
        Log.Info("On first frame. Will not fire Pause event.");
        return;
    }
    PauseStateChanged.Raise(paused);
}

void TavGmControllerBase::OnApplicationFocus(bool focused) {
    Log.Debug(fmt::format("OnApplicationFocus: {}", focused ? "True" : "False"));
    if (_firstFrame) {
        Log.Info("On first frame. Will not fire Focus event.");
        return;
    }
    FocusStateChanged.Raise(focused);
}

void TavGmControllerBase::OnApplicationQuit() {
    // Unlike a pause, quitting is stamped and raised even during the first frame, provided the
    // config exists.
    if (_config)
        _config->SetLastActiveAt(engine::WallClock::UtcNow());
    ApplicationQuit.Raise();
}

// Undoes the subscription made in OnAwake; left in place, it would call into a destroyed
// controller.
void TavGmControllerBase::OnDestroy() {
    if (TavGmLiveTune* liveTune = TavGm::LiveTune())
        liveTune->QualitySettingsApplied.Remove(this, &TavGmControllerBase::OnQualitySettingsApplied);
}

void TavGmControllerBase::OnQualitySettingsApplied(int qualitySetting) {
    // Quality 10 gives 18 / 18 = 1, the full starting size; quality 1 gives 9 / 18 = 0.5, so 1080
    // x 1920 becomes 540 x 960.
    const float multiplier = (static_cast<float>(qualitySetting) + 8.0f) / 18.0f;
    Log.Info(fmt::format("QualitySetting: {} Multiplier: {}", qualitySetting, multiplier),
             "ApplyQualitySettings");
    // The base is the resolution the tuning started from (the screen may have changed since this
    // object was created); before any tuning has started, the one seen at creation stands in.
    int initialWidth = _initialWidth;
    int initialHeight = _initialHeight;
    // Both sizes must be positive before either is taken, so a width from one source is not paired
    // with a height from the other.
    if (const TavGmLiveTune* liveTune = TavGm::LiveTune();
        liveTune && liveTune->InitialWidth() > 0 && liveTune->InitialHeight() > 0) {
        initialWidth = liveTune->InitialWidth();
        initialHeight = liveTune->InitialHeight();
    }
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 0.5 *
    // 1081 = 540.5 becomes 540.
    const int width = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(initialWidth)));
    const int height = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(initialHeight)));
    engine::Screen::Current().SetResolution(width, height, true);
    Log.Info(fmt::format("Resolution is set. W: {}, H: {}", width, height));
    // Compares with the starting size, not the size just replaced, so quality 10 sets the
    // resolution without raising ResolutionChanged.
    if (width == initialWidth && height == initialHeight)
        return;
    Log.Info("Resolution is changed!");
    ResolutionChanged.Raise(width, height);
}

void TavGmControllerBase::Reset() {
    // Written directly, because SetIsInitialized would raise the event to listeners that are about
    // to be dropped. Actions still waiting in DoAfterInitialized are discarded without running.
    _isInitialized = false;
    Initialized.Clear();
    PauseStateChanged.Clear();
    FocusStateChanged.Clear();
    ApplicationQuit.Clear();
    UpdateRequired.Clear();
    ResolutionChanged.Clear();
    TrackingAuthorizationOnReady = nullptr;
    SetInstance(nullptr);
}

}  // namespace TavloGM

namespace TavloGames {

// These overrides only forward. OnAwake has to keep calling the base, which builds the client and
// sets up the first-frame flag there.
void TavGmController::OnAwake() {
    TavGmControllerBase::OnAwake();
}
void TavGmController::OnApplicationPause(bool paused) {
    TavGmControllerBase::OnApplicationPause(paused);
}
void TavGmController::OnApplicationFocus(bool focused) {
    TavGmControllerBase::OnApplicationFocus(focused);
}
void TavGmController::OnQualitySettingsApplied(int qualitySetting) {
    TavGmControllerBase::OnQualitySettingsApplied(qualitySetting);
}

}  // namespace TavloGames

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration gmControllerBaseClassState{&TavloGM::TavGmControllerBase::Reset};
}  // namespace
