#include "game/character/CharacterBehaviour.h"

namespace Game::Scripts::Character {

void CharacterBehaviour::Awake() {
    if (!_animation)
        _animation = std::make_unique<AnimationBehaviour>(_animator.Get());
}

void CharacterBehaviour::Initialize() {
    if (!_animation)
        _animation = std::make_unique<AnimationBehaviour>(_animator.Get());
    if (PolyIk* ik = _polyIk.Get())
        ik->Toggle(IkTarget::All, false, true);
}

}  // namespace Game::Scripts::Character
