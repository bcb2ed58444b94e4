#pragma once
// Convenience forms of the scheduler, written on the routine (or the action) they act on.

#include <optional>
#include <string>
#include <utility>

#include "runtime/coroutine/CoroutineController.h"

namespace TavloCoroutine {

class EnumeratorExtensions {
public:
    EnumeratorExtensions() = delete;

    static TavCoroutinePtr StartCoroutine(engine::Routine routine, bool overrideIfExists = false,
                                          CoroutineController::Callback onFinished = {}) {
        return CoroutineController::StartCoroutine(std::move(routine), overrideIfExists,
                                                   std::move(onFinished));
    }
    static TavCoroutinePtr StartCoroutine(engine::Routine routine, CoroutineController::Key key,
                                          bool overrideIfExists = false,
                                          CoroutineController::Callback onFinished = {}) {
        return CoroutineController::StartCoroutine(std::move(routine), std::move(key), overrideIfExists,
                                                   std::move(onFinished));
    }
    static TavCoroutinePtr StartCoroutine(engine::Routine routine, const char* key,
                                          bool overrideIfExists = false,
                                          CoroutineController::Callback onFinished = {}) {
        return CoroutineController::StartCoroutine(std::move(routine), key, overrideIfExists,
                                                   std::move(onFinished));
    }
    static void StopCoroutine(const engine::Routine& routine) { CoroutineController::StopCoroutine(routine); }
    // Stops by key; the routine only names the receiver and is not consulted.
    static void StopCoroutine(const engine::Routine& routine, std::string_view key) {
        (void)routine;
        CoroutineController::StopCoroutine(key);
    }
};

class ActionExtensions {
public:
    ActionExtensions() = delete;

    // After `time` seconds of real time; with a key, an existing wait under it is kept (no override).
    static void DoAfterGivenTime(CoroutineController::Action action, float time,
                                 CoroutineController::Key key = std::nullopt) {
        CoroutineController::DoAfterGivenTime(time, std::move(action), std::move(key), false, true);
    }
};

}  // namespace TavloCoroutine
