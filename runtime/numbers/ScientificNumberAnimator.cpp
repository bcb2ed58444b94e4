/*
 * Moves a displayed number to a target over several frames. UpdateValue fixes the whole difference
 * once, then a routine hosted by the text adds a share of it after each frame and writes the
 * result through Formatter and SetText. The routine finishes by setting the exact target and
 * raising UpdateComplete, which runs the waiting callbacks.
 */
#include "runtime/numbers/ScientificNumberAnimator.h"

#include <memory>
#include <utility>

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "runtime/numbers/Extensions.h"

namespace TavloUtils {

ScientificFloatFormatter ScientificNumberAnimator::DefaultFormatter = Extensions::BeautifyFormatter(2);

ScientificNumberAnimator::ScientificNumberAnimator(engine::ui::Text* text, ScientificFloat value,
                                                   ScientificFloatFormatter formatter)
    : Behaviour(text), Value(std::move(value)), _text(text) {
    // Assigned before SetFormat, whose first Write would otherwise find no SetText and leave the
    // text unwritten.
    SetText = [ref = engine::Ref<engine::ui::Text>(text)](const std::string& s) {
        if (engine::ui::Text* live = ref.Get())
            live->SetText(s);
    };
    SetFormat(formatter ? std::move(formatter) : DefaultFormatter);
}

ScientificNumberAnimator::~ScientificNumberAnimator() {
    StopUpdate();
}

void ScientificNumberAnimator::StopUpdate() {
    if (engine::ui::Text* text = _text.Get(); text && _updateRoutine.Running())
        text->StopCoroutine(_updateRoutine);
    _updateRoutine = {};
}

void ScientificNumberAnimator::SetFormat(ScientificFloatFormatter formatter) {
    Formatter = std::move(formatter);
    Write();
}

void ScientificNumberAnimator::Write() {
    if (SetText && Formatter)
        SetText(Formatter(Value));
}

void ScientificNumberAnimator::UpdateValue(const ScientificFloat& to, float timer,
                                           std::function<void()> onComplete) {
    // Measured from the value as it stands, so an update that interrupts another continues from
    // the partly counted number.
    const ScientificFloat difference = to - Value;
    // One-shot: removes itself when it runs, so an interrupted update's handler waits for a later one.
    auto token = std::make_shared<engine::EventToken>();
    *token = UpdateComplete.Add([this, token, onComplete = std::move(onComplete)] {
        // The token sits behind a shared pointer because Add returns it only after this handler
        // has been built.
        UpdateComplete.Remove(*token);
        if (onComplete)
            onComplete();
    });
    StopUpdate();
    if (engine::ui::Text* text = _text.Get())
        _updateRoutine = text->StartCoroutine(UpdateRoutine(to, difference, timer));
}

engine::Routine ScientificNumberAnimator::UpdateRoutine(ScientificFloat to, ScientificFloat difference,
                                                        float timer) {
    const float total = timer;
    float remaining = timer;
    while (remaining > 0) {
        co_yield nullptr;
        const float dt = engine::Time::DeltaTime();
        remaining -= dt;
        // With a total of 0.5 and a frame of 0.1, a fifth of the difference is added. A timer of
        // zero or less skips the loop, so total is never a zero divisor.
        Value = Value + difference * ScientificFloat(dt / total);
        Write();
    }
    // The shares rarely sum to the exact difference, and the last frame can overshoot, so the
    // target is set outright.
    Value.SetPrefix(to.Prefix());
    Value.SetPower(to.Power());
    Write();
    // Cleared before the raise: a callback may call UpdateValue, and clearing afterwards would
    // wipe the handle of the update it started.
    _updateRoutine = {};
    UpdateComplete.Raise();
}

}  // namespace TavloUtils
