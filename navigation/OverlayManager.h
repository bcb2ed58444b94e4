#pragma once
// The overlay layer: the topmost full-screen notices. One at a time and no waiting list: an overlay
// opens now or is refused.

#include <string>

#include "navigation/ContentManagerBase.h"
#include "navigation/Models/OverlayParams.h"
#include "navigation/OverlayView.h"

namespace TavloNavigation {

class OverlayManager : public ContentManagerBase {
public:
    // The overlay that closed last; kept for callers.
    engine::Ref<OverlayView> PreviousOverlayView;

    OverlayView* ActiveOverlayView() const { return dynamic_cast<OverlayView*>(ActiveView.Get()); }

    // Refused while an overlay is active.
    OverlayView* Open(const std::string& contentType);
    // Opens without checking for an active overlay (that one stays visible but is no longer active).
    virtual OverlayView* Open(Models::OverlayParamsPtr overlayParams);

    OverlayView* GetOverlayView(const std::string& contentType);
    void CloseButtonClicked();

    void Close() override;
    void ContentClosed(bool isSuccess) override;

protected:
    TavloLog::TavLog Log{"OverlayManager", TavloLog::DebugLevels::Info};
};

}  // namespace TavloNavigation
