#pragma once
// The consent notice: a text with tappable links (the privacy and terms pages) and an OK button.
// A tap on a link opens its address in the browser; which addresses is content of the text.

#include "engine/ui/PointerEvents.h"
#include "navigation/OverlayView.h"

namespace engine::ui {
class Text;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class ConsentOverlay : public TavloNavigation::OverlayView, public engine::ui::IPointerClickHandler {
public:
    // Scene data: a rich text whose <link="…"> runs are the links.
    engine::ui::Text* _linkText = nullptr;

    void OnPointerClick(engine::ui::PointerEventData& data) override;
    void OnOkButtonClicked();
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
