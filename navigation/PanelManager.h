#pragma once
// The panel layer: exactly one full-screen panel at a time; a new panel replaces the old one.

#include <string>

#include "navigation/ContentManagerBase.h"
#include "navigation/Models/PanelParams.h"
#include "navigation/PanelView.h"

namespace TavloNavigation {

class PanelManager : public ContentManagerBase {
public:
    // The panel that closed last; kept for callers.
    engine::Ref<PanelView> PreviousPanelView;

    PanelView* ActivePanelView() const { return dynamic_cast<PanelView*>(ActiveView.Get()); }

    PanelView* Open(const std::string& contentType);
    // Opens a panel when none is active; returns it, or none.
    virtual PanelView* Open(Models::PanelParamsPtr panelParams);

    void ChangePanel(const std::string& contentType);
    // Replaces the active panel: the old one closes now, the new one opens one fixed step later.
    void ChangePanel(Models::PanelParamsPtr panelParams);

    // The panel defined under the name; an undefined name is an argument error.
    PanelView* GetPanelView(const std::string& contentType);

    void Close() override;
    void ContentClosed(bool isSuccess) override;

protected:
    TavloLog::TavLog Log{"PanelManager", TavloLog::DebugLevels::Info};
};

}  // namespace TavloNavigation
