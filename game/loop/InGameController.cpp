/*
 * Builds the level for the player's stored level number and carries it from start to end.
 * Initialize instantiates the prefab, waits for its content if it has a loader, initialises the
 * level, switches to the in-game panel and raises GameStarted. When the level reports Completed, a
 * delayed routine opens the game-over panel and gives it a callback that raises GameEnded.
 * CurrentLevel keeps the level until Dispose destroys it.
 */
#include "game/loop/InGameController.h"

#include <memory>
#include <utility>

#include "engine/content/Prefab.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "game/flow/PlayerData.h"
#include "game/input/TutorialController.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/LevelContentLoader.h"
#include "game/screens/GameOverPanelParams.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::Controllers {

using Behaviours::LevelBehaviour;
using Game::Scripts::Models::PlayerData;

const engine::Prefab* InGameController::GetLevelToLoad(int playerLevel) const {
    // The list size is a divisor below, so an empty list has to leave here.
    if (_levelList.empty())
        return nullptr;
    // Widening to long long keeps the subtraction from overflowing at the smallest int. With three
    // levels, player level 5 gives 4 % 3 = 1, the second entry, and 0 gives -1 + 3 = 2, the last.
    const auto count = static_cast<long long>(_levelList.size());
    // The stored level never falls below 1; the wrap keeps even a bad value inside the list.
    const auto index =
        static_cast<std::size_t>((((static_cast<long long>(playerLevel) - 1) % count) + count) % count);
    return engine::Resources::Load(LevelPathPrefix + _levelList[index]);
}

void InGameController::Initialize(std::function<void()> callback) {
    const engine::Prefab* levelTemplate = GetLevelToLoad(PlayerData::PlayerLevel());
    if (!levelTemplate)
        return;
    engine::GameObject* levelObject = levelTemplate->Instantiate();
    CurrentLevel = levelObject ? levelObject->GetComponent<LevelBehaviour>() : nullptr;
    LevelBehaviour* level = CurrentLevel.Get();
    if (!level)
        return;
    engine::Ref<InGameController> self(this);
    // Running start moves the callback onward, so it is good for one run. It looks the level up
    // again, as the level may be destroyed while its content loads.
    auto start = [self, levelRef = engine::Ref<LevelBehaviour>(level),
                  callback = std::move(callback)]() mutable {
        LevelBehaviour* built = levelRef.Get();
        if (!built)
            return;
        built->Initialize([self, callback = std::move(callback)] {
            if (auto* panels = TavloNavigation::Nav::Panel())
                panels->ChangePanel(GameContentTypes::InGamePanel);
            if (InGameController* controller = self.Get())
                controller->StartGame();
            if (callback)
                callback();
        });
    };
    // A large level is still being built behind the loading screen: it starts once complete.
    if (auto* loader = levelObject->GetComponent<Behaviours::LevelContentLoader>())
        loader->DoAfterLoaded(std::move(start));
    else
        start();
}

void InGameController::StartGame() {
    // Subscribing first means a level completed from within a GameStarted handler is still
    // noticed.
    RegisterEvents();
    GameStarted.Raise();
}

void InGameController::RegisterEvents() {
    LevelBehaviour::Completed.Add(this, &InGameController::OnLevelCompleted);
}

void InGameController::UnRegisterEvents() {
    LevelBehaviour::Completed.Remove(this, &InGameController::OnLevelCompleted);
}

void InGameController::OnLevelCompleted(bool success) {
    EndGame(success);
    if (auto* tutorials = Game::Scripts::Utility::Tutorials::TutorialController::Instance())
        tutorials->StopActiveTutorial();
}

void InGameController::EndGame(bool success) {
    // Unsubscribing here lets one Completed through per start; a second would queue another
    // game-over panel.
    UnRegisterEvents();
    TavloCoroutine::CoroutineController::StartCoroutine(EndRoutine(success), false);
}

engine::Routine InGameController::EndRoutine(bool isSuccess) {
    co_yield engine::WaitForSeconds{1.0f};
    engine::Log::Info("GameoverPanel");
    const int earnedCoin = engine::Random::Range(100, 200);
    // GameEnded is not raised by this routine but by the callback handed to the panel, and
    // GameController keeps the finished level until then.
    auto params = std::make_shared<Game::Scripts::UI::GameOverPanelParams>(
        isSuccess, earnedCoin, [isSuccess] { GameEnded.Raise(isSuccess); });
    if (auto* panels = TavloNavigation::Nav::Panel())
        panels->ChangePanel(params);
}

void InGameController::Dispose() {
    LevelBehaviour* level = CurrentLevel.Get();
    if (!level)
        return;
    // The level cleans up while its object still exists, and the cleared reference makes a second
    // call return early.
    level->Dispose();
    engine::GameObject::Destroy(level->GetGameObject());
    CurrentLevel.Reset();
}

void InGameController::ResetClassState() {
    GameStarted.Clear();
    GameEnded.Clear();
}

}  // namespace Game::Scripts::Controllers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration inGameControllerClassState{
    &Game::Scripts::Controllers::InGameController::ResetClassState};
}  // namespace
