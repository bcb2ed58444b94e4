/*
 * Stores a panel's parameters, activates its content at once and reports it closed after hiding
 * it; GetParameters gives a copy, or null before parameters have been stored.
 */
#include "navigation/PanelView.h"

#include <utility>

namespace TavloNavigation {

void PanelView::OpenPanel(Models::PanelParamsPtr panelParams) {
    _panelParams = panelParams;
    Open(std::move(panelParams));
}

void PanelView::Open(Models::PanelParamsPtr panelParams) {
    Initialize(panelParams);
    InternalActivateContent();
}

void PanelView::ClosePanel() {
    Close();
    OnClosed();
}

Models::PanelParamsPtr PanelView::GetParameters() const {
    return _panelParams ? _panelParams->CreateShallowCopy() : nullptr;
}

}  // namespace TavloNavigation
