/*
 * Plays a popup in and out. Opening sets up and activates the content, then scales it up; closing
 * scales it down, then hides it and reports it closed. The close button is switched off before
 * either animation and comes back once the opening one completes, so a click on it cannot cut into
 * a running animation.
 */
#include "navigation/PopupView.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"
#include "navigation/PopupManager.h"

namespace TavloNavigation {

bool PopupView::OpenPopup(Models::PopupParamsPtr popupParams) {
    Open(std::move(popupParams));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

bool PopupView::RestorePopup(std::any info) {
    Restore(std::move(info));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

// Initialize is skipped here, unlike in Open, so the parameters of the last opening stay in force.
void PopupView::Restore(std::any info) {
    (void)info;
    InternalActivateContent();
}

void PopupView::Open(Models::PopupParamsPtr popupParams) {
    Initialize(popupParams);
    InternalActivateContent();
}

void PopupView::ClosePopup() {
    Close();
}

void PopupView::Close() {
    SetCloseButtonVisibility(false);
    ClosingAnimation();
}

void PopupView::ClosePopupNow() {
    SetCloseButtonVisibility(false);
    // HideContent goes to the base class's Close; the virtual Close would start the closing
    // animation instead.
    HideContent();
    OnClosed();
}

void PopupView::CloseButtonClicked() {
    if (CloseButton && CloseButton->GetGameObject()->ActiveSelf()) {
        if (PopupManager* popups = Nav::Popup())
            popups->Close();
    }
}

void PopupView::OpeningAnimation() {
    AnimateScreenScale(*this, 1.0f, OpeningSeconds, engine::Ease::OutBack, [](ContentBase& screen) {
        auto& popup = static_cast<PopupView&>(screen);
        popup.OnOpened();
        popup.SetCloseButtonVisibility(true);
    });
}

void PopupView::ClosingAnimation() {
    AnimateScreenScale(*this, ClosedScale, ClosingSeconds, engine::Ease::InBack, [](ContentBase& screen) {
        auto& popup = static_cast<PopupView&>(screen);
        // Hidden before it is reported, so listeners to the closing find the popup already gone
        // from view.
        popup.HideContent();
        popup.OnClosed();
    });
}

void PopupView::SetCloseButtonVisibility(bool willBeOpened) {
    _closeButtonSwitch.Set(CloseButton, _closeButtonElements, willBeOpened, [this] { CloseButtonClicked(); });
}

}  // namespace TavloNavigation
