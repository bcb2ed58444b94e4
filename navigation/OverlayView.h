#pragma once
// The base of every overlay: a full-screen notice over everything else, opened and closed with a
// scale animation or at once, as its parameters ask.

#include <vector>

#include "navigation/ContentBase.h"
#include "navigation/Models/OverlayParams.h"
#include "navigation/ScreenParts.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace TavloNavigation {

class OverlayView : public ContentBase {
public:
    using ContentBase::Open;

    // Scene data: the close button and the decorations shown and hidden with it.
    engine::ui::Button* CloseButton = nullptr;
    std::vector<engine::GameObject*> _closeButtonElements;

    // The parameters of the current or last open.
    Models::OverlayParamsPtr OverlayParams;

    void OpenOverlay(Models::OverlayParamsPtr overlayParams);
    void CloseOverlay() { Close(); }

    virtual void Open(Models::OverlayParamsPtr overlayParams);
    virtual void CloseButtonClicked();
    virtual void SetCloseButtonVisibility(bool willBeOpened);

    void Close() override;

    static constexpr float OpeningSeconds = 0.3f;
    static constexpr float ClosingSeconds = 0.2f;
    static constexpr float ClosedScale = 0.3f;

protected:
    void HideContent() { ContentBase::Close(); }

private:
    bool AnimationEnabled() const { return !OverlayParams || OverlayParams->AnimationEnabled; }
    CloseButtonSwitch _closeButtonSwitch;
};

}  // namespace TavloNavigation
