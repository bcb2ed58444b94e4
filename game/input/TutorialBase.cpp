/*
 * Turns a hand hint into a wait on one flag. Animate clears IsClicked, shows the object and hands
 * a polled condition to CoroutineController; OnFinish sets the flag. The completion step then
 * hides the hint, kills the hand's tween and runs the callback.
 */
#include "game/input/TutorialBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::Utility::Tutorials {

engine::Transform* TutorialBase::HandTransform() const {
    return HandImage ? HandImage->GetTransform() : nullptr;
}

void TutorialBase::Animate(Callback onComplete, std::string text, float speedMultiplier) {
    IsClicked = false;
    GetGameObject()->SetActive(true);
    SpeedMultiplier = speedMultiplier;
    if (!text.empty() && Text)
        Text->SetText(std::move(text));

    const engine::Ref<TutorialBase> self(this);
    TavloCoroutine::CoroutineController::DoAfterCondition(
        // A destroyed hint ends its wait without completing.
        [self] {
            const TutorialBase* hint = self.Get();
            return !hint || hint->IsClicked;
        },
        [self, onComplete = std::move(onComplete)] {
            TutorialBase* hint = self.Get();
            if (!hint)
                return;
            // Hiding comes before onComplete, because the callback may show this same hint again
            // and a later hide would undo that.
            hint->GetGameObject()->SetActive(false);
            if (engine::Transform* hand = hint->HandTransform())
                engine::Tweens::Kill(hand, true);
            if (onComplete)
                onComplete();
        });
}

void TutorialBase::OnFinish() {
    IsClicked = true;
}

}  // namespace Game::Scripts::Utility::Tutorials
