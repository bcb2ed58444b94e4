#pragma once
// Counts a number shown in a text towards a new value over time, writing the formatted value each
// frame. The counting routine runs on the text component, so it ends with it.

#include <functional>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "runtime/numbers/ScientificFloat.h"
#include "runtime/numbers/ScientificFloatFormatter.h"

namespace engine::ui {
class Text;
}

namespace TavloUtils {

class ScientificNumberAnimator {
public:
    // Beautify with two decimal places.
    static ScientificFloatFormatter DefaultFormatter;

    ScientificNumberAnimator(engine::ui::Text* text, ScientificFloat value,
                             ScientificFloatFormatter formatter = {});
    // A running count refers to its animator, which therefore neither copies nor outlives it.
    ScientificNumberAnimator(const ScientificNumberAnimator&) = delete;
    ScientificNumberAnimator& operator=(const ScientificNumberAnimator&) = delete;
    ~ScientificNumberAnimator();

    engine::ui::Text* Behaviour;
    std::function<void(const std::string&)> SetText;
    ScientificFloatFormatter Formatter;
    ScientificFloat Value;
    engine::Event<> UpdateComplete;

    // Stores the formatter and writes the current value with it.
    void SetFormat(ScientificFloatFormatter formatter);
    ScientificFloat GetValue() const { return Value; }
    // Counts to `to` over `timer` seconds of game time; `onComplete` runs when an update completes
    // (this one, or a later one that interrupts it).
    void UpdateValue(const ScientificFloat& to, float timer = 0.5f, std::function<void()> onComplete = {});
    void Dispose() { UpdateComplete.Raise(); }

private:
    engine::Routine UpdateRoutine(ScientificFloat to, ScientificFloat difference, float timer);
    void Write();

    void StopUpdate();

    engine::Ref<engine::ui::Text> _text;
    engine::RoutineHandle _updateRoutine;
};

}  // namespace TavloUtils
