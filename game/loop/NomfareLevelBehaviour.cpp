/*
 * Starts and ends a level by connecting what lies beneath its root. Initialize finds the areas and
 * the player, hands the player to the areas, lets the base class announce the start, and only then
 * wires the player to the areas and subscribes to PlayerController::Complete. When that event
 * fires, the inherited Complete launches the confetti and schedules the level's end. Dispose and
 * OnDestroy both drop the subscription, since the event is class-level and its handler is bound to
 * this object.
 */
#include "game/loop/NomfareLevelBehaviour.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/character/wiring/CharacterAreaAdapter.h"
#include "game/character/wiring/CharacterWiring.h"
#include "game/economy/ExchangeAreaBehaviour.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeAreaBehaviour.h"
#include "game/flow/PlayerData.h"
#include "game/screens/ProgressBar.h"

namespace Game::Scripts::Behaviours {

Protokit::Game::Scripts::Controllers::PlayerController* NomfareLevelBehaviour::Player() const {
    return _player.Get();
}

void NomfareLevelBehaviour::SetPlayer(Protokit::Game::Scripts::Controllers::PlayerController* player) {
    _player = player;
}

using Protokit::Game::Scripts::Controllers::PlayerController;

void NomfareLevelBehaviour::Initialize(std::function<void()> onInitialized) {
    _nextLevelArea = GetComponentInChildren<Economy::NextLevelAreaBehaviour>(true);
    _upgradeArea = GetComponentInChildren<Economy::UpgradeAreaBehaviour>(true);
    _exchangeArea = GetComponentInChildren<Economy::ExchangeAreaBehaviour>(true);
    PlayerController* placed = _player.Get();
    // A player given through SetPlayer is kept only if it is active and sits under this level. A
    // missing, inactive or foreign one is replaced by the search, which may leave none.
    if (!placed || !placed->GetGameObject()->ActiveInHierarchy() ||
        !placed->GetTransform()->IsChildOf(*GetTransform()))
        _player = GetComponentInChildren<PlayerController>(false);
    // Who listens to the character as the level starts finds it here, without a search.
    Character::CharacterSeams::Of(GetWorld()).Player = _player;

    if (PlayerController* player = _player.Get()) {
        auto* character = Character::CharacterAreaAdapter::For(*player);
        for (Economy::BaseAreaBehaviour* area :
             {static_cast<Economy::BaseAreaBehaviour*>(_nextLevelArea.Get()),
              static_cast<Economy::BaseAreaBehaviour*>(_upgradeArea.Get()),
              static_cast<Economy::BaseAreaBehaviour*>(_exchangeArea.Get())}) {
            if (area)
                area->SetPlayer(character);
        }
    }

    // Raises Started and runs the callback, so the areas and the shared Player reference have to
    // be set by now.
    LevelBehaviour::Initialize(std::move(onInitialized));

    if (PlayerController* player = _player.Get()) {
        Character::CharacterWiring::InitializePlayer(*player, _nextLevelArea.Get(), _upgradeArea.Get(),
                                                     _exchangeArea.Get());
    }
    UI::ProgressBar::SetProgress(0);
    RegisterEvents();
}

void NomfareLevelBehaviour::Dispose() {
    UnregisterEvents();
    engine::Tweens::KillAll(false);
    if (PlayerController* player = _player.Get())
        player->Dispose();
}

void NomfareLevelBehaviour::RegisterEvents() {
    // Removing first keeps a repeated Initialize from subscribing twice, which would run
    // OnNextLevelEntered twice for one Complete.
    PlayerController::Complete.Remove(this, &NomfareLevelBehaviour::OnNextLevelEntered);
    PlayerController::Complete.Add(this, &NomfareLevelBehaviour::OnNextLevelEntered);
}

void NomfareLevelBehaviour::UnregisterEvents() {
    PlayerController::Complete.Remove(this, &NomfareLevelBehaviour::OnNextLevelEntered);
}

void NomfareLevelBehaviour::OnNextLevelEntered() {
    Complete(true, 0);
}

void NomfareLevelBehaviour::TestAddMoney() {
    Models::PlayerData::AddCurrencyAmount(1000);
}

}  // namespace Game::Scripts::Behaviours
