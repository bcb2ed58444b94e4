#pragma once
// The game-management client's scene entry point, placed once in the first scene: builds the
// client when it is created, starts initialisation when the scene starts, turns the application's
// pause, focus and quit callbacks into class-level events, and owns the readiness gate the game
// waits on before it loads a level. The gate opens when the remote settings have settled, online
// or from the stored copy, so a device without connectivity still becomes ready.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event/Event.h"
#include "gm/core/GameSettings.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmConfig.h"
#include "gm/core/TavGmDeploymentSettings.h"
#include "gm/remote/RemoteVariable.h"
#include "runtime/log/TavLog.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace TavloGM {

class TavGmControllerBase : public TavloUtils::SingletonBehaviour<TavGmControllerBase> {
public:
    static inline engine::Event<> Initialized;
    static inline engine::Event<bool> PauseStateChanged;
    static inline engine::Event<bool> FocusStateChanged;
    static inline engine::Event<> ApplicationQuit;
    static inline engine::Event<> UpdateRequired;
    static inline engine::Event<int, int> ResolutionChanged;

    // The deployment settings stand for the game id, secret key and service address a game sets
    // on its controller; they must be given before the controller's object becomes active.
    explicit TavGmControllerBase(TavGmDeploymentSettings deployment = {}, GameSettings gameSettings = {});
    ~TavGmControllerBase() override;

    static bool IsInitialized() { return _isInitialized; }
    static void SetIsInitialized(bool value);
    // Runs the action now when ready, else once when the gate opens.
    static void DoAfterInitialized(std::function<void()> action);

    static bool IsCustomBuildNumberUsageForced();
    static void SetIsCustomBuildNumberUsageForced(bool value);
    static float CustomBuildNumber();
    static void SetCustomBuildNumber(float value);

    void Initialize();
    // Unknown before the client is initialised; otherwise whether the service's minimum version
    // is above the application's.
    std::optional<bool> IsUpdateRequired();
    // Scales the screen resolution by (quality + 8) / 18 of the one the live tuning started from.
    virtual void OnQualitySettingsApplied(int qualitySetting);

    // The resolution seen at creation; quality settings scale from it only while no live tuning
    // has taken its own starting resolution.
    void SetInitialResolution(int width, int height);
    int InitialWidth() const { return _initialWidth; }
    int InitialHeight() const { return _initialHeight; }

    bool FirstFrame() const { return _firstFrame; }
    const std::shared_ptr<TavGmConfig>& Config() const { return _config; }

    RemoteSettings::RemoteBool IdfaAuthenticationOnInitialize{"idfaAuthenticationOnInitialize", true};
    TavloLog::TavLog Log{"TavGmControllerBase", TavloLog::DebugLevels::Debug};

    // Started after readiness when IdfaAuthenticationOnInitialize is on (the tracking-authorisation
    // flow plugs in here; on platforms without a prompt nothing needs to happen).
    static inline std::function<void()> TrackingAuthorizationOnReady;

    // Forgets the class-level state, for tests that start from a fresh world.
    static void Reset();

protected:
    void OnAwake() override;
    void OnDestroy() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    void AfterReady();

    static inline bool _isInitialized = false;

    TavGmDeploymentSettings _deployment;
    GameSettings _gameSettings;
    bool _firstFrame = false;
    int _initialWidth = 0;
    int _initialHeight = 0;
    std::unique_ptr<TavGm> _tavGm;
    std::shared_ptr<TavGmConfig> _config;
};

}  // namespace TavloGM

namespace TavloGames {

// The game's own controller; it changes nothing of the base's behaviour.
class TavGmController : public TavloGM::TavGmControllerBase {
public:
    using TavGmControllerBase::TavGmControllerBase;
    void OnQualitySettingsApplied(int qualitySetting) override;

protected:
    void OnAwake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
};

}  // namespace TavloGames
