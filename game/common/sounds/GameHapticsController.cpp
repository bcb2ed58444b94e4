/*
 * Turns gameplay events into vibrations of different lengths, all passing through Buzz. Upgrades,
 * level completion and level start come from static events held from OnEnable to OnDisable.
 * Swallows come from the level's own character, so that subscription is renewed at each level
 * start.
 */
#include "game/common/sounds/GameHapticsController.h"

#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "game/loop/LevelBehaviour.h"

namespace Game::Scripts::Audio {

using Economy::UpgradeController;
using Protokit::Game::Scripts::Controllers::CharacterController;
using Protokit::Game::Scripts::Controllers::PlayerController;

void GameHapticsController::Buzz(int milliseconds) {
    // The setting is read on every call, so a change in the settings popup applies from the next
    // event without subscribing again.
    if (Models::PlayerData::Vibration())
        engine::Haptics::Vibrate(milliseconds);
}

void GameHapticsController::OnEnable() {
    _mouthToken = UpgradeController::MouthUpgraded.Add([](int) { Buzz(UpgradeMilliseconds); });
    _speedToken = UpgradeController::SpeedUpgraded.Add([](int) { Buzz(UpgradeMilliseconds); });
    _capacityToken = UpgradeController::CapacityUpgraded.Add([](int) { Buzz(UpgradeMilliseconds); });
    _completeToken = PlayerController::Complete.Add([] { Buzz(LevelCompleteMilliseconds); });
    // The player is looked up when the level starts, not when this component is enabled, since
    // each level may bring another character.
    _startedToken = Behaviours::LevelBehaviour::Started.Add(
        [this] { ListenTo(Character::CharacterSeams::Current().LevelPlayer()); });
}

void GameHapticsController::OnDisable() {
    UpgradeController::MouthUpgraded.Remove(_mouthToken);
    UpgradeController::SpeedUpgraded.Remove(_speedToken);
    UpgradeController::CapacityUpgraded.Remove(_capacityToken);
    PlayerController::Complete.Remove(_completeToken);
    Behaviours::LevelBehaviour::Started.Remove(_startedToken);
    StopListeningToCharacter();
}

void GameHapticsController::ListenTo(CharacterController* character) {
    // Letting go of the old character first keeps one swallow from buzzing twice when the same
    // character is passed again. A null character leaves nothing subscribed.
    StopListeningToCharacter();
    if (!character)
        return;
    _character = character;
    _eatenToken = character->ItemEaten.Add([](auto*) { Buzz(SwallowMilliseconds); });
}

void GameHapticsController::StopListeningToCharacter() {
    // The character may already be gone by now; then there is no event left to remove the handler
    // from, and only the handle and token are cleared.
    if (CharacterController* character = _character.Get())
        character->ItemEaten.Remove(_eatenToken);
    _character.Reset();
    _eatenToken = {};
}

}  // namespace Game::Scripts::Audio
