#include "game/input/SystemCursor.h"

#include "engine/core/ClassState.h"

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

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration systemCursorClassState{
    &Game::Scripts::Helpers::SystemCursor::ResetClassState};
}  // namespace
