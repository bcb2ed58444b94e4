#pragma once
// The handle of one tracked frame routine: it wraps the routine, runs it on the shared host one step
// per resumption and reports once, through its callback and its Finished event, whether it ended by
// itself or was stopped from outside.

#include <functional>
#include <memory>
#include <string>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"

namespace TavloCoroutine {

class TavCoroutine;
using TavCoroutinePtr = std::shared_ptr<TavCoroutine>;

class TavCoroutine : public std::enable_shared_from_this<TavCoroutine> {
public:
    // Called once when the wrapper ends, with true when the routine was stopped from outside.
    using CallbackType = std::function<void(bool isStopped)>;

    // Raised once when the wrapper ends (after the callback), with the handle and whether it was
    // stopped.
    engine::Event<TavCoroutinePtr, bool> Finished;

    // Handles are shared: create them with std::make_shared, since the running wrapper keeps its
    // handle alive until it ends.
    TavCoroutine(std::string key, engine::Routine routine, CallbackType callback = {});

    const std::string& Key() const { return _key; }
    const CallbackType& Callback() const { return _callback; }

    // Marks the handle running and starts the wrapper on the shared host. The wrapped routine takes
    // its first step on the next frame, never inside this call.
    void Start();
    // Marks the handle stopped and not running. The wrapped routine is not stepped again; the
    // callback and Finished follow at the wrapper's next resumption.
    void Stop();

    bool Running() const { return _running; }
    bool Stopped() const { return _stopped; }

private:
    friend class CoroutineController;
    static engine::Routine Run(TavCoroutinePtr self);

    std::string _key;
    engine::Routine _iEnumerator;
    CallbackType _callback;
    bool _running = false;
    bool _stopped = false;
    // The scheduler's own bookkeeping for a handle it tracks, called at the end before Finished is
    // raised (a plain function: tracking a routine adds no subscription).
    void (*_onEnd)(const TavCoroutinePtr& coroutine, bool isStopped) = nullptr;
};

}  // namespace TavloCoroutine
