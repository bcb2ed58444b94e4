#pragma once
// The character's body: the animator and limb IK it carries, and the animation switcher made
// around that animator.

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/character/AnimationBehaviour.h"
#include "game/character/PolyIk.h"

namespace Game::Scripts::Character {

class CharacterBehaviour : public engine::Component {
public:
    ~CharacterBehaviour() override = default;

    // Scene references, set by the character template before the body wakes.
    engine::Ref<PolyIk> _polyIk;
    engine::Ref<engine::Animator> _animator;

    PolyIk* GetPolyIk() const { return _polyIk.Get(); }
    // Made with the component; made again around the animator if that was wired in afterwards.
    AnimationBehaviour* Animation() const;

    virtual void Initialize();
    virtual void Dispose() {}

    void Awake() override;

protected:
    CharacterBehaviour() = default;

private:
    mutable std::unique_ptr<AnimationBehaviour> _animation;
};

class PlayerBehaviour : public CharacterBehaviour {
public:
    void Initialize() override { CharacterBehaviour::Initialize(); }
    void Dispose() override { CharacterBehaviour::Dispose(); }
};

}  // namespace Game::Scripts::Character
