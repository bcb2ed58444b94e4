#pragma once
// The popup shown when this build is older than the service accepts: its button opens the store.

#include "engine/event/Event.h"
#include "navigation/PopupView.h"

namespace engine::ui {
class Button;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class UpdateRequiredPopup : public TavloNavigation::PopupView {
public:
    // Scene data: the button that leads to the store.
    engine::ui::Button* _okButton = nullptr;

    void OnOkButtonClicked();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken _okToken;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
