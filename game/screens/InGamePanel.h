#pragma once
// The panel shown while a level is played: the level number over the HUD (coin counter, progress
// bar, banner, notification, the settings button and the upgrade buttons of the level's upgrade
// controller).

#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "navigation/PanelView.h"

namespace engine::ui {
class Button;
}
namespace Game::Scripts::Economy {
class UpgradeController;
}

namespace Game::Scripts::UI {

class InGamePanel : public TavloNavigation::PanelView {
public:
    engine::Ref<engine::ui::Text> _levelText;
    // Opens the settings popup; the scene wires its click.
    engine::ui::Button* _settingsButton = nullptr;
    // The level's upgrade controller, set in the scene.
    Game::Scripts::Economy::UpgradeController* _upgradeController = nullptr;

    Game::Scripts::Economy::UpgradeController* GetUpgradeController() const { return _upgradeController; }

    // Writes "LEVEL n" for the player's level, then opens as a panel.
    void Open(TavloNavigation::Models::PanelParamsPtr panelParams) override;
    using PanelView::Open;
    // Hides the panel and reports it closed.
    void Close() override;
};

}  // namespace Game::Scripts::UI
