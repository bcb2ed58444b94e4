#include "game/common/SettingsPopup.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/flow/PlayerData.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

using Game::Scripts::Models::PlayerData;

bool SettingsPopup::OpenPopup(TavloNavigation::Models::PopupParamsPtr popupParams) {
    if (_restoreButton)
        _restoreButton->GetGameObject()->SetActive(false);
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

void SettingsPopup::ApplyStoredVolume() {
    ApplyVolume(PlayerData::SoundEnabled());
}

void SettingsPopup::ApplyVolume(bool soundEnabled) {
    engine::audio::AudioListener::SetVolume(soundEnabled ? 1.0f : 0.0f);
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
