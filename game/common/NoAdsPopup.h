#pragma once
// The popup that offers removing adverts; purchases are not part of this program, so it only
// opens and closes.

#include "navigation/PopupView.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class NoAdsPopup : public TavloNavigation::PopupView {
public:
    // Scene data.
    engine::ui::Button* _purchaseNoAdsButton = nullptr;
    engine::GameObject* _noAdsElement = nullptr;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
