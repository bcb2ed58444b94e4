/*
 * Forwards upgrade, level-complete and eating events to the subclass's three hooks. The handlers
 * on class-level events last from OnEnable to OnDisable, while the eating handler hangs on one
 * character at a time and moves to the new level's player at each level start. The lambdas capture
 * this, so OnDisable has to remove them before the listener goes away.
 */
#include "game/common/sounds/PlayEventListener.h"

#include "game/character/CharacterController.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/economy/UpgradeController.h"
#include "game/loop/LevelBehaviour.h"

namespace Game::Scripts::Audio {

using Economy::UpgradeController;
using Protokit::Game::Scripts::Controllers::CharacterController;
using Protokit::Game::Scripts::Controllers::PlayerController;

void PlayEventListener::OnEnable() {
    _mouthToken = UpgradeController::MouthUpgraded.Add([this](int) { OnUpgrade(); });
    _speedToken = UpgradeController::SpeedUpgraded.Add([this](int) { OnUpgrade(); });
    _capacityToken = UpgradeController::CapacityUpgraded.Add([this](int) { OnUpgrade(); });
    _completeToken = PlayerController::Complete.Add([this] { OnLevelComplete(); });
    _startedToken = Behaviours::LevelBehaviour::Started.Add(
        [this] { ListenTo(Character::CharacterSeams::Current().LevelPlayer()); });
}

void PlayEventListener::OnDisable() {
    UpgradeController::MouthUpgraded.Remove(_mouthToken);
    UpgradeController::SpeedUpgraded.Remove(_speedToken);
    UpgradeController::CapacityUpgraded.Remove(_capacityToken);
    PlayerController::Complete.Remove(_completeToken);
    Behaviours::LevelBehaviour::Started.Remove(_startedToken);
    StopListeningToCharacter();
}

void PlayEventListener::ListenTo(CharacterController* character) {
    // Dropping the old handler first keeps one swallow from being answered twice when the same
    // character is passed again; null simply ends the listening.
    StopListeningToCharacter();
    if (!character)
        return;
    _character = character;
    _eatenToken = character->ItemEaten.Add([this](auto*) { OnSwallow(); });
}

void PlayEventListener::StopListeningToCharacter() {
    if (CharacterController* character = _character.Get())
        character->ItemEaten.Remove(_eatenToken);
    _character.Reset();
    _eatenToken = {};
}

}  // namespace Game::Scripts::Audio
