/*
 * Spreads one class-level belly state to the meters on screen: Show stores a changed state and
 * raises Shown, and each meter's Apply redraws its image and text. Awake subscribes and then
 * applies the stored state, so a late meter starts up to date.
 */
#include "game/screens/BellyMeter.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ClassState.h"

namespace Game::Scripts::UI {

void BellyMeter::Show(const BellyState& state) {
    if (state == _current)
        return;
    // Stored before raising, so a handler that reads Current() sees the new state.
    _current = state;
    Shown.Raise(state);
}

std::string BellyMeter::Text(const BellyState& state) {
    return fmt::format("{}/{}", state.calorie, state.capacity);
}

void BellyMeter::ResetClassState() {
    Shown.Clear();
    _current = {};
}

void BellyMeter::Awake() {
    _token = Shown.Add(this, &BellyMeter::Apply);
    Apply(_current);
}

void BellyMeter::OnDestroy() {
    Shown.Remove(_token);
}

void BellyMeter::Apply(const BellyState& state) {
    if (engine::ui::Image* fill = _fill.Get()) {
        // 12 of 20 fills 0.6; a capacity of 0 gives an empty bar instead of a division by zero.
        const float fraction = state.capacity > 0 ? static_cast<float>(state.calorie) / state.capacity : 0.0f;
        fill->SetFillAmount(std::clamp(fraction, 0.0f, 1.0f));
        fill->SetColor(state.full ? _fullColor : _color);
    }
    if (engine::ui::Text* label = _label.Get())
        label->SetText(Text(state));
}

}  // namespace Game::Scripts::UI

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration bellyMeterClassState{&Game::Scripts::UI::BellyMeter::ResetClassState};
}  // namespace
