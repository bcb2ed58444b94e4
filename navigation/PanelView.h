#pragma once
// The base of every panel: a full-screen page that opens and closes at once. Game panels override
// Open to prepare their content and then call this base form.

#include <functional>
#include <memory>

#include "navigation/ContentBase.h"
#include "navigation/Models/PanelParams.h"
#include "runtime/log/TavLog.h"

namespace TavloNavigation {

class PanelView : public ContentBase {
public:
    using ContentBase::Open;

    // Stores the parameters and opens with them.
    void OpenPanel(Models::PanelParamsPtr panelParams);
    virtual void Open(Models::PanelParamsPtr panelParams);
    // Hides the panel and reports it closed.
    void ClosePanel();
    // A shallow copy of the stored parameters; changing it leaves the stored ones as they are.
    Models::PanelParamsPtr GetParameters() const;

protected:
    const Models::PanelParamsPtr& Parameters() const { return _panelParams; }

    // Named after this base class for every derived panel.
    TavloLog::TavLog Log{"PanelView", TavloLog::DebugLevels::Info};

    // Reserved for transitions; nothing in the library runs them.
    std::function<void()> _openingTransition;
    std::function<void()> _closingTransition;

private:
    friend class PanelManager;
    Models::PanelParamsPtr _panelParams;
};

}  // namespace TavloNavigation
