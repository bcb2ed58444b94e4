/*
 * Moves one shared backdrop between the popup and overlay containers as the two managers report
 * openings and closings. Overlays take precedence: while one is active, an opening popup leaves
 * the backdrop where it is, and when the overlay closes the backdrop returns to a popup that is
 * still open or is hidden. The handlers for single views also run HandleElementElevation, which
 * moves the listed elements onto the backdrop or back to their parents.
 */
#include "navigation/BlackenManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"

namespace TavloNavigation {

namespace {

// True for an empty string too, which is how an unset ViewState member is recognised. The unsigned
// char parameter matters because isspace is undefined for negative values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string ActiveType(const ContentManagerBase* manager) {
    if (!manager || !manager->ActiveView)
        return {};
    return manager->ActiveParams ? manager->ActiveParams->ContentType() : manager->ActiveView->ContentType;
}

}  // namespace

// The parents and alpha must be recorded before the first event, because the handlers later
// restore elements and opacity from them.
void BlackenManager::Start() {
    for (auto& info : _nonBlockedObjects) {
        info.OriginalParent = info.Object ? info.Object->Parent() : nullptr;
    }
    if (_backgroundObjectImage)
        _initialAlphaValue = _backgroundObjectImage->GetColor().a;
    if (OverlayManager* overlays = Nav::Overlay()) {
        overlays->Opening.Add(this, &BlackenManager::OnOverlayOpening);
        overlays->Closed.Add(this, &BlackenManager::OnOverlayClosed);
        _subscribedOverlays = overlays;
    }
    if (PopupManager* popups = Nav::Popup()) {
        popups->Opening.Add(this, &BlackenManager::OnPopupOpening);
        popups->Closed.Add(this, &BlackenManager::OnPopupClosed);
        popups->AllPopupsClosed.Add(this, &BlackenManager::OnAllPopupsClosed);
        _subscribedPopups = popups;
    }
}

void BlackenManager::OnDestroy() {
    if (OverlayManager* overlays = _subscribedOverlays.Get()) {
        overlays->Opening.Remove(this, &BlackenManager::OnOverlayOpening);
        overlays->Closed.Remove(this, &BlackenManager::OnOverlayClosed);
    }
    if (PopupManager* popups = _subscribedPopups.Get()) {
        popups->Opening.Remove(this, &BlackenManager::OnPopupOpening);
        popups->Closed.Remove(this, &BlackenManager::OnPopupClosed);
        popups->AllPopupsClosed.Remove(this, &BlackenManager::OnAllPopupsClosed);
    }
    _subscribedOverlays.Reset();
    _subscribedPopups.Reset();
}

void BlackenManager::OnOverlayOpening(std::string contentType) {
    ShowBackground();
    // The type is passed in because ContentManagerBase raises Opening before it sets ActiveView,
    // so looking up the active view here would miss the new one.
    HandleElementElevation(ViewState{{}, contentType});
    MoveBackgroundInto(_overlayRoot);
}

void BlackenManager::OnPopupOpening(std::string contentType) {
    PopupManager* popups = Nav::Popup();
    // At alpha 0 the backdrop is invisible but remains active and in place; OnPopupClosed restores
    // the recorded alpha.
    if (popups && Holds(popups->PopupsWithTransparentBackground(), contentType))
        SetBackgroundAlpha(0);
    HandleElementElevation(ViewState{contentType, {}});
    OverlayManager* overlays = Nav::Overlay();
    if (overlays && overlays->ActiveView)
        return;  // the backdrop stays with the overlay
    ShowBackground();
    MoveBackgroundInto(_popupRoot);
}

void BlackenManager::OnOverlayClosed(std::string contentType) {
    (void)contentType;
    // ContentManagerBase clears ActiveView before it raises Closed, so the empty state resolves to
    // whatever is still open.
    HandleElementElevation(ViewState{});
    PopupManager* popups = Nav::Popup();
    if (!popups || !popups->ActiveView) {
        HideBackground();
    } else {
        MoveBackgroundInto(_popupRoot);
    }
}

void BlackenManager::OnPopupClosed(std::string contentType) {
    (void)contentType;
    SetBackgroundAlpha(_initialAlphaValue);
    HandleElementElevation(ViewState{});
}

void BlackenManager::OnAllPopupsClosed() {
    OverlayManager* overlays = Nav::Overlay();
    // An active overlay still needs the backdrop; OnOverlayClosed hides it later.
    if (!overlays || !overlays->ActiveView)
        HideBackground();
}

// A name supplied by the event wins over the layer's active view. With "UpdateRequiredPopup" open
// and no overlay, elements listing that popup are lifted; once "LoadingOverlay" opens, popup
// matches no longer count and only elements listing the overlay qualify.
void BlackenManager::HandleElementElevation(const ViewState& activatingViews) {
    const std::string overlayName =
        IsBlank(activatingViews.Overlay) ? ActiveType(Nav::Overlay()) : activatingViews.Overlay;
    const std::string popupName =
        IsBlank(activatingViews.Popup) ? ActiveType(Nav::Popup()) : activatingViews.Popup;
    for (auto& info : _nonBlockedObjects) {
        if (!info.Object)
            continue;
        const bool forPopup = IsBlank(overlayName) && Holds(info.ContentTypes, popupName);
        const bool forOverlay = Holds(info.ContentTypes, overlayName);
        if (forPopup || forOverlay) {
            // Becoming a child of the backdrop is what lifts the element above it.
            info.Object->SetParent(_backgroundObject, true);
            break;
        }
        info.Object->SetParent(info.OriginalParent, true);
        // Each restored element goes to the front of its parent's children, so if A and then B are
        // restored under the same parent, B ends up before A.
        info.Object->SetAsFirstSibling();
    }
}

void BlackenManager::ShowBackground() {
    if (_backgroundObject && !_backgroundObject->GetGameObject()->ActiveSelf()) {
        _backgroundObject->GetGameObject()->SetActive(true);
    }
}

void BlackenManager::HideBackground() {
    if (_backgroundObject)
        _backgroundObject->GetGameObject()->SetActive(false);
}

void BlackenManager::MoveBackgroundInto(engine::Transform* root) {
    // Without a container the backdrop simply stays under its current parent.
    if (!_backgroundObject || !root)
        return;
    _backgroundObject->SetParent(root, false);
    _backgroundObject->SetAsFirstSibling();
}

void BlackenManager::SetBackgroundAlpha(float alpha) {
    if (!_backgroundObjectImage)
        return;
    // The whole colour is read and written back so that only the alpha changes.
    auto color = _backgroundObjectImage->GetColor();
    color.a = alpha;
    _backgroundObjectImage->SetColor(color);
}

}  // namespace TavloNavigation
