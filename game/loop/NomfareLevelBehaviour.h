#pragma once
// The game's level: on start it finds its player and its three areas among its children, wires them
// to each other, and ends the level when the player walks into the next-level area.

#include <functional>

#include "engine/core/Object.h"
#include "game/loop/LevelBehaviour.h"

namespace Protokit::Game::Scripts::Controllers {
class PlayerController;
}
namespace Game::Scripts::Economy {
class ExchangeAreaBehaviour;
class NextLevelAreaBehaviour;
class UpgradeAreaBehaviour;
}  // namespace Game::Scripts::Economy

namespace Game::Scripts::Behaviours {

class NomfareLevelBehaviour : public LevelBehaviour {
public:
    void Initialize(std::function<void()> onInitialized) override;
    void Dispose() override;

    void RegisterEvents();
    void UnregisterEvents();
    void OnNextLevelEntered();

    // A designer's hook: adds 1000 coins.
    void TestAddMoney();

    Protokit::Game::Scripts::Controllers::PlayerController* Player() const;
    // The player the level's builder placed: starting the level then takes it rather than
    // searching the level (thousands of items in a large one) for it.
    void SetPlayer(Protokit::Game::Scripts::Controllers::PlayerController* player);
    Economy::NextLevelAreaBehaviour* NextLevelArea() const { return _nextLevelArea.Get(); }
    Economy::UpgradeAreaBehaviour* UpgradeArea() const { return _upgradeArea.Get(); }
    Economy::ExchangeAreaBehaviour* ExchangeArea() const { return _exchangeArea.Get(); }

    void OnDestroy() override { UnregisterEvents(); }

private:
    engine::Ref<Protokit::Game::Scripts::Controllers::PlayerController> _player;
    engine::Ref<Economy::NextLevelAreaBehaviour> _nextLevelArea;
    engine::Ref<Economy::UpgradeAreaBehaviour> _upgradeArea;
    engine::Ref<Economy::ExchangeAreaBehaviour> _exchangeArea;
};

}  // namespace Game::Scripts::Behaviours
