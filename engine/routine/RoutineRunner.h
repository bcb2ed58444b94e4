#pragma once
// Runs frame routines for the frame loop: each routine is stepped at once when started (up to its
// first yield), then resumed in the loop phase its yield asks for. A routine that throws is ended and
// its failure logged; the frame goes on.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class RoutineRunner;

// A started routine, as seen by whoever started it. Copies share the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool Valid() const { return static_cast<bool>(_state); }
    // True until the routine has ended by itself or been stopped.
    bool Running() const;
    explicit operator bool() const { return Running(); }
    // A yieldable wait for this routine's end.
    WaitForRoutine Wait() const { return WaitForRoutine{_state}; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a._state == b._state; }

private:
    friend class RoutineRunner;
    struct State;
    explicit RoutineHandle(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

class RoutineRunner {
public:
    RoutineRunner();
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Starts a routine. `owner` identifies who started it (StopAll(owner) ends them together);
    // while `alive` is set and has expired, the routine is dropped without another step.
    RoutineHandle Start(Routine routine, const void* owner = nullptr, std::weak_ptr<const void> alive = {});
    void Stop(const RoutineHandle& handle);
    void StopAll(const void* owner);
    void StopEverything();

    // The clock the waits are measured against; the frame loop sets it before each phase.
    void SetClock(double scaledTime, double realTime) {
        _scaledNow = scaledTime;
        _realNow = realTime;
    }

    // Frame phase: next-frame yields, elapsed second waits, true predicates, finished nested routines.
    void StepFrame();
    // After each physics step.
    void StepFixed();
    // After the frame has been drawn.
    void StepEndOfFrame();

    std::size_t Count() const;

private:
    enum class WaitKind : std::uint8_t {
        NextFrame,
        Scaled,
        Realtime,
        Until,
        While,
        Fixed,
        EndOfFrame,
        Routine
    };
    struct Entry {
        Routine routine;
        std::shared_ptr<RoutineHandle::State> state;
        const void* owner = nullptr;
        std::weak_ptr<const void> alive;
        bool watchAlive = false;
        WaitKind wait = WaitKind::NextFrame;
        double until = 0;
        std::function<bool()> predicate;
        std::shared_ptr<const void> awaited;
        bool ownsAwaited = false;
        bool stepping = false;
    };

    bool Ready(Entry& entry, WaitKind phase) const;
    // Steps the routine once and records what it waits for next; false if it has ended.
    bool Advance(Entry& entry);
    void Accept(Entry& entry, YieldInstruction&& instruction);
    void StepPhase(WaitKind phase);
    void Finish(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::unique_ptr<Entry>> _spare;
    double _scaledNow = 0;
    double _realNow = 0;
    int _depth = 0;
};

}  // namespace engine
