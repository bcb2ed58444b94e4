/*
 * Keeps one panel open and replaces it in two steps. Open refuses while a panel is active, so
 * ChangePanel first closes the old one through CloseAndDo and calls Open in the continuation.
 * Close hides the view and reports it closed within the same call, with no animation to wait for.
 */
#include "navigation/PanelManager.h"

#include <memory>
#include <utility>

#include "engine/core/Exceptions.h"

namespace TavloNavigation {

PanelView* PanelManager::Open(const std::string& contentType) {
    return Open(std::make_shared<Models::PanelParams>(contentType));
}

PanelView* PanelManager::Open(Models::PanelParamsPtr panelParams) {
    if (ActiveView) {
        Log.Error(ActiveView->ContentType + " is ALREADY opened. Close it or use ChangePanel");
        return nullptr;
    }
    if (!panelParams) {
        Initialize(nullptr);  // reports the missing parameters
        return nullptr;
    }
    Log.Debug("Opening Panel: " + panelParams->ContentType());
    auto* panel = dynamic_cast<PanelView*>(Initialize(panelParams));
    if (!panel)
        return nullptr;
    // Stored before Open so that a panel's override can already read Parameters() while it
    // prepares its content.
    panel->_panelParams = panelParams;
    panel->Open(std::move(panelParams));
    return panel;
}

void PanelManager::ChangePanel(const std::string& contentType) {
    ChangePanel(std::make_shared<Models::PanelParams>(contentType));
}

void PanelManager::ChangePanel(Models::PanelParamsPtr panelParams) {
    if (!panelParams)
        return;
    // The comparison is by type alone: asking for the panel that is already active does nothing,
    // even with different parameters.
    if (CompareActiveContentType(panelParams->ContentType()))
        return;
    Log.Debug("Changing Panel To: " + panelParams->ContentType());
    // The continuation runs later, when this manager may already be destroyed, so it holds a
    // reference it can test.
    engine::Ref<PanelManager> self(this);
    CloseAndDo([self, panelParams] {
        if (PanelManager* manager = self.Get())
            manager->Open(panelParams);
    });
}

PanelView* PanelManager::GetPanelView(const std::string& contentType) {
    auto& definitions = Definitions();
    if (!definitions.ContainsKey(contentType)) {
        throw engine::ArgumentError("Content type " + contentType + " is not defined as a panel!");
    }
    return dynamic_cast<PanelView*>(definitions.At(contentType).Get());
}

void PanelManager::Close() {
    ContentManagerBase::Close();
    if (ContentBase* view = ActiveView.Get()) {
        Log.Debug("Closing Panel: " + view->ContentType);
        view->Close();
        view->OnClosed();
    }
}

void PanelManager::ContentClosed(bool isSuccess) {
    (void)isSuccess;
    if (auto* panel = ActivePanelView()) {
        PreviousPanelView = panel;
        Log.Debug("Panel Closed: " + panel->ContentType);
    }
    ContentManagerBase::ContentClosed(false);
}

}  // namespace TavloNavigation
