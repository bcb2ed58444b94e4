/*
 * Maps gameplay events to sound effects, with PlayEffect as the single way out. Coins, upgrades,
 * level completion and level start are static events subscribed while the component is enabled;
 * the swallow sound follows the current level's character and moves to the new one at each start.
 * InitializeAudio is separate from this cycle and prepares the output and its volume.
 */
#include "game/common/sounds/GameSoundsController.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/common/SettingsPopup.h"
#include "game/economy/CollectableCoinBehaviour.h"
#include "game/economy/UpgradeController.h"
#include "game/loop/LevelBehaviour.h"

namespace Game::Scripts::Audio {

using Economy::CollectableCoinBehaviour;
using Economy::UpgradeController;
using engine::audio::SoundEffect;
using Protokit::Game::Scripts::Controllers::CharacterController;
using Protokit::Game::Scripts::Controllers::PlayerController;

void GameSoundsController::InitializeAudio(bool openDevice) {
    if (openDevice)
        engine::audio::Audio::Initialize();
    // The stored volume is applied even when no device is opened. It reads the player's data, so
    // that must be loaded before this call.
    TavloTemplates::UI::Common::Scripts::Views::SettingsPopup::ApplyStoredVolume();
}

void GameSoundsController::PlayEffect(SoundEffect effect) {
    // A set Player takes the effect instead of the audio engine, so nothing is played through
    // both. The sound setting is not checked here: turning sound off works by a master volume of
    // 0, and effects are still requested.
    if (Player)
        Player(effect);
    else
        engine::audio::Audio::Play(effect);
}

void GameSoundsController::OnEnable() {
    _coinToken = CollectableCoinBehaviour::OnMoneyEarned.Add([] { PlayEffect(SoundEffect::Coin); });
    _mouthToken = UpgradeController::MouthUpgraded.Add([](int) { PlayEffect(SoundEffect::Upgrade); });
    _speedToken = UpgradeController::SpeedUpgraded.Add([](int) { PlayEffect(SoundEffect::Upgrade); });
    _capacityToken = UpgradeController::CapacityUpgraded.Add([](int) { PlayEffect(SoundEffect::Upgrade); });
    _completeToken = PlayerController::Complete.Add([] { PlayEffect(SoundEffect::LevelComplete); });
    // This handler is the only one here that captures the component, so leaving it registered
    // after the component is gone would call into a dead object.
    _startedToken = Behaviours::LevelBehaviour::Started.Add([this] { OnLevelStarted(); });
}

void GameSoundsController::OnDisable() {
    CollectableCoinBehaviour::OnMoneyEarned.Remove(_coinToken);
    UpgradeController::MouthUpgraded.Remove(_mouthToken);
    UpgradeController::SpeedUpgraded.Remove(_speedToken);
    UpgradeController::CapacityUpgraded.Remove(_capacityToken);
    PlayerController::Complete.Remove(_completeToken);
    Behaviours::LevelBehaviour::Started.Remove(_startedToken);
    // The character's event is not static and needs its own removal, through the handle kept by
    // ListenTo.
    StopListeningToCharacter();
}

void GameSoundsController::OnLevelStarted() {
    ListenTo(Character::CharacterSeams::Current().LevelPlayer());
}

void GameSoundsController::ListenTo(CharacterController* character) {
    // Starting a level again with the same character would otherwise add a second handler and
    // double the swallow sound.
    StopListeningToCharacter();
    if (!character)
        return;
    _character = character;
    // The eaten item is ignored: every swallow sounds the same.
    _eatenToken = character->ItemEaten.Add([](auto*) { PlayEffect(SoundEffect::Swallow); });
}

void GameSoundsController::StopListeningToCharacter() {
    if (CharacterController* character = _character.Get())
        character->ItemEaten.Remove(_eatenToken);
    // Clearing both makes a second call harmless, as when a level start follows a disable.
    _character.Reset();
    _eatenToken = {};
}

}  // namespace Game::Scripts::Audio
