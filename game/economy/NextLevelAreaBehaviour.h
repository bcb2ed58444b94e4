#pragma once
// The next-level area: hidden until the character has eaten enough, walking into it ends the level.

#include "engine/event/Event.h"
#include "game/economy/BaseAreaBehaviour.h"

namespace Game::Scripts::Economy {

class NextLevelAreaBehaviour : public BaseAreaBehaviour {
public:
    // Raised when the character walks in (the player begins its final walk).
    static inline engine::Event<> OnNextLevelEntered;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    // Where the character walks to on entry, when the level gives a point.
    engine::Transform* WalkTarget() const { return _walkTarget.Get(); }
    void SetWalkTarget(engine::Transform* target) { _walkTarget = target; }

    void OnPlayerEntered(AreaCharacter& character) override;
    void OnPlayerExited(AreaCharacter& character) override;

private:
    engine::Ref<engine::Transform> _walkTarget;
};

}  // namespace Game::Scripts::Economy
