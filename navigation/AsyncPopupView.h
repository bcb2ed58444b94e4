#pragma once
// The base of popups that must prepare their content before they are shown. Opened by the popup
// manager, such a popup becomes the active popup but stays hidden while its content initialises
// (optionally under a loading overlay, optionally within a time limit); once the content is ready
// and the overlay has reported itself closed, it plays the normal opening animation. If the time
// limit passes first, it closes without ever having been shown.

#include <string>

#include "engine/core/WallClock.h"
#include "engine/routine/Routine.h"
#include "navigation/Models/AsyncPopupParams.h"
#include "navigation/PopupView.h"
#include "runtime/log/TavLog.h"

namespace TavloNavigation {

class AsyncPopupView : public PopupView {
public:
    using PopupView::Open;

    // The parameters of the current open.
    Models::AsyncPopupParamsPtr PopupParams;

    bool OpenPopup(Models::PopupParamsPtr popupParams) override;
    void OnOpened() override;
    void ClosePopup() override;
    void ClosePopupNow() override;
    void CloseButtonClicked() override;

    // Whether the popup may open with these parameters (none when it was opened with plain ones).
    virtual bool CheckRequiredConditions(const Models::AsyncPopupParamsPtr& asyncPopupParams);
    // Prepares the content; the popup shows once this routine has ended.
    virtual engine::Routine InitializeContent();

    bool ContentInitialized() const { return _contentInitialized; }
    bool PopupOpened() const { return _popupOpened; }

protected:
    // Named after this base class for every derived popup.
    TavloLog::TavLog _log{"AsyncPopupView", TavloLog::DebugLevels::Info};

private:
    engine::Routine WaitTimer();
    void OnContentInitialized(bool isStopped);
    void OnOverlayClosed(std::string contentType);
    void StopTracked(const std::string& key);
    // Before the content is ready: ends its initialisation, the time limit and the loading overlay.
    void StopLoading();

    bool _contentInitialized = false;
    bool _popupOpened = false;
    engine::WallClock::TimePoint _toBeClosedAt = engine::WallClock::TimePoint::max();
    std::string _contentInitializationKey;
    std::string _waitTimerKey;
};

}  // namespace TavloNavigation
