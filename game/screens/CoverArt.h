#pragma once
// The picture on the cover that hides a level swap: the game's mark and the level about to start
// over the warm backdrop of the loading screen, so a swap reads as part of the game rather than a
// blank screen. The cover's own image carries the fade; the art follows its alpha every frame and
// writes the level each time the cover shows.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::UI {

class CoverArt : public engine::Component {
public:
    // Scene wiring: the fading cover image, the group over the art and the level caption.
    engine::Ref<engine::ui::Image> _cover;
    engine::Ref<engine::ui::CanvasGroup> _group;
    engine::Ref<engine::ui::Text> _levelText;

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Follow();

    int _shownLevel = 0;
};

}  // namespace Game::Scripts::UI
