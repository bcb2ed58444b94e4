/*
 * Clears IsSuccess after the base Open has run, and on Close calls ContentBase::Close before
 * OnClosed.
 */
#include "game/screens/LoadingPanel.h"

namespace Game::Scripts::UI {

void LoadingPanel::Open(TavloNavigation::Models::PanelParamsPtr panelParams) {
    PanelView::Open(std::move(panelParams));
    IsSuccess = false;
}

void LoadingPanel::Close() {
    ContentBase::Close();
    OnClosed();
}

}  // namespace Game::Scripts::UI
