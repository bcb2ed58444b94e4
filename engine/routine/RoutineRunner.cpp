/*
 * Keeps started routines in an ordered list of entries and resumes each in the loop phase its last
 * yield asked for. Start runs a routine to its first yield; from then on Ready tests its wait,
 * Advance steps it, Accept turns the yielded value into the next wait, and Finish frees it once it
 * has ended. Stopping just clears a flag in the state shared with the handles, and the freeing
 * follows later. _depth counts the steps and passes in progress, so that Compact rearranges the
 * list when none is under way.
 */
#include "engine/routine/RoutineRunner.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"

namespace engine {

// Shared by the entry, its handles and the routines waiting for it. Handles point here and not at
// the entry, so an entry can be recycled while old handles still read their own routine as ended.
struct RoutineHandle::State {
    bool running = true;
    bool stopRequested = false;
};

bool RoutineHandle::Running() const {
    return _state && _state->running;
}

RoutineRunner::RoutineRunner() {
    _entries.reserve(64);
}
RoutineRunner::~RoutineRunner() {
    StopEverything();
}

// An empty routine gives a handle that is Valid but not Running, so waiting on it lasts no longer
// than the next frame phase.
RoutineHandle RoutineRunner::Start(Routine routine, const void* owner, std::weak_ptr<const void> alive) {
    if (!routine.Valid()) {
        auto state = std::make_shared<RoutineHandle::State>();
        state->running = false;
        return RoutineHandle(state);
    }
    std::unique_ptr<Entry> entry;
    if (!_spare.empty()) {
        entry = std::move(_spare.back());
        _spare.pop_back();
    } else {
        entry = std::make_unique<Entry>();
    }
    // A spare entry keeps the state of its last routine (see Compact); once no handle or waiting
    // routine holds it any more it serves the next routine.
    if (entry->state && entry->state.use_count() == 1) {
        *entry->state = RoutineHandle::State{};
    } else {
        entry->state = std::make_shared<RoutineHandle::State>();
    }
    std::shared_ptr<RoutineHandle::State> state = entry->state;
    entry->routine = std::move(routine);
    entry->owner = owner;
    // An empty weak_ptr also reports expired, so this flag tells "nothing to watch" from "gone
    // since". It is read before the move below, which empties alive.
    entry->watchAlive = !alive.expired();
    entry->alive = std::move(alive);
    entry->wait = WaitKind::NextFrame;
    // Taken before the pointer moves into the list. The routine's first step may start others and
    // grow _entries, which moves the pointers but not the Entry itself.
    Entry& ref = *entry;
    _entries.push_back(std::move(entry));
    if (!Advance(ref))
        Finish(ref);
    return RoutineHandle(state);
}

// The frame is not destroyed here, because a routine may stop itself and its frame must outlive
// the running step. Advance notices the flag after such a step; otherwise the next pass of
// whichever phase finishes the routine.
void RoutineRunner::Stop(const RoutineHandle& handle) {
    if (!handle._state || !handle._state->running)
        return;
    handle._state->stopRequested = true;
    handle._state->running = false;
}

// Nested routines inherit the owner and end with it. A null owner matches the routines started
// without one.
void RoutineRunner::StopAll(const void* owner) {
    for (auto& entry : _entries) {
        if (entry && entry->state && entry->owner == owner && entry->state->running) {
            entry->state->stopRequested = true;
            entry->state->running = false;
        }
    }
}

void RoutineRunner::StopEverything() {
    for (auto& entry : _entries) {
        if (entry && entry->state) {
            entry->state->stopRequested = true;
            entry->state->running = false;
        }
    }
    // During a step or pass the list must keep its indices, so the outermost StepPhase compacts
    // instead.
    if (_depth == 0)
        Compact();
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(std::count_if(
        _entries.begin(), _entries.end(), [](const auto& e) { return e && e->state && e->state->running; }));
}

bool RoutineRunner::Ready(Entry& entry, WaitKind phase) const {
    switch (entry.wait) {
        case WaitKind::NextFrame:
            return phase == WaitKind::NextFrame;
        case WaitKind::Scaled:
            return phase == WaitKind::NextFrame && _scaledNow >= entry.until;
        case WaitKind::Realtime:
            return phase == WaitKind::NextFrame && _realNow >= entry.until;
        case WaitKind::Until:
            // Without a predicate this wait does not end by itself, while WaitWhile without one
            // ends at the next frame phase.
            return phase == WaitKind::NextFrame && entry.predicate && entry.predicate();
        case WaitKind::While:
            return phase == WaitKind::NextFrame && !(entry.predicate && entry.predicate());
        case WaitKind::Fixed:
            return phase == WaitKind::Fixed;
        case WaitKind::EndOfFrame:
            return phase == WaitKind::EndOfFrame;
        case WaitKind::Routine: {
            if (phase != WaitKind::NextFrame)
                return false;
            // The pointer is type-erased, so whoever fills WaitForRoutine::state must put a
            // RoutineHandle::State there. Null counts as already finished.
            auto* awaited = static_cast<const RoutineHandle::State*>(entry.awaited.get());
            return !awaited || !awaited->running;
        }
    }
    return false;
}

void RoutineRunner::Accept(Entry& entry, YieldInstruction&& instruction) {
    // Clears the previous wait first, so that its captures are released and a routine awaited
    // earlier is no longer taken for an owned child.
    entry.predicate = nullptr;
    entry.awaited.reset();
    entry.ownsAwaited = false;
    std::visit(
        [&](auto&& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                entry.wait = WaitKind::NextFrame;
            } else if constexpr (std::is_same_v<T, WaitForSeconds>) {
                entry.wait = WaitKind::Scaled;
                // With the scaled clock at 10.0, a wait of 1.5 gives 11.5, and the first frame
                // phase whose clock has reached 11.5 resumes the routine.
                entry.until = _scaledNow + value.seconds;
            } else if constexpr (std::is_same_v<T, WaitForSecondsRealtime>) {
                entry.wait = WaitKind::Realtime;
                entry.until = _realNow + value.seconds;
            } else if constexpr (std::is_same_v<T, WaitUntil>) {
                entry.wait = WaitKind::Until;
                entry.predicate = std::move(value.predicate);
            } else if constexpr (std::is_same_v<T, WaitWhile>) {
                entry.wait = WaitKind::While;
                entry.predicate = std::move(value.predicate);
            } else if constexpr (std::is_same_v<T, WaitForFixedUpdate>) {
                entry.wait = WaitKind::Fixed;
            } else if constexpr (std::is_same_v<T, WaitForEndOfFrame>) {
                entry.wait = WaitKind::EndOfFrame;
            } else if constexpr (std::is_same_v<T, NestedRoutine>) {
                entry.wait = WaitKind::Routine;
                if (value.routine && value.routine->Valid()) {
                    // The child takes its first step inside this call and lands behind its parent
                    // in the list. A pass therefore tests the parent first, and a child ending in
                    // one frame phase releases it in the next.
                    auto child = Start(std::move(*value.routine), entry.owner, entry.alive);
                    entry.awaited = child._state;
                    entry.ownsAwaited = true;
                }
            } else if constexpr (std::is_same_v<T, WaitForRoutine>) {
                entry.wait = WaitKind::Routine;
                // ownsAwaited stays false, so ending the waiter leaves the awaited routine
                // running.
                entry.awaited = value.state;
            }
        },
        std::move(instruction));
}

bool RoutineRunner::Advance(Entry& entry) {
    if (!entry.state->running)
        return false;
    if (entry.watchAlive && entry.alive.expired())
        return false;
    ++_depth;
    // Lets StepPhase skip this routine if its body steps the runner again: a coroutine that is
    // already running must not be resumed.
    entry.stepping = true;
    bool yielded = false;
    try {
        yielded = entry.routine.MoveNext();
    } catch (const std::exception& error) {
        Log::Exception(std::string("Routine failed: ") + error.what());
    } catch (...) {
        Log::Exception("Routine failed with an unknown error");
    }
    entry.stepping = false;
    --_depth;
    if (!yielded)
        return false;
    // The body may have stopped its own routine before yielding; the yielded wait is then dropped
    // and a nested routine in it never starts.
    if (!entry.state->running)
        return false;
    // Pointer stability: Accept may start a nested routine, which appends to _entries; entries are
    // held by unique_ptr so `entry` stays valid.
    Accept(entry, entry.routine.TakeCurrent());
    return true;
}

void RoutineRunner::Finish(Entry& entry) {
    if (entry.state)
        entry.state->running = false;
    // A nested routine lives only as part of the routine that yielded it.
    if (entry.ownsAwaited && entry.awaited) {
        // The child is just marked as ended; its own entry is finished by a pass, which marks its
        // children in turn.
        auto* child =
            const_cast<RoutineHandle::State*>(static_cast<const RoutineHandle::State*>(entry.awaited.get()));
        child->running = false;
        child->stopRequested = true;
    }
    entry.ownsAwaited = false;
    entry.routine.Reset();
    entry.predicate = nullptr;
    entry.awaited.reset();
}

void RoutineRunner::StepPhase(WaitKind phase) {
    ++_depth;
    // Routines started during the pass have had their first step in Start, so they lie beyond this
    // count and wait for the next pass.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = _entries[i].get();
        if (!entry || !entry->routine.Valid() || entry->stepping)
            continue;
        if (!entry->state->running || (entry->watchAlive && entry->alive.expired())) {
            Finish(*entry);
            continue;
        }
        if (!Ready(*entry, phase))
            continue;
        if (!Advance(*entry))
            Finish(*entry);
    }
    --_depth;
    if (_depth == 0)
        Compact();
}

void RoutineRunner::Compact() {
    // In place and in order: tidying up after finished routines allocates nothing (a stable
    // partition would take a scratch buffer every time).
    _spare.reserve(_entries.capacity());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        auto& entry = _entries[i];
        // A stopped routine that still holds its frame is kept until a pass finishes it. From A
        // live, B ended, C live, C moves to slot 1, B becomes spare and two entries remain.
        if (entry && entry->routine.Valid()) {
            if (kept != i)
                _entries[kept] = std::move(entry);
            ++kept;
        } else if (entry) {
            // The ended routine's state stays with the spare entry: its holders still read it as
            // ended, and when they are gone it is reused.
            entry->alive.reset();
            _spare.push_back(std::move(entry));
        }
    }
    _entries.resize(kept);
}

void RoutineRunner::StepFrame() {
    StepPhase(WaitKind::NextFrame);
}
void RoutineRunner::StepFixed() {
    StepPhase(WaitKind::Fixed);
}
void RoutineRunner::StepEndOfFrame() {
    StepPhase(WaitKind::EndOfFrame);
}

}  // namespace engine
