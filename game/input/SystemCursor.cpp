/*
 * Stores the requested visibility before passing it to the installed handler.
 */
#include "game/input/SystemCursor.h"

namespace Game::Scripts::Helpers {

void SystemCursor::SetVisible(bool visible) {
    _visible = visible;
    if (_handler)
        _handler(visible);
}

}  // namespace Game::Scripts::Helpers
