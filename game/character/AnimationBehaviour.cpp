/*
 * Turns a requested animation type into a short cross-fade on the animator, remembering the last
 * request.
 */
#include "game/character/AnimationBehaviour.h"

#include "engine/anim/Animator.h"

namespace Game::Scripts::Character {

AnimationBehaviour::AnimationBehaviour(engine::Animator* animator) : _animator(animator) {}

void AnimationBehaviour::ChangeAnimation(AnimationType animation) {
    // A repeated request stops here, so callers may ask every frame without restarting the fade.
    if (animation == _currentAnimation)
        return;
    _currentAnimation = animation;
    // With no animator, only the remembered type changes.
    if (engine::Animator* animator = _animator.Get())
        animator->CrossFade(BaseLayer() + std::string(AnimationTypeName(animation)), 0.1f, 0);
}

void AnimationBehaviour::ChangeWalkSpeed(float speed) {
    (void)speed;
}

}  // namespace Game::Scripts::Character
