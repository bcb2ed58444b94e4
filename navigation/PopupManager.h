#pragma once
// The popup layer: at most one popup on show; the rest wait in one list that is a stack at its
// front and a queue at its back. An opener routine decides when the next one may appear: not while
// a popup is showing, not while the active panel black-lists it, not while that panel animates in,
// and not while the master switch is off.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "navigation/ContentManagerBase.h"
#include "navigation/Models/PopupParams.h"
#include "navigation/PopupView.h"
#include "navigation/StackQueue.h"

namespace TavloNavigation {

class IPanelAnimationsHandler;

class PopupManager : public ContentManagerBase {
public:
    // One waiting entry: a popup to open afresh, or one to show again with its last parameters.
    struct ViewInfo {
        Models::PopupParamsPtr Params;
        bool Restore = false;
        std::any RestoreArgs;

        static ViewInfo CreateOpenInfo(Models::PopupParamsPtr parameters);
        static ViewInfo CreateRestoreInfo(PopupManager& manager, const std::string& contentType,
                                          std::any restoreArgs);

        friend bool operator==(const ViewInfo& a, const ViewInfo& b) {
            if (!a.Params || !b.Params)
                return a.Params == b.Params && a.Restore == b.Restore;
            return a.Params->Equals(*b.Params) && a.Restore == b.Restore;
        }
    };

    class ListContainer {
    public:
        ListContainer() = default;
        explicit ListContainer(std::vector<std::string> list) : List(std::move(list)) {}
        std::vector<std::string> List;
        bool Contains(const std::string& item) const;
        friend bool operator==(const ListContainer&, const ListContainer&) = default;
    };

    // Panel content type → popup content types held back while that panel is active.
    class PanelBlackListDictionary : public TavloUtils::SerializableDictionary<std::string, ListContainer> {};

    engine::Event<> IncomingPopupScreen;
    engine::Event<> AllPopupsClosed;

    // Scene data.
    std::vector<std::string> _popupsWithTransparentBackground;
    PanelBlackListDictionary _panelBlackListDictionary;
    ListContainer _noDuplicateList;

    // Master switch: while false no waiting popup opens.
    bool ShouldOpenPopup = true;

    PopupView* ActivePopupView() const { return dynamic_cast<PopupView*>(ActiveView.Get()); }
    std::int32_t CurrentOrder() const { return _parentOrder + 5; }
    bool IsQueueStackEmpty() const { return _waitStackQueue.Count() == 0; }
    const std::vector<std::string>& PopupsWithTransparentBackground() const {
        return _popupsWithTransparentBackground;
    }

    void Register(const std::string& contentType,
                  Models::NavigationType navigationType = Models::NavigationType::Stack);
    void Register(Models::PopupParamsPtr popupToBeOpened);
    bool Restore(const std::string& contentType, std::any restoreArgs = {});
    // Opens at once, past the wait list and every check; for use while no popup is active.
    PopupView* Open(const std::string& contentType,
                    Models::NavigationType navigationType = Models::NavigationType::Stack);

    bool ShouldOpen(bool shouldRegisterForPanelOpen = false);

    void Close(const std::string& contentType);
    void Close() override;
    void CloseNow(const std::string& contentType);
    void CloseNow();
    void CloseButtonClicked();

    PopupView* GetPopupView(const std::string& contentType);
    void EmptyQueue() { _waitStackQueue.Clear(); }
    bool ExistsInQueue(const std::string& contentType) const;

    void Start() override;
    void ContentClosed(bool isSuccess) override;

    // The drawing order of the manager's own canvas; read when the manager starts.
    std::int32_t ParentOrder() const { return _parentOrder; }

private:
    bool IsBlacklisted(const Models::PopupParamsPtr& popupParams);
    void WaitForNextPanel();
    void StartOpener(bool skipAnimations);
    engine::Routine OpenFromQueue(bool skipAnimations);
    PopupView* OpenInternal(const Models::PopupParamsPtr& popupParams);
    PopupView* RestoreInternal(const ViewInfo& info);
    void OnPanelOpening(std::string contentType);
    void OnPanelAnimationsFinished(bool isSkipped);

    TavloLog::TavLog Log{"PopupManager", TavloLog::DebugLevels::Info};
    StackQueue<ViewInfo> _waitStackQueue;
    std::string _openFromQueueKey;  // the opener's kind key, under which it is tracked
    std::int32_t _parentOrder = 0;
    IPanelAnimationsHandler* _animatingPanel = nullptr;
};

}  // namespace TavloNavigation
