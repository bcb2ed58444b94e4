#pragma once
// Runs one level at a time: builds the level for the player's level number from its template,
// starts it, and after it completes shows the level-end screen and announces the end of the game.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "game/loop/LevelBehaviour.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace engine {
class Prefab;
}

namespace Game::Scripts::Controllers {

class InGameController : public TavloUtils::SingletonBehaviour<InGameController> {
public:
    static inline engine::Event<> GameStarted;
    static inline engine::Event<bool> GameEnded;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    // Resource paths of level templates are this prefix followed by a level name.
    static constexpr const char* LevelPathPrefix = "Levels/Level_";

    // Level names in play order, set by the level designer.
    std::vector<std::string> _levelList;
    const std::vector<std::string>& Levels() const { return _levelList; }

    engine::Ref<Behaviours::LevelBehaviour> CurrentLevel;

    void Initialize(std::function<void()> callback);
    // The template for a player level: the names repeat in a cycle.
    const engine::Prefab* GetLevelToLoad(int playerLevel) const;
    void StartGame();
    void EndGame(bool success);
    void Dispose();
    void OnLevelCompleted(bool success);
    void RegisterEvents();
    void UnRegisterEvents();

    // A destroyed controller leaves no handler behind on the class-level level events.
    void OnDestroy() override { UnRegisterEvents(); }

protected:
    void OnAwake() override {}

private:
    engine::Routine EndRoutine(bool isSuccess);
};

}  // namespace Game::Scripts::Controllers
