#include "game/common/ConsentOverlay.h"

#include "engine/platform/Application.h"
#include "engine/ui/Text.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

void ConsentOverlay::OnPointerClick(engine::ui::PointerEventData& data) {
    if (!_linkText)
        return;
    // The platform opens only http and https addresses: a link in the text cannot start anything else.
    if (auto link = _linkText->LinkAt(data.position))
        engine::Application::OpenURL(*link);
}

void ConsentOverlay::OnOkButtonClicked() {}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
