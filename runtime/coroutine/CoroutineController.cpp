/*
 * Runs routines under string keys and tracks their handles. StartCoroutine resolves the key,
 * settles a clash with a tracked one and passes on to Register, which starts and stores the handle
 * and raises CoroutineStarted. A handle's end arrives at OnCoroutineFinished, which releases the
 * key and then raises CoroutineFinished with a flag telling a stop from a natural end. The DoAfter
 * methods wrap an action in a waiting routine, which goes untracked to the worker when no key is
 * given.
 */
#include "runtime/coroutine/CoroutineController.h"

#include <memory>
#include <utility>

#include "engine/core/ClassState.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/routine/YieldWait.h"
#include "runtime/coroutine/CoroutineWorker.h"

namespace TavloCoroutine {

CoroutineController::TrackedMap& CoroutineController::Tracked() {
    // Built on first use, so it exists even for a caller that runs during static initialization.
    static TrackedMap coroutines;
    return coroutines;
}

namespace {

// Nodes of released keys, for the keys registered next; a few are enough for the routines that
// come and go together.
std::vector<CoroutineController::TrackedMap::node_type>& SpareNodes() {
    static std::vector<CoroutineController::TrackedMap::node_type> spare;
    return spare;
}
constexpr std::size_t kSpareNodes = 32;

}  // namespace

// Takes the map node out whole so that Register can reuse its allocation. The key is gone from the
// map before the handle is let go, and the reset keeps a spare node from holding an ended routine
// alive. With 32 spares already kept, the node is freed on return. The iterator must not be used
// afterwards.
void CoroutineController::Forget(TrackedMap::iterator entry) {
    auto node = Tracked().extract(entry);
    node.mapped().reset();
    if (SpareNodes().size() < kSpareNodes)
        SpareNodes().push_back(std::move(node));
}

const CoroutineController::TrackedMap& CoroutineController::Coroutines() {
    return Tracked();
}

TavloLog::TavLog& CoroutineController::Log() {
    static TavloLog::TavLog log("CoroutineController", TavloLog::DebugLevels::Warning);
    return log;
}

// Routines of one kind share this key, so two of them can be tracked side by side only if at least
// one is given a key of its own.
std::string CoroutineController::GeneratedKey(const engine::Routine& routine) {
    return std::string(routine.Kind());
}

TavCoroutinePtr CoroutineController::StartCoroutine(engine::Routine routine, bool overrideIfExists,
                                                    Callback onFinished) {
    return StartCoroutine(std::move(routine), Key{}, overrideIfExists, std::move(onFinished));
}

TavCoroutinePtr CoroutineController::StartCoroutine(engine::Routine routine, const char* key,
                                                    bool overrideIfExists, Callback onFinished) {
    // A null pointer counts as no key; building a string from it would be undefined behaviour.
    return StartCoroutine(std::move(routine), key ? Key(key) : Key{}, overrideIfExists,
                          std::move(onFinished));
}

TavCoroutinePtr CoroutineController::StartCoroutine(engine::Routine routine, Key key, bool overrideIfExists,
                                                    Callback onFinished) {
    // Resolved while the routine is still here to be asked for its kind, as it is moved away
    // below. If a kind is already tracked and started again without a key, the second call gets
    // null and the first routine runs on, unless overriding was asked for.
    std::string resolved = key ? std::move(*key) : GeneratedKey(routine);
    if (Tracked().contains(resolved)) {
        if (!overrideIfExists) {
            Log().Error(
                "Coroutine ALREADY exists! Key: " + resolved +
                "\nHint: You can override it or if you want multiple instances then give this coroutine "
                "a key!");
            return nullptr;
        }
        Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + resolved);
        // The old routine has to give up the key first, because Register throws on one that is
        // still tracked.
        StopCoroutine(resolved);
    }
    return Register(resolved, std::move(routine), std::move(onFinished));
}

TavCoroutinePtr CoroutineController::Register(const std::string& key, engine::Routine routine,
                                              Callback onFinished) {
    // Two handles under one key would leave the dictionary pointing at the wrong routine once either
    // ends, so a key that is still tracked is a caller's mistake reported before anything starts.
    if (Tracked().contains(key)) {
        throw engine::ArgumentError("An item with the same key has already been added. Key: " + key);
    }
    if (Log().Shows(TavloLog::DebugLevels::Debug))
        Log().Debug("Coroutine will be started. Key: " + key);
    auto coroutine = std::make_shared<TavCoroutine>(key, std::move(routine), std::move(onFinished));
    // Its end releases the key before anyone else listening to the handle hears of it.
    coroutine->_onEnd = &CoroutineController::OnCoroutineFinished;
    coroutine->Start();
    if (auto& spare = SpareNodes(); !spare.empty()) {
        auto node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        node.mapped() = coroutine;
        // A failed node insert leaves the existing entry as it was, so the handle is assigned to
        // it, with the same result as operator[] in the other branch.
        if (auto placed = Tracked().insert(std::move(node)); !placed.inserted)
            placed.position->second = coroutine;
    } else {
        Tracked()[key] = coroutine;
    }
    CoroutineStarted.Raise(coroutine);
    return coroutine;
}

void CoroutineController::StopCoroutine(std::string_view key) {
    auto& tracked = Tracked();
    auto it = tracked.find(key);
    if (it == tracked.end()) {
        Log().Error("Coroutine does NOT exist! Key: " + std::string(key));
        return;
    }
    // Copied out of the map, so the handle outlives its entry and can still be passed to the
    // event.
    TavCoroutinePtr coroutine = it->second;
    coroutine->Stop();
    Forget(it);
    CoroutineFinished.Raise(coroutine, true);
    if (Log().Shows(TavloLog::DebugLevels::Debug))
        Log().Debug("Coroutine is STOPPED! Key: " + std::string(key));
}

// Stops whatever is tracked under the routine's kind, not this particular instance. A routine
// started under a key of its own is not found this way.
void CoroutineController::StopCoroutine(const engine::Routine& routine) {
    if (!routine.Valid())
        return;
    StopCoroutine(GeneratedKey(routine));
}

bool CoroutineController::IsCoroutineRunning(std::string_view key) {
    auto& tracked = Tracked();
    auto it = tracked.find(key);
    return it != tracked.end() && it->second->Running();
}

bool CoroutineController::IsCoroutineRunning(const engine::Routine& routine) {
    return IsCoroutineRunning(GeneratedKey(routine));
}

void CoroutineController::OnCoroutineFinished(const TavCoroutinePtr& coroutine, bool isStopped) {
    auto& tracked = Tracked();
    auto it = tracked.find(coroutine->Key());
    // Comparing the handle as well as the key matters after an override: the key may already
    // belong to a newer routine, which the end of the old one must not release.
    const bool ownsKey = it != tracked.end() && it->second == coroutine;
    if (isStopped) {
        // A stop through the controller has already released the key and raised the event. A handle
        // stopped directly has not: release its key now so it does not stay tracked forever.
        if (ownsKey) {
            Forget(it);
            CoroutineFinished.Raise(coroutine, true);
        }
        return;
    }
    if (!ownsKey) {
        Log().Error("Coroutine does NOT exist! Key: " + coroutine->Key());
        return;
    }
    Forget(it);
    CoroutineFinished.Raise(coroutine, false);
}

// Drops the handles without stopping them or raising CoroutineFinished. Subscribers stay, whereas
// Reset removes them too.
void CoroutineController::ForgetHostedRoutines() {
    Tracked().clear();
}

void CoroutineController::Reset() {
    Tracked().clear();
    CoroutineStarted.Clear();
    CoroutineFinished.Clear();
}

engine::Routine CoroutineController::TimedWaitRoutine(float time, Action action) {
    co_yield engine::WaitForSeconds{time};
    if (action)
        action();
}

engine::Routine CoroutineController::RealtimeWaitRoutine(float time, Action action) {
    co_yield engine::WaitForSecondsRealtime{time};
    if (action)
        action();
}

engine::Routine CoroutineController::ConditionWaitRoutine(Predicate predicate, Action action) {
    NOMFARE_YIELD_WAIT(engine::WaitUntil{std::move(predicate)});
    if (action)
        action();
}

void CoroutineController::DoAfterGivenTime(float time, Action actionToInvoke, Key key, bool overrideIfExists,
                                           bool ignoreTimeScale) {
    // Only the chosen branch is evaluated, so the action is moved once.
    engine::Routine wait = ignoreTimeScale ? RealtimeWaitRoutine(time, std::move(actionToInvoke))
                                           : TimedWaitRoutine(time, std::move(actionToInvoke));
    if (key) {
        // If the key is taken and overriding is off, the new action is dropped: StartCoroutine
        // logs an error and its null result is not passed on.
        StartCoroutine(std::move(wait), std::move(key), overrideIfExists);
    } else {
        // Without a key there is no entry to stop or query, and any number of such waits can run
        // at once.
        CoroutineWorker::Instance()->StartCoroutine(std::move(wait));
    }
}

void CoroutineController::DoAfterCondition(Predicate predicate, Action actionToInvoke, Key key) {
    engine::Routine wait = ConditionWaitRoutine(std::move(predicate), std::move(actionToInvoke));
    if (key) {
        // Goes straight to Register, so a key that is still tracked throws ArgumentError here
        // instead of being logged or overridden.
        Register(*key, std::move(wait), {});
    } else {
        CoroutineWorker::Instance()->StartCoroutine(std::move(wait));
    }
}

void CoroutineController::DoAfterFixedUpdate(Action actionToInvoke, Key key, bool ignoreTimeScale) {
    // The step is read once, at the call, and used as a plain waiting time: with a step of 0.02
    // the action follows a wait of 0.02 seconds. A key that is still tracked throws, as in
    // DoAfterCondition.
    const float step = engine::Time::FixedDeltaTime();
    engine::Routine wait = ignoreTimeScale ? RealtimeWaitRoutine(step, std::move(actionToInvoke))
                                           : TimedWaitRoutine(step, std::move(actionToInvoke));
    if (key) {
        Register(*key, std::move(wait), {});
    } else {
        CoroutineWorker::Instance()->StartCoroutine(std::move(wait));
    }
}

}  // namespace TavloCoroutine

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration coroutineControllerClassState{
    &TavloCoroutine::CoroutineController::Reset};
}  // namespace
