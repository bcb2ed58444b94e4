/*
 * Listens for connection changes only while open: Open subscribes, and Close or OnDestroy
 * unsubscribes. When the connection returns, the overlay closes itself through whichever route
 * fits its place in the manager.
 */
#include "game/common/NoInternetOverlay.h"

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "runtime/connectivity/InternetConnectionController.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

using TavloUtils::InternetConnectionController;

void NoInternetOverlay::Open(TavloNavigation::Models::OverlayParamsPtr overlayParams) {
    OverlayView::Open(std::move(overlayParams));
    // Opening twice without a close would otherwise leave the first handler registered with its
    // token lost.
    InternetConnectionController::StatusChanged.Remove(_statusToken);
    _statusToken = InternetConnectionController::StatusChanged.Add(
        [this](bool hasConnection) { OnConnectionStatusChanged(hasConnection); });
}

void NoInternetOverlay::OnConnectionStatusChanged(bool hasConnection) {
    if (!hasConnection)
        return;
    auto* overlays = TavloNavigation::Nav::Overlay();
    // The manager's Close is used only if this overlay is its active view; otherwise it could
    // close a different one.
    if (overlays && overlays->ActiveView.Get() == this)
        overlays->Close();
    else
        CloseOverlay();
}

void NoInternetOverlay::Close() {
    InternetConnectionController::StatusChanged.Remove(_statusToken);
    _statusToken = {};
    OverlayView::Close();
}

void NoInternetOverlay::OnDestroy() {
    InternetConnectionController::StatusChanged.Remove(_statusToken);
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
