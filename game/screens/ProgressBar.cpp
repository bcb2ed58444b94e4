/*
 * Passes progress from class-level calls to the bars through static events. Each bar subscribes in
 * Awake and unsubscribes in OnDestroy. Progress is forwarded without being stored, while the
 * unlock fraction is kept so that a new bar can place its mark at once.
 */
#include "game/screens/ProgressBar.h"

#include <algorithm>

#include "engine/core/ClassState.h"

#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Game::Scripts::UI {

void ProgressBar::SetProgress(float value) {
    if (_initialized) {
        ProgressSet.Raise(value);
        return;
    }
    // No bar is listening yet, so the value waits in a one-shot handler. It removes itself when
    // run, or a later bar's Awake would send the old value again.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, value] {
        Initialized.Remove(*token);
        ProgressSet.Raise(value);
    });
}

void ProgressBar::SetUnlockFraction(float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction == _unlockFraction)
        return;
    _unlockFraction = fraction;
    UnlockFractionSet.Raise();
}

// Clearing the events also drops values still waiting for a first bar. The fraction must match its
// initial value in the header.
void ProgressBar::ResetClassState() {
    ProgressSet.Clear();
    Initialized.Clear();
    UnlockFractionSet.Clear();
    _initialized = false;
    _unlockFraction = 0.8f;
}

void ProgressBar::Awake() {
    _token = ProgressSet.Add(this, &ProgressBar::OnProgressSet);
    _markToken = UnlockFractionSet.Add(this, &ProgressBar::PlaceUnlockMark);
    PlaceUnlockMark();
    _initialized = true;
    // Raised last, when this bar is already subscribed, so that waiting values reach it.
    Initialized.Raise();
}

void ProgressBar::OnDestroy() {
    ProgressSet.Remove(_token);
    UnlockFractionSet.Remove(_markToken);
}

void ProgressBar::PlaceUnlockMark() {
    if (engine::ui::RectTransform* mark = _unlockMark.Get()) {
        // Both anchors share one x, so the mark stands at that share of the parent's width: 0.8 is
        // 80 percent across.
        mark->SetAnchors({_unlockFraction, 0}, {_unlockFraction, 1});
        mark->SetAnchoredPosition({0, 0});
    }
}

void ProgressBar::OnProgressSet(float value) {
    fmt::memory_buffer line;  // on the stack: the bar moves with every item swallowed
    fmt::format_to(std::back_inserter(line), "OnProgressSet{}", value);
    _log.Debug(std::string_view(line.data(), line.size()));
    if (engine::ui::Image* fill = _progressFill.Get())
        fill->SetFillAmount(value);
    if (engine::ui::Text* text = _percentage.Get())
        text->SetText("%" + std::to_string(static_cast<int>(value * 100.0f)));
}

}  // namespace Game::Scripts::UI

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration progressBarClassState{
    &Game::Scripts::UI::ProgressBar::ResetClassState};
}  // namespace
