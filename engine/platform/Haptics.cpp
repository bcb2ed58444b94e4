/*
 * Passes a vibration request, capped in length, to the platform and then reports it to one
 * process-wide observer.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <utility>

#include "engine/core/ClassState.h"
#include "engine/platform/PlatformBackend.h"

namespace engine {
namespace {

Haptics::Observer& CurrentObserver() {
    static Haptics::Observer observer;
    return observer;
}

}  // namespace

bool Haptics::Vibrate(int milliseconds) {
    if (milliseconds <= 0)
        return false;
    milliseconds = std::min(milliseconds, kMaxMilliseconds);
    const bool vibrated = VibrateDevice(milliseconds);
    // The observer gets the capped length, 1000 for a request of 5000, and is told even when the
    // device did not vibrate.
    if (const Observer& observer = CurrentObserver())
        observer(milliseconds);
    return vibrated;
}

void Haptics::SetObserver(Observer observer) {
    CurrentObserver() = std::move(observer);
}

void Haptics::Reset() {
    CurrentObserver() = nullptr;
}

}  // namespace engine

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration hapticsClassState{&engine::Haptics::Reset};
}  // namespace
