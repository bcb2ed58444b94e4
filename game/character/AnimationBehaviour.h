#pragma once
// Switches the body's animator between its named states ("Base Layer.Idle" ...) with a short
// cross-fade, remembering the current one so a repeated request does not restart it.

#include <string>

#include "engine/core/Object.h"
#include "game/flow/AnimationType.h"

namespace engine {
class Animator;
}

namespace Game::Scripts::Character {

class AnimationBehaviour {
public:
    explicit AnimationBehaviour(engine::Animator* animator);

    static std::string BaseLayer() { return "Base Layer."; }

    void ChangeAnimation(AnimationType animation);
    // Kept for animation content that scales the run cycle with the speed; the run plays at one speed.
    void ChangeWalkSpeed(float speed);

    AnimationType CurrentAnimation() const { return _currentAnimation; }
    engine::Animator* GetAnimator() const { return _animator.Get(); }

private:
    engine::Ref<engine::Animator> _animator;
    AnimationType _currentAnimation = AnimationType::None;
};

}  // namespace Game::Scripts::Character
