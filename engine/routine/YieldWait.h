#pragma once
// NOMFARE_YIELD_WAIT(wait): yields a wait from a frame routine through a named local of the
// routine instead of a temporary of the co_yield expression. g++ 12 destroys a temporary with a
// non-trivial destructor in a co_yield operand twice, which frees the captures of a callable it
// owns twice. So every wait that owns a callable (WaitUntil, WaitWhile, a wait a function
// returns) is yielded with it:
//   NOMFARE_YIELD_WAIT(engine::WaitUntil{[answer] { return answer->Done(); }});
//   NOMFARE_YIELD_WAIT(tween.WaitForCompletion());
// Waits without a callable (nullptr, WaitForSeconds, WaitForFixedUpdate, a nested routine) are
// yielded directly. It has to be a macro: only a local of the routine's own frame lives across
// the suspension, and a helper function cannot yield on the routine's behalf.

#include <utility>

#include "engine/routine/Routine.h"

// The operand may hold commas (a lambda's captures), hence the variadic form.
#define NOMFARE_YIELD_WAIT(...)                  \
    do {                                         \
        auto nomfareYieldedWait_ = __VA_ARGS__;  \
        co_yield std::move(nomfareYieldedWait_); \
    } while (false)
