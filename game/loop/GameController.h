#pragma once
// Boots the game and runs the level loop: loads the stored player data, shows the loading panel,
// waits for the game-management client, then plays level after level. Saves on pause and quit.

#include <functional>
#include <memory>

#include "engine/event/Event.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace TavloGM {
class TavGmLiveTuneSampling;
}

namespace Game::Scripts::Controllers {

class GameController : public TavloUtils::SingletonBehaviour<GameController> {
public:
    static inline engine::Event<> InsufficientFundOccured;
    static inline engine::Event<bool> Initialized;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    bool IsInitialized() const { return _isInitialized; }
    // Raises Initialized when the value changes.
    void SetIsInitialized(bool value);

    // Runs `action` now if the game is initialised, else once when it becomes so.
    void DoAfterInitialized(std::function<void()> action);
    void InitializeGame();
    void LoadMiniGame();
    void InsufficientFunds();
    void OnGameStarted();
    void OnGameEnded(bool success);

    // Whether live tune measures the frame rate during play: only where frames are drawn. A run
    // that only simulates (no renderer) would measure nothing of the device and store its guess as
    // the device's quality for every later run.
    bool MeasuresLiveTune = true;

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // A destroyed controller leaves no handler behind on the level controller's class-level events.
    void OnDestroy() override;
    GameController();
    ~GameController() override;

protected:
    void OnAwake() override;

private:
    // Ends live tune's measuring with the level, before the level-end screen.
    void OnLevelCompleted(bool success);

    bool _isInitialized = false;
    std::function<void()> _beginCallback;
    std::function<void()> _levelStartedCallback;
    // Live tune measures the frame rate only while a level is being played.
    std::unique_ptr<TavloGM::TavGmLiveTuneSampling> _liveTuneSampling;
};

}  // namespace Game::Scripts::Controllers
