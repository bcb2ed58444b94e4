/*
 * Opens and closes one overlay by scaling its transform, or at once when its parameters switch the
 * animation off. Opening stores the parameters, activates the content and reports opened; closing
 * hides the content and then reports closed. The close button stays hidden while either animation
 * runs.
 */
#include "navigation/OverlayView.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"

namespace TavloNavigation {

void OverlayView::OpenOverlay(Models::OverlayParamsPtr overlayParams) {
    OverlayParams = overlayParams;
    Open(std::move(overlayParams));
    SetCloseButtonVisibility(false);
    // An animated close shrinks the transform to 0.3, so full size is set again first; the path
    // without animation relies on this.
    GetTransform()->SetLocalScale(glm::vec3(1.0f));
    if (!AnimationEnabled()) {
        OnOpened();
        SetCloseButtonVisibility(true);
        return;
    }
    GetTransform()->SetLocalScale(glm::vec3(ClosedScale));
    AnimateScreenScale(*this, 1.0f, OpeningSeconds, engine::Ease::OutBack, [](ContentBase& screen) {
        auto& overlay = static_cast<OverlayView&>(screen);
        overlay.OnOpened();
        overlay.SetCloseButtonVisibility(true);
    });
}

void OverlayView::Open(Models::OverlayParamsPtr overlayParams) {
    Initialize(overlayParams);
    InternalActivateContent();
}

void OverlayView::Close() {
    SetCloseButtonVisibility(false);
    if (!AnimationEnabled()) {
        HideContent();
        OnClosed();
        return;
    }
    AnimateScreenScale(*this, ClosedScale, ClosingSeconds, engine::Ease::InBack, [](ContentBase& screen) {
        auto& overlay = static_cast<OverlayView&>(screen);
        // HideContent runs the base class's Close; calling Close here would start the closing
        // animation again.
        overlay.HideContent();
        overlay.OnClosed();
    });
}

void OverlayView::CloseButtonClicked() {
    if (CloseButton && CloseButton->GetGameObject()->ActiveSelf()) {
        // Going through the manager runs its part of the close protocol before this view's Close.
        if (OverlayManager* overlays = Nav::Overlay())
            overlays->Close();
    }
}

void OverlayView::SetCloseButtonVisibility(bool willBeOpened) {
    _closeButtonSwitch.Set(CloseButton, _closeButtonElements, willBeOpened, [this] { CloseButtonClicked(); });
}

}  // namespace TavloNavigation
