#pragma once
// The settings popup: a sound switch that stores the player's choice and sets the master volume,
// a vibration switch that stores whether the game may vibrate, and a restore-purchases button that
// stays hidden (no store purchases in this program). Opening sets both switches, without
// animation, to the stored settings.

#include "navigation/PopupView.h"

namespace engine::ui {
class Button;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class SliderButton;

class SettingsPopup : public TavloNavigation::PopupView {
public:
    // The vibration that confirms the switch was turned on.
    static constexpr int ConfirmMilliseconds = 40;

    // Scene data.
    SliderButton* _audioButton = nullptr;
    SliderButton* _vibrationButton = nullptr;
    engine::ui::Button* _restoreButton = nullptr;

    bool OpenPopup(TavloNavigation::Models::PopupParamsPtr popupParams) override;

    void ToggleVolume();
    void SetVolume(bool isOn);
    void RestorePurchase();
    // Stores the vibration setting; switching it on gives a short vibration to feel it.
    void SetVibration(bool isOn);

    // The master volume for a sound setting.
    static void ApplyVolume(bool soundEnabled);
    // Sets the master volume from the stored sound setting; start-up calls it once the stat store
    // has loaded.
    static void ApplyStoredVolume();
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
