#include "game/common/sounds/GameSoundsController.h"

#include "engine/audio/Audio.h"
#include "game/common/SettingsPopup.h"
#include "game/economy/CollectableCoinBehaviour.h"

namespace Game::Scripts::Audio {

using Economy::CollectableCoinBehaviour;
using engine::audio::SoundEffect;

void GameSoundsController::InitializeAudio(bool openDevice) {
    if (openDevice)
        engine::audio::Audio::Initialize();
    TavloTemplates::UI::Common::Scripts::Views::SettingsPopup::ApplyStoredVolume();
}

void GameSoundsController::PlayEffect(SoundEffect effect) {
    if (Player)
        Player(effect);
    else
        engine::audio::Audio::Play(effect);
}

void GameSoundsController::OnEnable() {
    PlayEventListener::OnEnable();
    _coinToken = CollectableCoinBehaviour::OnMoneyEarned.Add([] { PlayEffect(SoundEffect::Coin); });
}

void GameSoundsController::OnDisable() {
    CollectableCoinBehaviour::OnMoneyEarned.Remove(_coinToken);
    PlayEventListener::OnDisable();
}

}  // namespace Game::Scripts::Audio
