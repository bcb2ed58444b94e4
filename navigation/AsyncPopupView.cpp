/*
 * Runs two coroutines for an opening popup, one preparing the content and one watching the
 * deadline. If the content finishes first, it stops the timer, closes the loading overlay and
 * opens the popup once that overlay reports closed. If the deadline passes first, ClosePopup stops
 * the content instead. _contentInitialized marks the change from loading to ready, and StopLoading
 * does nothing once it is set.
 */
#include "navigation/AsyncPopupView.h"

#include <chrono>
#include <memory>
#include <utility>

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloNavigation {

using Models::AsyncPopupParams;
using Models::AsyncPopupParamsPtr;
using TavloCoroutine::CoroutineController;

bool AsyncPopupView::OpenPopup(Models::PopupParamsPtr popupParams) {
    _contentInitialized = false;
    _popupOpened = false;
    if (!popupParams)
        return false;
    AsyncPopupParamsPtr given = std::dynamic_pointer_cast<AsyncPopupParams>(popupParams);
    // Plain parameters are copied into the async type so the loading fields can be read below;
    // `given` stays null, which is how CheckRequiredConditions can tell.
    PopupParams = given ? given : std::make_shared<AsyncPopupParams>(*popupParams);
    Initialize(PopupParams);  // active in the manager, still hidden

    if (!CheckRequiredConditions(given)) {
        Close();
        return false;
    }
    if (PopupParams->ShowLoadingOverlay) {
        if (OverlayManager* overlays = Nav::Overlay()) {
            overlays->Open(std::make_shared<Models::OverlayParams>(PopupParams->LoadingOverlayContentType,
                                                                   false, false, false));
        }
    }
    // A wait of -1 means no limit, because the clock never passes the maximum time point; a wait
    // of 10 sets the deadline ten seconds from now.
    _toBeClosedAt = PopupParams->WaitTimeInSeconds == -1
                        ? engine::WallClock::TimePoint::max()
                        : engine::WallClock::UtcNow() + std::chrono::seconds(PopupParams->WaitTimeInSeconds);

    engine::Routine timer = WaitTimer();
    // The key has to be read before the routine is moved into the controller.
    _waitTimerKey = CoroutineController::GeneratedKey(timer);
    CoroutineController::StartCoroutine(std::move(timer), false);

    engine::Routine content = InitializeContent();
    _contentInitializationKey = CoroutineController::GeneratedKey(content);
    engine::Ref<AsyncPopupView> self(this);
    CoroutineController::StartCoroutine(std::move(content), false, [self](bool isStopped) {
        if (AsyncPopupView* popup = self.Get())
            popup->OnContentInitialized(isStopped);
    });
    return true;
}

bool AsyncPopupView::CheckRequiredConditions(const AsyncPopupParamsPtr& asyncPopupParams) {
    (void)asyncPopupParams;
    return true;
}

engine::Routine AsyncPopupView::InitializeContent() {
    co_yield nullptr;
}

engine::Routine AsyncPopupView::WaitTimer() {
    engine::Ref<AsyncPopupView> self(this);
    for (;;) {
        // Looked up again after each wait, since the popup may have been destroyed meanwhile.
        AsyncPopupView* popup = self.Get();
        if (!popup)
            co_return;
        if (engine::WallClock::UtcNow() > popup->_toBeClosedAt) {
            popup->_log.Info("Waiting timer has finished. Closing popup!");
            popup->ClosePopup();
            co_return;
        }
        co_yield engine::WaitForSecondsRealtime{0.1f};
    }
}

void AsyncPopupView::OnContentInitialized(bool isStopped) {
    // Stopped from outside, by StopLoading for instance, so the popup must not go on to open.
    if (isStopped)
        return;
    StopTracked(_waitTimerKey);
    _contentInitialized = true;
    OverlayManager* overlays = Nav::Overlay();
    if (PopupParams && PopupParams->ShowLoadingOverlay && overlays && overlays->ActiveView) {
        // Subscribed before Close, so a close that reports back immediately is not missed.
        overlays->Closed.Add(this, &AsyncPopupView::OnOverlayClosed);
        overlays->Close();
        return;
    }
    // With no overlay to wait for, its own content type is passed so the check in OnOverlayClosed
    // lets it through.
    OnOverlayClosed(PopupParams ? PopupParams->LoadingOverlayContentType : std::string());
}

void AsyncPopupView::OnOverlayClosed(std::string contentType) {
    if (!PopupParams || contentType != PopupParams->LoadingOverlayContentType)
        return;
    if (OverlayManager* overlays = Nav::Overlay())
        overlays->Closed.Remove(this, &AsyncPopupView::OnOverlayClosed);
    // ClosePopup clears this flag, so a popup closed while its overlay was still closing does not
    // open afterwards.
    if (!_contentInitialized)
        return;
    Open(Models::PopupParamsPtr(PopupParams));  // virtual: a concrete popup prepares its view here
    SetCloseButtonVisibility(false);
    OpeningAnimation();
}

void AsyncPopupView::OnOpened() {
    PopupView::OnOpened();
    _popupOpened = true;
}

void AsyncPopupView::CloseButtonClicked() {
    // Presses are ignored until OnOpened has run, so the opening cannot be interrupted by the
    // button.
    if (!_popupOpened)
        return;
    PopupView::CloseButtonClicked();
}

void AsyncPopupView::ClosePopup() {
    StopLoading();
    Close();
    // Cleared last: StopLoading reads the flag to tell whether loading is still under way.
    _contentInitialized = false;
}

void AsyncPopupView::ClosePopupNow() {
    // Closed at once while the content still loads: the loading must end too, or the finished
    // content would later show a popup the manager no longer tracks.
    StopLoading();
    PopupView::ClosePopupNow();
    _contentInitialized = false;
}

void AsyncPopupView::StopLoading() {
    if (_contentInitialized)
        return;
    StopTracked(_contentInitializationKey);
    StopTracked(_waitTimerKey);
    if (OverlayManager* overlays = Nav::Overlay())
        overlays->Close();
}

void AsyncPopupView::StopTracked(const std::string& key) {
    if (!key.empty() && CoroutineController::IsCoroutineRunning(key))
        CoroutineController::StopCoroutine(key);
}

}  // namespace TavloNavigation
