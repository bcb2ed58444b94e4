/*
 * Routes the menu's two buttons through the navigation managers, each a no-op when its manager is
 * absent; closing hides the view before reporting it closed.
 */
#include "game/common/MainMenuPanel.h"

#include "game/common/CommonScreens.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

void MainMenuPanel::Close() {
    ContentBase::Close();
    OnClosed();
}

void MainMenuPanel::Play() {
    TavloNavigation::PanelManager* panels = TavloNavigation::Nav::Panel();
    // A tap that arrives when another panel is already active must not change panels again.
    if (!panels || !panels->CompareActiveContentType(ContentType))
        return;
    TavloNavigation::PanelView* previous = panels->PreviousPanelView.Get();
    // No previous panel, this menu itself, or a panel without parameters all fall through to the
    // default.
    if (previous && previous != this) {
        if (TavloNavigation::Models::PanelParamsPtr params = previous->GetParameters()) {
            panels->ChangePanel(std::move(params));
            return;
        }
    }
    panels->ChangePanel(DefaultReturnPanel);
}

void MainMenuPanel::OpenSettings() {
    if (TavloNavigation::PopupManager* popups = TavloNavigation::Nav::Popup())
        popups->Open(CommonScreens::SettingsPopupType);
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
