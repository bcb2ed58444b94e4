#pragma once
// Watches whether the device has network access, as the operating system reports it (no server is
// probed), and lets callers wait for it. Once started, a frame routine on the scheduler's persistent
// host reads the platform's reachability every second of real time; a change of the kind of access
// raises ConnectionSourceChanged, and a change of the connection flag raises StatusChanged.

#include <functional>
#include <string>

#include "engine/event/Event.h"
#include "engine/net/Reachability.h"
#include "engine/routine/Routine.h"
#include "runtime/coroutine/TavCoroutine.h"
#include "runtime/log/TavLog.h"

namespace TavloUtils {

class InternetConnectionController {
public:
    InternetConnectionController() = delete;

    // The connection flag has changed; the argument is the new flag.
    static inline engine::Event<bool> StatusChanged;
    // The kind of network access has changed; the argument is the connection flag as it stood
    // before the change.
    static inline engine::Event<bool> ConnectionSourceChanged;

    // Starts watching: reads the reachability at once, then polls it every second. Later calls do
    // nothing.
    static void Initialize();
    static bool IsInitialized() { return _isInitialized; }

    static bool HasConnection() { return _hasConnection; }
    // Stores a different flag and raises StatusChanged with it; the same flag does nothing.
    static void SetHasConnection(bool value);

    // The last reachability read from the platform.
    static engine::NetworkReachability InternetReachability() { return _internetReachability; }
    // Stores a different kind, raises ConnectionSourceChanged with the flag as it still stands, then
    // sets the flag to whether the kind is reachable at all. The same kind does nothing.
    static void SetInternetReachability(engine::NetworkReachability value);

    // Runs the action now when connected, else once, as soon as the device is connected.
    static void DoAfterConnectionAvailable(std::function<void()> action);

    // The watcher's logger, "InternetConnectionController" at threshold Info.
    static TavloLog::TavLog& Log();

    // Back to the state before Initialize: not connected, not reachable, no subscribers, polling
    // stopped. For tests, which start each case from a fresh world.
    static void Reset();

private:
    static engine::Routine PollInternetReachability();
    static std::string PollingKey();

    static inline bool _hasConnection = false;
    static inline engine::NetworkReachability _internetReachability =
        engine::NetworkReachability::NotReachable;
    static inline bool _isInitialized = false;
    // The polling routine's handle, so Reset can stop it even once the scheduler forgot its key.
    static inline TavloCoroutine::TavCoroutinePtr _polling;
};

}  // namespace TavloUtils
