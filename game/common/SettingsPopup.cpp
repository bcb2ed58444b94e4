/*
 * Keeps the switches, the stored player settings and the device output in step. Opening reads the
 * stored values into the switches; the setters write a new value first and then act on it. Sound
 * acts through the listener's master volume, while vibration only gives a confirming buzz here.
 */
#include "game/common/SettingsPopup.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "game/common/SliderButton.h"
#include "game/flow/PlayerData.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

using Game::Scripts::Models::PlayerData;

bool SettingsPopup::OpenPopup(TavloNavigation::Models::PopupParamsPtr popupParams) {
    // Set on each opening, so the button stays hidden whatever state the scene gave it.
    if (_restoreButton)
        _restoreButton->GetGameObject()->SetActive(false);
    // A switch that showed its default instead of the stored choice would need two clicks to change.
    if (_audioButton)
        _audioButton->Initialize(PlayerData::SoundEnabled());
    if (_vibrationButton)
        _vibrationButton->Initialize(PlayerData::Vibration());
    return PopupView::OpenPopup(std::move(popupParams));
}

void SettingsPopup::ToggleVolume() {
    SetVolume(!PlayerData::SoundEnabled());
}

void SettingsPopup::SetVolume(bool isOn) {
    PlayerData::SetSoundEnabled(isOn);
    ApplyVolume(isOn);
}

void SettingsPopup::RestorePurchase() {}

void SettingsPopup::SetVibration(bool isOn) {
    // The old value is read before the write so that only a change from off to on buzzes, for 40
    // ms; storing "on" again stays silent.
    const bool wasOn = PlayerData::Vibration();
    PlayerData::SetVibration(isOn);
    if (isOn && !wasOn)
        engine::Haptics::Vibrate(ConfirmMilliseconds);
}

void SettingsPopup::ApplyStoredVolume() {
    ApplyVolume(PlayerData::SoundEnabled());
}

void SettingsPopup::ApplyVolume(bool soundEnabled) {
    engine::audio::AudioListener::SetVolume(soundEnabled ? 1.0f : 0.0f);
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
