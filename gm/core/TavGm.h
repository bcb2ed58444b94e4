#pragma once
// The game-management client's facade: registers the device with the service (the initialisation
// routine with its retries), holds what the service answered (player id, merged game settings,
// server time) and builds the requests every reporter sends. All state is class-level: one client
// per process, for the whole run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "engine/net/UrlEncode.h"
#include "engine/routine/Routine.h"
#include "gm/core/InitializationStatus.h"
#include "gm/core/TavGmConfig.h"
#include "gm/core/TavGmGameSettings.h"
#include "gm/remote/TavRemoteSettingsProvider.h"
#include "runtime/datetime/DateTime.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmPlayerProgress;
class TavGmReporting;
class TavGmLiveTune;

class TavGm {
public:
    using InitializationStatus = TavloGM::InitializationStatus;
    using InitializedAction = std::function<void(const engine::Json&, const TavGmGameSettings&)>;

    // A wait for frame routines that ends when the predicate holds or the time runs out; each
    // frame's test takes that frame's scaled delta off the remaining seconds.
    class WaitUntilWithTimeout {
    public:
        WaitUntilWithTimeout(std::function<bool()> predicate, float timeoutSeconds);
        // Whether to keep waiting; counts one frame.
        bool KeepWaiting();
        float Remaining() const { return _state->remaining; }
        // The value a routine yields.
        engine::WaitUntil Wait() const;

    private:
        struct State {
            std::function<bool()> predicate;
            float remaining = 0;
        };
        std::shared_ptr<State> _state;
    };

    // Raised once, on the first successful initialisation answer, with the answer and the merged
    // game settings.
    static inline engine::Event<const engine::Json&, const TavGmGameSettings&> Initialized;
    static inline engine::Event<InitializationStatus> StatusChanged;

    static constexpr double _clientApiVersion = 1.2;
    static constexpr int RetryIntervalInSeconds = 10;
    static constexpr float InitialTimeoutSeconds = 5.0f;
    static constexpr float RetryTimeoutSeconds = 10.0f;
    static constexpr std::string_view GameSettingsKey = "gameSettings";
    static constexpr std::string_view ServerTimeKey = "serverTime";

    // The service's base URL, a deployment setting; requests go to it + "/" + endpoint.
    static inline std::string TavGmTrackerUrl;
    // Platform number sent on platforms other than iOS and Android.
    static inline std::int32_t SimulatePlatform = 0;

    // Fills the class-level state: the game settings, then the player-progress reporter.
    explicit TavGm(TavGmGameSettings gameSettings);

    static void Initialize(std::shared_ptr<TavGmConfig> config);
    static bool IsInitialized() { return PlayerId() != 0; }
    static std::int64_t PlayerId();
    static InitializationStatus Status();
    static void SetStatus(InitializationStatus status);

    static TavloUtils::DateTime ServerTime();
    static void SetServerTime(TavloUtils::DateTime value);
    // The service's clock: the device's UTC clock corrected by the difference seen at initialisation.
    static TavloUtils::DateTime ServerTimeNow();

    static RemoteSettings::TavRemoteSettingsProvider& RemoteSettings();
    static std::shared_ptr<RemoteSettings::TavRemoteSettingsProvider> RemoteSettingsShared();
    static TavGmGameSettings& GameSettings();
    static TavGmPlayerProgress* PlayerProgress();
    static TavGmReporting* Reporting();
    static TavGmLiveTune* LiveTune();
    static const std::shared_ptr<TavGmConfig>& Config();
    // The parsed successful answer (null before it).
    static const engine::Json& Parameters();

    static void DoAfterInitialized(InitializedAction action);
    static void DoAfterInitialized(std::function<void()> action);

    // Opens the game's store page: Google Play's details page on Android, the App Store elsewhere.
    static void OpenStorePage();
    // The address OpenStorePage opens on this platform.
    static std::string StorePageUrl();

    // A new form with the three common fields: "clientApiVersion", "secretKey", "gameId".
    static engine::net::FormFields CreateRequest();
    // TavGmTrackerUrl + "/" + endpoint.
    static std::string EndpointUrl(std::string_view endpoint);

    static TavloLog::TavLog& Log();

    // Forgets every class-level value and subscriber, for tests that start from a fresh world.
    static void Reset();

private:
    static engine::Routine InitializeRoutine();
    static void Fail(long status, const std::string& error, const std::string& body);
};

}  // namespace TavloGM
