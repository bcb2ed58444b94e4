/*
 * Ties the button to the store page for the popup's lifetime; a click does not close the popup.
 */
#include "game/common/UpdateRequiredPopup.h"

#include "engine/ui/Button.h"
#include "gm/core/TavGm.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

void UpdateRequiredPopup::Awake() {
    if (_okButton)
        _okToken = _okButton->OnClick.Add([this] { OnOkButtonClicked(); });
}

void UpdateRequiredPopup::OnDestroy() {
    // The handler captures this, so it must be gone before the popup is.
    if (_okButton && _okToken)
        _okButton->OnClick.Remove(_okToken);
}

void UpdateRequiredPopup::OnOkButtonClicked() {
    TavloGM::TavGm::OpenStorePage();
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
