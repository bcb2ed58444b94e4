#pragma once
// The main menu the back button leads to: "Play" goes back to the screen the player left (the
// level, or the level-end screen with its reward), "Settings" opens the settings popup, and a line
// says that a second back press quits.

#include "navigation/PanelView.h"

namespace engine::ui {
class Button;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class MainMenuPanel : public TavloNavigation::PanelView {
public:
    // The panel "Play" returns to when there was none before the menu.
    static constexpr const char* DefaultReturnPanel = "InGamePanel";

    // Scene data.
    engine::ui::Button* _playButton = nullptr;
    engine::ui::Button* _settingsButton = nullptr;

    // Hides the panel and reports it closed.
    void Close() override;

    // Changes the panel back to the one shown before the menu, with the parameters it had.
    void Play();
    void OpenSettings();
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
