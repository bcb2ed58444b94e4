#pragma once
// The settings popup: a sound switch that stores the player's choice and sets the master volume,
// and a restore-purchases button that stays hidden (no store purchases in this program).

#include "navigation/PopupView.h"

namespace engine::ui {
class Button;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class SliderButton;

class SettingsPopup : public TavloNavigation::PopupView {
public:
    // Scene data.
    SliderButton* _audioButton = nullptr;
    engine::ui::Button* _restoreButton = nullptr;

    bool OpenPopup(TavloNavigation::Models::PopupParamsPtr popupParams) override;

    void ToggleVolume();
    void SetVolume(bool isOn);
    void RestorePurchase();

    // The master volume for a sound setting.
    static void ApplyVolume(bool soundEnabled);
    // Sets the master volume from the stored sound setting; start-up calls it once the stat store
    // has loaded.
    static void ApplyStoredVolume();
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
