#pragma once
// The "no adverts" purchase button as placed on a screen: which purchase it stands for, its button
// and its content. Its purchase flow belongs to the store screens; the element itself only holds
// the references.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Game::Scripts::UI {

class NoAdsButtonElement : public engine::Component {
public:
    std::string _purchaseID = "noads";
    engine::Ref<engine::ui::Button> _button;
    engine::Ref<engine::GameObject> _content;
};

}  // namespace Game::Scripts::UI
