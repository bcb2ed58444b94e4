#pragma once
// The base of every popup: a dialog that scales in when opened and out when closed, with a close
// button that is live only while the popup is fully open.

#include <any>
#include <vector>

#include "navigation/ContentBase.h"
#include "navigation/Models/PopupParams.h"
#include "navigation/ScreenParts.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace TavloNavigation {

class PopupView : public ContentBase {
public:
    using ContentBase::Open;

    // Scene data: the close button and the decorations shown and hidden with it.
    engine::ui::Button* CloseButton = nullptr;
    std::vector<engine::GameObject*> _closeButtonElements;

    // Opens and plays the opening animation; the popup reports itself opened when it ends.
    virtual bool OpenPopup(Models::PopupParamsPtr popupParams);
    // Shows the popup again with its last parameters.
    virtual bool RestorePopup(std::any info);
    virtual void Restore(std::any info);
    virtual void Open(Models::PopupParamsPtr popupParams);
    virtual void ClosePopup();
    // Hides the popup at once, without the closing animation.
    virtual void ClosePopupNow();
    virtual void CloseButtonClicked();
    virtual void OpeningAnimation();
    virtual void ClosingAnimation();

    void Close() override;

    // Drops the stored close callback.
    void CleanCloseCallback() { CloseCallback = nullptr; }

    static constexpr float OpeningSeconds = 0.3f;
    static constexpr float ClosingSeconds = 0.2f;
    static constexpr float ClosedScale = 0.3f;

protected:
    void SetCloseButtonVisibility(bool willBeOpened);
    // Hides the popup's object (the plain screen close, without animation).
    void HideContent() { ContentBase::Close(); }

private:
    CloseButtonSwitch _closeButtonSwitch;
};

}  // namespace TavloNavigation
