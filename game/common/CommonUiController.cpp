/*
 * Turns two events of the game-management client into navigation requests. An update notice goes
 * straight to the popup manager as a stacked popup. A pre-prompt request is first stored in the
 * static flags, then opened at once if no overlay is active, or from a one-time subscription to
 * the overlay manager's Closed event. Reset undoes all of this, after which Initialize can
 * subscribe again.
 */
#include "game/common/CommonUiController.h"

#include <memory>

#include "engine/core/ClassState.h"
#include "game/common/IDFAAuthorizationOverlayParams.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Controllers {

using TavloNavigation::Nav;

void CommonUiController::Initialize() {
    // The token doubles as the started flag, so repeated calls cannot make one notice run twice.
    if (_updateRequiredToken)
        return;  // already listening
    _updateRequiredToken = TavloGM::TavGmControllerBase::UpdateRequired.Add([] { OnUpdateRequired(); });
    _customUiToken = TavloGM::TavGmIDFAController::IDFACustomUiAuthorizationInitiated.Add(
        [](bool openedAtStart, bool isInitial) {
            OnIDFACustomUiAuthorizationInitiated(openedAtStart, isInitial);
        });
}

void CommonUiController::OnUpdateRequired() {
    if (auto* popups = Nav::Popup())
        popups->Register(TavloNavigation::CommonContentTypes::UpdateRequiredPopup,
                         TavloNavigation::Models::NavigationType::Stack);
}

void CommonUiController::OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial) {
    // Stored before any return, because a waiting subscription reads them only when it fires: if
    // (true, true) is waiting and (false, false) arrives, one prompt opens, with (false, false).
    _openedAtStart = openedAtStart;
    _isInitial = isInitial;
    auto* overlays = Nav::Overlay();
    if (!overlays)
        return;
    if (!overlays->ActiveView) {
        OpenPrePrompt();
        return;
    }
    // One waiting subscription serves every request made meanwhile: it opens with the latest flags.
    if (_pendingToken && _pendingManager.Get() == overlays)
        return;
    _pendingManager = overlays;
    _pendingToken = overlays->Closed.Add([](std::string contentType) { OnOverlayClosed(contentType); });
}

void CommonUiController::OnOverlayClosed(const std::string& contentType) {
    (void)contentType;
    // Unsubscribing comes before opening; otherwise closing the pre-prompt itself would open it
    // again.
    if (auto* manager = _pendingManager.Get())
        manager->Closed.Remove(_pendingToken);
    _pendingToken = {};
    _pendingManager.Reset();
    OpenPrePrompt();
}

void CommonUiController::OpenPrePrompt() {
    auto* overlays = Nav::Overlay();
    if (!overlays)
        return;
    overlays->Open(std::make_shared<Models::IDFAAuthorizationOverlayParams>(
        _openedAtStart, _isInitial, TavloNavigation::CommonContentTypes::IDFAAuthorizationOverlay, false,
        true, true));
}

void CommonUiController::Reset() {
    // The tokens are the only handles to the subscriptions, so they are cleared after the
    // removals.
    TavloGM::TavGmControllerBase::UpdateRequired.Remove(_updateRequiredToken);
    TavloGM::TavGmIDFAController::IDFACustomUiAuthorizationInitiated.Remove(_customUiToken);
    if (auto* manager = _pendingManager.Get())
        manager->Closed.Remove(_pendingToken);
    _pendingManager.Reset();
    _updateRequiredToken = {};
    _customUiToken = {};
    _pendingToken = {};
    _openedAtStart = false;
    _isInitial = false;
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Controllers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration commonUiControllerClassState{
    &Game::TavloTemplates::UI::Common::Scripts::Controllers::CommonUiController::Reset};
}  // namespace
