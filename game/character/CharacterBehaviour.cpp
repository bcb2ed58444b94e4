/*
 * Builds the animation switcher on demand around the wired animator, so a request made before
 * Awake still gets one.
 */
#include "game/character/CharacterBehaviour.h"

namespace Game::Scripts::Character {

void CharacterBehaviour::Awake() {
    if (!_animation)
        _animation = std::make_unique<AnimationBehaviour>(_animator.Get());
}

AnimationBehaviour* CharacterBehaviour::Animation() const {
    if (!_animation || (!_animation->GetAnimator() && _animator))
        _animation = std::make_unique<AnimationBehaviour>(_animator.Get());
    return _animation.get();
}

// Limb IK starts switched off; the controller turns the hands on when the belly fills.
void CharacterBehaviour::Initialize() {
    Animation();
    if (PolyIk* ik = _polyIk.Get())
        ik->Toggle(IkTarget::All, false, true);
}

}  // namespace Game::Scripts::Character
