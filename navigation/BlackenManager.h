#pragma once
// The dimming backdrop: a semi-transparent full-screen image placed directly beneath the active
// popup or overlay (as the first child of that layer's container), shown and hidden as those layers
// open and close, and able to lift chosen elements above itself while certain screens are shown.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Image;
}

namespace TavloNavigation {

class OverlayManager;
class PopupManager;

class BlackenManager : public engine::Component {
public:
    struct NonBlockedObjectInfo {
        engine::Transform* Object = nullptr;
        // Recorded when the manager starts.
        engine::Transform* OriginalParent = nullptr;
        // Popups and overlays for which the element is lifted.
        std::vector<std::string> ContentTypes;
    };

    // The content types of the views being opened; an empty member means that layer's active view.
    struct ViewState {
        std::string Popup;
        std::string Overlay;
    };

    // Scene data.
    engine::Transform* _popupRoot = nullptr;
    engine::Transform* _overlayRoot = nullptr;
    engine::Transform* _backgroundObject = nullptr;
    engine::ui::Image* _backgroundObjectImage = nullptr;
    std::vector<NonBlockedObjectInfo> _nonBlockedObjects;

    float InitialAlphaValue() const { return _initialAlphaValue; }

    // The scene references are set once the objects exist, so the manager records and subscribes
    // when it starts rather than when it is added.
    void Start() override;
    void OnDestroy() override;

private:
    void OnOverlayOpening(std::string contentType);
    void OnOverlayClosed(std::string contentType);
    void OnPopupOpening(std::string contentType);
    void OnPopupClosed(std::string contentType);
    void OnAllPopupsClosed();

    void HandleElementElevation(const ViewState& activatingViews);
    void ShowBackground();
    void HideBackground();
    void MoveBackgroundInto(engine::Transform* root);
    void SetBackgroundAlpha(float alpha);

    float _initialAlphaValue = 0;
    // The managers it listens to, so leaving needs no search (a world being torn down may already
    // have lost them, and searching thousands of objects for a manager that is gone costs a lot).
    engine::Ref<OverlayManager> _subscribedOverlays;
    engine::Ref<PopupManager> _subscribedPopups;
};

}  // namespace TavloNavigation
