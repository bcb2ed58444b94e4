#include "game/input/SystemCursor.h"

namespace Game::Scripts::Helpers {

void SystemCursor::SetVisible(bool visible) {
    _visible = visible;
    if (_handler)
        _handler(visible);
}

void SystemCursor::ResetClassState() {
    _visible = true;
    _handler = {};
}

}  // namespace Game::Scripts::Helpers
