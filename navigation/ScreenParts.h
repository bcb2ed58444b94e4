#pragma once
// Pieces popups and overlays share: the close button that is live only while the screen is fully
// open, and the scale animation that opens and closes them.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/tween/Ease.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace TavloNavigation {

class ContentBase;

class CloseButtonSwitch {
public:
    // Shows or hides the button and its decorations; a shown button calls `onClick`, a hidden one
    // calls nothing. Nothing happens without a button.
    void Set(engine::ui::Button* button, const std::vector<engine::GameObject*>& elements, bool visible,
             const std::function<void()>& onClick);

private:
    engine::Ref<engine::ui::Button> _listenedButton;
    std::optional<engine::EventToken> _token;
};

// Tweens the screen's scale to `scale` on all axes; `onDone` runs when the tween completes, unless
// the screen has been destroyed by then.
void AnimateScreenScale(ContentBase& screen, float scale, float seconds, engine::Ease ease,
                        std::function<void(ContentBase&)> onDone);

}  // namespace TavloNavigation
