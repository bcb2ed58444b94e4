/*
 * Keeps one slot for the running hint. Play fills it and wraps the caller's callback. That wrapper
 * empties the slot when the hint completes.
 */
#include "game/input/TutorialController.h"

#include "engine/log/Log.h"

namespace Game::Scripts::Utility::Tutorials {

void TutorialController::Play(Models::TutorialType type, Callback onComplete, std::string text,
                              float speedMultiplier) {
    if (_activeTutorial) {
        engine::Log::Error("There is a tutorial which is currently running!");
        return;
    }
    engine::Ref<TutorialBase> found;
    if (!_tutorialDictionary.TryGetValue(type, found) || !found) {
        // Fixed text, kept word for word: it does not name the type.
        engine::Log::Error("There is not a tutorial with type: type");
        return;
    }
    _activeTutorial = found;
    const engine::Ref<TutorialController> self(this);
    found->Animate(
        [self, onComplete = std::move(onComplete)] {
            // The slot is emptied before onComplete, so the callback can call Play for the next
            // hint without being refused.
            if (TutorialController* controller = self.Get())
                controller->_activeTutorial.Reset();
            if (onComplete)
                onComplete();
        },
        std::move(text), speedMultiplier);
}

// Stopping leaves the slot filled until the hint's wait completes, so a Play straight after it is
// still refused.
void TutorialController::StopActiveTutorial() {
    if (TutorialBase* active = _activeTutorial.Get()) {
        active->OnFinish();
        return;
    }
    engine::Log::Warning("There is not an active tutorial!");
}

}  // namespace Game::Scripts::Utility::Tutorials
