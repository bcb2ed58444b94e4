/*
 * Turns a reachability reading, taken once a second, into two events. Each reading goes through
 * SetInternetReachability, which ignores an unchanged kind and otherwise derives the connection
 * flag and hands it to SetHasConnection. All state is static, so every caller shares one watcher.
 */
#include "runtime/connectivity/InternetConnectionController.h"

#include <memory>
#include <utility>

#include "engine/core/ClassState.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloUtils {

using engine::NetworkReachability;
using TavloCoroutine::CoroutineController;

TavloLog::TavLog& InternetConnectionController::Log() {
    static TavloLog::TavLog log("InternetConnectionController", TavloLog::DebugLevels::Info);
    return log;
}

void InternetConnectionController::Initialize() {
    if (_isInitialized)
        return;
    // Set before the first reading, whose events may reach a handler that calls Initialize again.
    _isInitialized = true;
    // Read here as well as in the routine, so the flag is up to date when Initialize returns.
    SetInternetReachability(engine::Reachability::Current());
    _polling = CoroutineController::StartCoroutine(PollInternetReachability());
}

void InternetConnectionController::SetHasConnection(bool value) {
    if (_hasConnection == value)
        return;
    _hasConnection = value;
    StatusChanged.Raise(value);
}

void InternetConnectionController::SetInternetReachability(NetworkReachability value) {
    if (_internetReachability == value)
        return;
    _internetReachability = value;
    Log().Debug(std::string("Internet reachability changed to ") + engine::NetworkReachabilityName(value));
    // Raised before the flag is updated: on gaining access, listeners get false here and then true
    // from StatusChanged. A change between two reachable kinds raises this event alone.
    ConnectionSourceChanged.Raise(_hasConnection);
    SetHasConnection(value != NetworkReachability::NotReachable);
}

void InternetConnectionController::DoAfterConnectionAvailable(std::function<void()> action) {
    if (_hasConnection) {
        if (action)
            action();
        return;
    }
    // Shared because the handler needs its own token, which exists only after Add has returned.
    auto token = std::make_shared<engine::EventToken>();
    auto done = std::make_shared<bool>(false);
    *token = StatusChanged.Add([action = std::move(action), token, done](bool hasConnection) {
        // A raise nested inside the action (the flag dropping and coming back) must not run it twice.
        if (!hasConnection || *done)
            return;
        *done = true;
        // Unsubscribes on leaving the handler, even if the action throws. It holds its own copy of
        // the token, since removal may destroy the handler's captures.
        struct Unsubscribe {
            engine::EventToken token;
            ~Unsubscribe() { StatusChanged.Remove(token); }
        } unsubscribe{*token};
        if (action)
            action();
    });
}

engine::Routine InternetConnectionController::PollInternetReachability() {
    for (;;) {
        SetInternetReachability(engine::Reachability::Current());
        co_yield engine::WaitForSecondsRealtime{1.0f};
    }
}

std::string InternetConnectionController::PollingKey() {
    // The routine is built just to read its kind, the key it was tracked under because Initialize
    // passed none.
    return CoroutineController::GeneratedKey(PollInternetReachability());
}

void InternetConnectionController::Reset() {
    const std::string key = PollingKey();
    // Checked first because StopCoroutine logs an error for an unknown key.
    if (CoroutineController::Coroutines().contains(key))
        CoroutineController::StopCoroutine(key);
    else if (_polling)
        _polling->Stop();
    _polling.reset();
    StatusChanged.Clear();
    ConnectionSourceChanged.Clear();
    _hasConnection = false;
    _internetReachability = NetworkReachability::NotReachable;
    _isInitialized = false;
}

}  // namespace TavloUtils

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll(), so a second
// run in one process starts unwatched, with no subscriber of the first.
const engine::ClassState::Registration internetConnectionClassState{
    &TavloUtils::InternetConnectionController::Reset};
}  // namespace
