#pragma once
// A one-line notification that pulses on the HUD for two seconds ("I'm Full", "It's so big!!").
// One per scene; a call while a message is still showing is dropped.

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "runtime/singleton/SingletonBehaviour.h"

namespace Game::Scripts::UI {

class UiNotification : public TavloUtils::SingletonBehaviour<UiNotification> {
public:
    // Scene wiring: the text and the alternative place near the bottom of the screen.
    engine::Ref<engine::ui::Text> _txtNotification;
    engine::Ref<engine::Transform> _bottomTransform;

    // Shows `text` on the scene's notification, at the top unless `showAtBottom`.
    static void Show(const std::string& text, bool showAtBottom);
    void ShowNotification(const std::string& text, bool showAtBottom);

    bool CanAnimate() const { return _canAnimate; }

protected:
    void OnAwake() override;

private:
    bool _canAnimate = true;
    // The text's place at the top: its anchored position for a UI element, else its world position.
    glm::vec3 _initialTextPosition{0.0f};
};

}  // namespace Game::Scripts::UI
