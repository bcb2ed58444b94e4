/*
 * Drives startup and then one level after another. OnAwake waits for the game-management client
 * and calls InitializeGame, which marks the game initialised and starts the first LoadMiniGame.
 * That fades the cover in, has InGameController build the level and fades out again once it has
 * started. GameEnded then leads OnGameEnded to store progress, dispose of the level and call
 * LoadMiniGame again. The round's event handlers detach themselves when they run and are attached
 * anew for the next level.
 */
#include "game/loop/GameController.h"

#include <limits>
#include <memory>
#include <utility>

#include "analytics/TavAnalyticsController.h"
#include "engine/core/ClassState.h"
#include "game/flow/PlayerData.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/stats/PlayerStats.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/livetune/TavGmLiveTuneSampling.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"

namespace Game::Scripts::Controllers {

using Behaviours::CrossfadeBehaviour;
using Game::Scripts::Models::PlayerData;

void GameController::OnAwake() {
    Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
    if (auto* panels = TavloNavigation::Nav::Panel())
        panels->Open(GameContentTypes::LoadingPanel);
    // The client may become ready after this controller is gone, so the callback looks it up
    // again.
    engine::Ref<GameController> self(this);
    TavloGM::TavGmControllerBase::DoAfterInitialized([self] {
        if (GameController* game = self.Get())
            game->InitializeGame();
    });
}

void GameController::SetIsInitialized(bool value) {
    if (_isInitialized == value)
        return;
    _isInitialized = value;
    Initialized.Raise(value);
}

void GameController::DoAfterInitialized(std::function<void()> action) {
    if (IsInitialized()) {
        if (action)
            action();
        return;
    }
    // The handler needs its own token to unsubscribe, but Add returns it only after the handler
    // exists; the shared pointer lets the token be filled in afterwards.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, action = std::move(action)](bool initialized) {
        // A change to false keeps the action waiting for the next true.
        if (!initialized)
            return;
        Initialized.Remove(*token);
        if (action)
            action();
    });
}

void GameController::InitializeGame() {
    // Raised before loading, so actions waiting in DoAfterInitialized run before the first level
    // is requested.
    SetIsInitialized(true);
    LoadMiniGame();
}

void GameController::LoadMiniGame() {
    // Built on the first round and reused. The begin callback looks up the level controller when
    // the cover is opaque, not when the round is requested.
    if (!_beginCallback) {
        _levelStartedCallback = [] {
            if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance())
                fade->EndTransition(nullptr);
        };
        _beginCallback = [self = engine::Ref<GameController>(this)] {
            GameController* game = self.Get();
            InGameController* level = InGameController::Instance();
            if (game && level)
                level->Initialize(game->_levelStartedCallback);
        };
    }
    if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance())
        fade->BeginTransition(_beginCallback);
    InGameController::GameStarted.Add(this, &GameController::OnGameStarted);
    InGameController::GameEnded.Add(this, &GameController::OnGameEnded);
}

void GameController::InsufficientFunds() {
    if (InsufficientFundOccured.HasSubscribers())
        InsufficientFundOccured.Raise();
}

// Defined here because the unique_ptr member's type is only forward-declared in the header, and
// destroying it needs the complete type.
GameController::GameController() = default;
GameController::~GameController() = default;

void GameController::OnGameStarted() {
    InGameController::GameStarted.Remove(this, &GameController::OnGameStarted);
    if (auto* progress = TavloGM::TavGm::PlayerProgress())
        progress->StartProgress();
    // The sampler is created at the first level that finds live tune available and is kept for
    // later levels.
    if (!_liveTuneSampling && MeasuresLiveTune) {
        if (auto* liveTune = TavloGM::TavGm::LiveTune())
            _liveTuneSampling = std::make_unique<TavloGM::TavGmLiveTuneSampling>(*liveTune);
    }
    if (_liveTuneSampling) {
        _liveTuneSampling->OnLevelStarted();
        Behaviours::LevelBehaviour::Completed.Add(this, &GameController::OnLevelCompleted);
    }
}

void GameController::OnLevelCompleted(bool success) {
    (void)success;
    Behaviours::LevelBehaviour::Completed.Remove(this, &GameController::OnLevelCompleted);
    if (_liveTuneSampling)
        _liveTuneSampling->OnLevelEnded();
}

void GameController::OnGameEnded(bool success) {
    InGameController::GameEnded.Remove(this, &GameController::OnGameEnded);
    if (!PlayerData::FirstLevelCompleted()) {
        TavloAnalytics::TavAnalyticsController::ReportFirstLevelCompleted();
        PlayerData::SetFirstLevelCompleted(true);
    }
    // The level stays at the largest stored level rather than wrapping past it.
    if (const int level = PlayerData::PlayerLevel(); success && level < std::numeric_limits<int>::max())
        PlayerData::SetPlayerLevel(level + 1);
    // PlayerLevel has to be raised before LoadMiniGame, which leads to the next level choice:
    // winning level 3 brings up level 4, losing it brings level 3 again.
    PlayerData::Save();
    // The old level goes first, since the next Initialize overwrites CurrentLevel.
    if (InGameController* level = InGameController::Instance())
        level->Dispose();
    if (auto* panels = TavloNavigation::Nav::Panel())
        panels->Close();
    LoadMiniGame();
}

void GameController::OnApplicationPause(bool paused) {
    if (paused)
        Plugins::OrvStats::PlayerStats::SaveDirtyStats();
}

void GameController::OnDestroy() {
    // The controller can be destroyed at any stage of a round, so the handlers are removed without
    // checking which are attached.
    Behaviours::LevelBehaviour::Completed.Remove(this, &GameController::OnLevelCompleted);
    InGameController::GameStarted.Remove(this, &GameController::OnGameStarted);
    InGameController::GameEnded.Remove(this, &GameController::OnGameEnded);
}

void GameController::OnApplicationQuit() {
    Plugins::OrvStats::PlayerStats::SaveDirtyStats();
}

void GameController::ResetClassState() {
    InsufficientFundOccured.Clear();
    Initialized.Clear();
}

}  // namespace Game::Scripts::Controllers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration gameControllerClassState{
    &Game::Scripts::Controllers::GameController::ResetClassState};
}  // namespace
