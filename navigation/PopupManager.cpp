/*
 * Keeps popups on a wait list and shows them one after another. Register and Restore add an entry
 * and start an opener coroutine, which waits until ShouldOpen agrees and then takes one entry;
 * when a popup has closed, ContentClosed starts the next opener. An opener blocked by the active
 * panel's black list gives way to one started by the panel manager's Opening event, and one that
 * meets an animating panel gives way to one started when the animations finish. The public Open
 * skips the list, the black lists and this waiting.
 */
#include "navigation/PopupManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "navigation/IPanelAnimationsHandler.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloNavigation {

using Models::NavigationType;
using Models::PopupParams;
using Models::PopupParamsPtr;
using TavloCoroutine::CoroutineController;

PopupManager::ViewInfo PopupManager::ViewInfo::CreateOpenInfo(PopupParamsPtr parameters) {
    ViewInfo info;
    info.Params = std::move(parameters);
    return info;
}

// Params stays null when the type is not defined, its view is gone or the view holds no popup
// parameters; Restore reads that as never opened.
PopupManager::ViewInfo PopupManager::ViewInfo::CreateRestoreInfo(PopupManager& manager,
                                                                 const std::string& contentType,
                                                                 std::any restoreArgs) {
    ViewInfo info;
    info.Restore = true;
    info.RestoreArgs = std::move(restoreArgs);
    auto& definitions = manager.Definitions();
    if (definitions.ContainsKey(contentType)) {
        if (ContentBase* view = definitions.At(contentType).Get()) {
            info.Params = std::dynamic_pointer_cast<PopupParams>(view->Params());
        }
    }
    return info;
}

bool PopupManager::ListContainer::Contains(const std::string& item) const {
    return std::find(List.begin(), List.end(), item) != List.end();
}

void PopupManager::Start() {
    ContentManagerBase::Start();
    if (auto* canvas = GetComponent<engine::ui::Canvas>())
        _parentOrder = canvas->SortingOrder();
}

// The black list belongs to the active panel: with no panel open, or no list for its type, nothing
// is blocked. If the list under panel A names popup B, B is blocked while A is active.
bool PopupManager::IsBlacklisted(const PopupParamsPtr& popupParams) {
    if (!popupParams)
        return false;
    PanelManager* panels = Nav::Panel();
    if (!panels || !panels->ActiveView)
        return false;
    const std::string panelType =
        panels->ActiveParams ? panels->ActiveParams->ContentType() : panels->ActiveView->ContentType;
    if (!_panelBlackListDictionary.ContainsKey(panelType))
        return false;
    return _panelBlackListDictionary.At(panelType).Contains(popupParams->ContentType());
}

void PopupManager::Register(const std::string& contentType, NavigationType navigationType) {
    Register(std::make_shared<PopupParams>(contentType, navigationType, false));
}

void PopupManager::Register(PopupParamsPtr popupToBeOpened) {
    if (!popupToBeOpened) {
        Log.Error("Content Params could NOT be found!");
        return;
    }
    Log.Debug("REGISTER POPUP: " + popupToBeOpened->ToString());
    ViewInfo info = ViewInfo::CreateOpenInfo(popupToBeOpened);
    const std::string& contentType = popupToBeOpened->ContentType();
    // Types outside the no-duplicate list may wait several times. The active popup is checked
    // separately because its entry has already left the wait list.
    if (_noDuplicateList.Contains(contentType)) {
        const bool activeIsSame = CompareActiveContentType(contentType);
        if (activeIsSame || ExistsInQueue(contentType)) {
            Log.Error("Same content with type " + contentType + " exists in queue. Discarding...");
            return;
        }
    }
    IncomingPopupScreen.Raise();
    // A popup that cannot open now goes to the front: with A and B waiting, a blocked C gives C,
    // A, B. ShouldOpen still looks at the old front entry here, as the new one is not added yet.
    // The changed type is written into the caller's shared parameter object.
    if (IsBlacklisted(popupToBeOpened) || !ShouldOpen(false)) {
        popupToBeOpened->SetNavigationType(NavigationType::Stack);
    }
    if (popupToBeOpened->GetNavigationType() == NavigationType::Stack) {
        _waitStackQueue.Push(std::move(info));
    } else {
        _waitStackQueue.Enqueue(std::move(info));
    }
    StartOpener(false);
}

// Skips the duplicate check and puts the entry in front of those waiting. True means the popup was
// queued, not that it has opened.
bool PopupManager::Restore(const std::string& contentType, std::any restoreArgs) {
    ViewInfo info = ViewInfo::CreateRestoreInfo(*this, contentType, std::move(restoreArgs));
    if (!info.Params) {
        Log.Error("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!");
        return false;
    }
    Log.Debug("REGISTER POPUP FOR RESTORE: " + info.Params->ToString());
    IncomingPopupScreen.Raise();
    _waitStackQueue.Push(std::move(info));
    StartOpener(false);
    return true;
}

PopupView* PopupManager::Open(const std::string& contentType, NavigationType navigationType) {
    return OpenInternal(std::make_shared<PopupParams>(contentType, navigationType, false));
}

// The rules are tried in order. A force-show entry at the front wins while ShouldOpenPopup is set;
// next, an active popup on the black list blocks; an empty list leaves the answer to
// ShouldOpenPopup, so the opener can run on and find nothing left; last comes the front entry's
// own black list. With true passed, a black-list refusal also calls WaitForNextPanel, so a caller
// that just asks passes false.
bool PopupManager::ShouldOpen(bool shouldRegisterForPanelOpen) {
    const ViewInfo* next = _waitStackQueue.PeekStack();
    if (ShouldOpenPopup && next && next->Params && next->Params->ForceShow)
        return true;
    if (ActiveView) {
        auto activeParams = std::dynamic_pointer_cast<PopupParams>(ActiveParams);
        if (IsBlacklisted(activeParams)) {
            if (shouldRegisterForPanelOpen)
                WaitForNextPanel();
            return false;
        }
    }
    if (!next)
        return ShouldOpenPopup;
    const bool blacklisted = IsBlacklisted(next->Params);
    if (!shouldRegisterForPanelOpen || !blacklisted)
        return ShouldOpenPopup && !blacklisted;
    WaitForNextPanel();
    return false;
}

void PopupManager::WaitForNextPanel() {
    if (PanelManager* panels = Nav::Panel()) {
        panels->Opening.Remove(this, &PopupManager::OnPanelOpening);  // one subscription is enough
        panels->Opening.Add(this, &PopupManager::OnPanelOpening);
    }
    // An opener left running would ask again frame after frame while the same panel is open.
    if (!_openFromQueueKey.empty() && CoroutineController::IsCoroutineRunning(_openFromQueueKey)) {
        CoroutineController::StopCoroutine(_openFromQueueKey);
    }
}

void PopupManager::StartOpener(bool skipAnimations) {
    engine::Routine opener = OpenFromQueue(skipAnimations);
    // The key is taken before the move gives the routine away, and before the start, because the
    // opener may need it in WaitForNextPanel.
    _openFromQueueKey = CoroutineController::GeneratedKey(opener);
    CoroutineController::StartCoroutine(std::move(opener), true);
}

engine::Routine PopupManager::OpenFromQueue(bool skipAnimations) {
    for (;;) {
        const bool mayOpen = ShouldOpen(true);
        // The answer dates from before this yield. A refusal that did not stop the coroutine, such
        // as ShouldOpenPopup being false, is asked again after the frame ends.
        co_yield engine::WaitForEndOfFrame{};
        if (mayOpen)
            break;
    }
    // If two openers get past the wait, the first shows its popup and the second ends here,
    // leaving its entry on the list until ContentClosed starts another opener.
    if (ActiveView)
        co_return;
    if (!skipAnimations) {
        PanelManager* panels = Nav::Panel();
        auto* animating = panels ? dynamic_cast<IPanelAnimationsHandler*>(panels->ActiveView.Get()) : nullptr;
        if (animating && !animating->IsAnimationsFinished()) {
            // Openers of later registrations find the same panel still animating; one wait is enough,
            // so the handler leaves no subscription behind when it removes itself. (An earlier panel
            // that is no longer the active view may be gone and is not touched.)
            if (_animatingPanel == animating)
                animating->AllAnimationsFinished.Remove(this, &PopupManager::OnPanelAnimationsFinished);
            _animatingPanel = animating;
            animating->AllAnimationsFinished.Add(this, &PopupManager::OnPanelAnimationsFinished);
            // No entry has been taken yet, so the popup stays on the list for the next opener.
            co_return;
        }
    }
    if (auto entry = _waitStackQueue.Pop()) {
        if (entry->Restore) {
            RestoreInternal(*entry);
        } else {
            OpenInternal(entry->Params);
        }
    } else {
        AllPopupsClosed.Raise();
    }
}

void PopupManager::OnPanelOpening(std::string contentType) {
    (void)contentType;
    // One subscription serves one panel change; if the new panel blocks the front entry too, the
    // new opener subscribes again.
    if (PanelManager* panels = Nav::Panel())
        panels->Opening.Remove(this, &PopupManager::OnPanelOpening);
    StartOpener(false);
}

void PopupManager::OnPanelAnimationsFinished(bool isSkipped) {
    (void)isSkipped;
    if (_animatingPanel) {
        _animatingPanel->AllAnimationsFinished.Remove(this, &PopupManager::OnPanelAnimationsFinished);
        _animatingPanel = nullptr;
    }
    StartOpener(true);
}

PopupView* PopupManager::OpenInternal(const PopupParamsPtr& popupParams) {
    auto* popup = dynamic_cast<PopupView*>(Initialize(popupParams));
    if (!popup)
        return nullptr;
    popupParams->SetSortingOrder(CurrentOrder());
    return popup->OpenPopup(popupParams) ? popup : nullptr;
}

PopupView* PopupManager::RestoreInternal(const ViewInfo& info) {
    auto* popup = dynamic_cast<PopupView*>(Initialize(info.Params));
    if (!popup)
        return nullptr;
    // RestorePopup gets just the arguments, because these parameters came from the view itself
    // when the entry was made.
    info.Params->SetSortingOrder(CurrentOrder());
    return popup->RestorePopup(info.RestoreArgs) ? popup : nullptr;
}

void PopupManager::Close(const std::string& contentType) {
    if (!ActiveView || CompareActiveContentType(contentType)) {
        Close();
    } else {
        Log.Warning("Popup is NOT active: " + contentType);
    }
}

void PopupManager::Close() {
    Log.Debug("Closing...");
    ContentManagerBase::Close();
    if (PopupView* popup = ActivePopupView()) {
        Log.Warning("Closing active view...", "Close");
        popup->ClosePopup();
    }
}

void PopupManager::CloseNow(const std::string& contentType) {
    if (!ActiveView || CompareActiveContentType(contentType)) {
        CloseNow();
    } else {
        Log.Warning("Popup is NOT active: " + contentType);
    }
}

void PopupManager::CloseNow() {
    Log.Debug("Closing Now!");
    ContentManagerBase::Close();
    if (PopupView* popup = ActivePopupView()) {
        Log.Warning("Closing active view Now!", "Close");
        popup->ClosePopupNow();
    }
}

void PopupManager::CloseButtonClicked() {
    PopupView* popup = ActivePopupView();
    if (!popup) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    popup->CloseButtonClicked();
}

PopupView* PopupManager::GetPopupView(const std::string& contentType) {
    return dynamic_cast<PopupView*>(Definitions().At(contentType).Get());
}

bool PopupManager::ExistsInQueue(const std::string& contentType) const {
    for (const ViewInfo& info : _waitStackQueue) {
        if (info.Params && info.Params->ContentType() == contentType)
            return true;
    }
    return false;
}

void PopupManager::ContentClosed(bool isSuccess) {
    (void)isSuccess;
    ContentManagerBase::ContentClosed(false);
    engine::Ref<PopupManager> self(this);
    // This restart moves the list on after a close, and with an empty list it leads to
    // AllPopupsClosed. The reference covers a manager destroyed before the fixed update.
    CoroutineController::DoAfterFixedUpdate([self] {
        if (PopupManager* manager = self.Get())
            manager->StartOpener(false);
    });
}

}  // namespace TavloNavigation
