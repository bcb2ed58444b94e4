#pragma once
// The system-wide scheduler of frame routines. Every routine runs on the one persistent host
// (CoroutineWorker), so it survives scene loads and the component that started it; tracked routines
// are kept under string keys to be queried, stopped and replaced; and shortcuts run an action after
// a time, a condition or one physics step's duration.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "runtime/coroutine/TavCoroutine.h"
#include "runtime/log/TavLog.h"

namespace TavloCoroutine {

class CoroutineController {
public:
    using Callback = TavCoroutine::CallbackType;
    using Action = std::function<void()>;
    using Predicate = std::function<bool()>;
    using Key = std::optional<std::string>;

    CoroutineController() = delete;

    // Raised after a tracked routine has been registered.
    static inline engine::Event<TavCoroutinePtr> CoroutineStarted;
    // Raised when a tracked routine is stopped (true, at once) or ends by itself (false).
    static inline engine::Event<TavCoroutinePtr, bool> CoroutineFinished;

    // Keys are looked up as they are given (a string view or a literal), without a string made
    // for each query.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using TrackedMap = std::unordered_map<std::string, TavCoroutinePtr, KeyHash, std::equal_to<>>;

    // The tracked routines by key; a key is present from registration until stop or natural end.
    static const TrackedMap& Coroutines();
    // The scheduler's logger, "CoroutineController" at threshold Warning.
    static TavloLog::TavLog& Log();

    // The key a routine is tracked under when none is given: the signature of the function that
    // produced it, so every routine of one kind shares a key and kinds differ. Empty for no routine.
    static std::string GeneratedKey(const engine::Routine& routine);

    // Tracked start under the routine's generated key. With a key already tracked the start is
    // refused (logged) unless overrideIfExists, which stops the tracked one first. Returns the handle,
    // or null when refused.
    static TavCoroutinePtr StartCoroutine(engine::Routine routine, bool overrideIfExists = false,
                                          Callback onFinished = {});
    // Tracked start under `key`; no key means the generated key.
    static TavCoroutinePtr StartCoroutine(engine::Routine routine, Key key, bool overrideIfExists = false,
                                          Callback onFinished = {});
    // Keeps a string literal key from binding to the bool overload.
    static TavCoroutinePtr StartCoroutine(engine::Routine routine, const char* key,
                                          bool overrideIfExists = false, Callback onFinished = {});

    // Stops by key: the key is released and CoroutineFinished(true) raised at once; the starter's
    // callback follows at the routine's next resumption.
    static void StopCoroutine(std::string_view key);
    // Stops whatever routine of this kind is tracked under its generated key; nothing for no routine.
    static void StopCoroutine(const engine::Routine& routine);

    static bool IsCoroutineRunning(std::string_view key);
    static bool IsCoroutineRunning(const engine::Routine& routine);

    // Runs the action once after `time` seconds, of real time when ignoreTimeScale, else of scaled
    // game time. With a key it is a tracked start (existence check and override apply); without one
    // it runs untracked and cannot be queried or stopped.
    static void DoAfterGivenTime(float time, Action actionToInvoke, Key key = std::nullopt,
                                 bool overrideIfExists = false, bool ignoreTimeScale = true);
    // Runs the action once as soon as the predicate holds (tested once per frame).
    static void DoAfterCondition(Predicate predicate, Action actionToInvoke, Key key = std::nullopt);
    // Runs the action once after a wait of one fixed physics step, its length read now.
    static void DoAfterFixedUpdate(Action actionToInvoke, Key key = std::nullopt,
                                   bool ignoreTimeScale = true);

    // Forgets every tracked routine and every event subscriber without stopping or notifying anything.
    // For tests, which start each case from a fresh world.
    static void Reset();

private:
    friend class CoroutineWorker;
    static TrackedMap& Tracked();
    // Drops a tracked entry, keeping its node (and its key's room) for the next registration.
    static void Forget(TrackedMap::iterator entry);
    // Registers and starts a handle under `key` without the existence check.
    static TavCoroutinePtr Register(const std::string& key, engine::Routine routine, Callback onFinished);
    static void OnCoroutineFinished(const TavCoroutinePtr& coroutine, bool isStopped);
    // The host is gone and every routine on it ended silently: drop their keys.
    static void ForgetHostedRoutines();

    static engine::Routine TimedWaitRoutine(float time, Action action);
    static engine::Routine RealtimeWaitRoutine(float time, Action action);
    static engine::Routine ConditionWaitRoutine(Predicate predicate, Action action);
};

}  // namespace TavloCoroutine
