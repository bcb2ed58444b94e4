#pragma once
// A confetti emitter: batches of particle systems fired one after another. Every enabled emitter in
// the scene answers the one class-level Launch().

#include <vector>

#include "engine/core/Component.h"
#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"

namespace engine {
class ParticleSystem;
}

namespace Game::Scripts::Behaviours {

struct ConfettiBatch {
    std::vector<engine::ParticleSystem*> Confettis;
    float Delay = 0;  // seconds of game time before this batch fires
};

class ConfettiBehaviour : public engine::Component {
public:
    static inline engine::Event<> LaunchBegin;
    static inline engine::Event<> LaunchEnd;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    static bool SceneHasConfetti() { return LaunchBegin.HasSubscribers(); }
    // Fires every enabled emitter; nothing happens without one.
    static void Launch();

    std::vector<ConfettiBatch> _batches;
    float _delayAfterSequence = 0;

    void OnEnable() override;
    void OnDisable() override;

    bool Running() const { return _confettiRoutine.Running(); }

private:
    void OnLaunchBegin();
    engine::Routine Sequence();

    engine::RoutineHandle _confettiRoutine;
};

}  // namespace Game::Scripts::Behaviours
