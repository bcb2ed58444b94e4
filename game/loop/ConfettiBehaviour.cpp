/*
 * Runs confetti sequences through two class-level events. Emitters subscribe to LaunchBegin while
 * enabled, and Launch makes each of them start its own coroutine. A sequence that runs to its end
 * raises LaunchEnd, so three emitters raise it three times.
 */
#include "game/loop/ConfettiBehaviour.h"

#include "engine/core/ClassState.h"
#include "engine/render/ParticleSystem.h"

namespace Game::Scripts::Behaviours {

namespace {
constexpr float kNegligibleDelay = 0.01f;
}

void ConfettiBehaviour::Launch() {
    if (LaunchBegin.HasSubscribers())
        LaunchBegin.Raise();
}

void ConfettiBehaviour::OnEnable() {
    LaunchBegin.Add(this, &ConfettiBehaviour::OnLaunchBegin);
}

void ConfettiBehaviour::OnDisable() {
    LaunchBegin.Remove(this, &ConfettiBehaviour::OnLaunchBegin);
}

void ConfettiBehaviour::OnLaunchBegin() {
    // A launch during a running sequence starts over from the first batch, and the stopped run
    // raises no LaunchEnd.
    if (_confettiRoutine.Running())
        StopCoroutine(_confettiRoutine);
    _confettiRoutine = StartCoroutine(Sequence());
}

engine::Routine ConfettiBehaviour::Sequence() {
    for (const ConfettiBatch& batch : _batches) {
        // Delays add up: batches with 0.5 and 0.3 fire at 0.5 and 0.8 seconds, while a delay below
        // the threshold adds no wait.
        if (batch.Delay > kNegligibleDelay)
            co_yield engine::WaitForSeconds{batch.Delay};
        for (engine::ParticleSystem* confetti : batch.Confettis) {
            if (!confetti)
                continue;
            confetti->Stop();
            confetti->Clear();
            confetti->Play();
        }
    }
    if (_delayAfterSequence > kNegligibleDelay)
        co_yield engine::WaitForSeconds{_delayAfterSequence};
    if (LaunchEnd.HasSubscribers())
        LaunchEnd.Raise();
}

void ConfettiBehaviour::ResetClassState() {
    LaunchBegin.Clear();
    LaunchEnd.Clear();
}

}  // namespace Game::Scripts::Behaviours

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration confettiClassState{
    &Game::Scripts::Behaviours::ConfettiBehaviour::ResetClassState};
}  // namespace
