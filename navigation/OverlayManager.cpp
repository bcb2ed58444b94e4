/*
 * Tracks one active overlay and passes open, button and close calls on to its view. Opening first
 * lets the base make the screen active, then hands the view its parameters. Closing runs the base
 * step first and then the view, which hides at once or after its animation. A click goes to the
 * view, which comes back through Close here.
 */
#include "navigation/OverlayManager.h"

#include <memory>
#include <utility>

namespace TavloNavigation {

OverlayView* OverlayManager::Open(const std::string& contentType) {
    if (ContentBase* active = ActiveView.Get()) {
        Log.Error("Can NOT open " + contentType + " overlay because " + active->ContentType +
                  " is ALREADY active!");
        return nullptr;
    }
    return Open(std::make_shared<Models::OverlayParams>(contentType));
}

OverlayView* OverlayManager::Open(Models::OverlayParamsPtr overlayParams) {
    if (!overlayParams) {
        Initialize(nullptr);  // reports the missing parameters
        return nullptr;
    }
    Log.Debug("Opening Overlay: " + overlayParams->ContentType());
    auto* overlay = dynamic_cast<OverlayView*>(Initialize(overlayParams));
    if (!overlay)
        return nullptr;
    overlay->OpenOverlay(std::move(overlayParams));
    return overlay;
}

OverlayView* OverlayManager::GetOverlayView(const std::string& contentType) {
    return dynamic_cast<OverlayView*>(Definitions().At(contentType).Get());
}

void OverlayManager::CloseButtonClicked() {
    OverlayView* overlay = ActiveOverlayView();
    if (!overlay) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    overlay->CloseButtonClicked();
}

void OverlayManager::Close() {
    ContentManagerBase::Close();
    if (OverlayView* overlay = ActiveOverlayView()) {
        Log.Debug("Closing Overlay: " + overlay->ContentType);
        overlay->Close();
    }
}

void OverlayManager::ContentClosed(bool isSuccess) {
    (void)isSuccess;
    // The active overlay is read before the base call, so PreviousOverlayView does not depend on
    // what the base does to ActiveView. The base is told false whatever isSuccess was.
    if (OverlayView* overlay = ActiveOverlayView()) {
        PreviousOverlayView = overlay;
        Log.Debug("Overlay Closed: " + overlay->ContentType);
    }
    ContentManagerBase::ContentClosed(false);
}

}  // namespace TavloNavigation
